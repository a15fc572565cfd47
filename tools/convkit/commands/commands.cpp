// The table of subcommands, in the order the help lists them. Each family's
// commands live in its own cmd_<family>.cpp.
#include "cli.h"

namespace cli {

Command version_command();
Command filesize_command();
Command ac3_info_command();
Command ac3_to_wav_command();
Command ogg_cut_command();
Command avi_info_command();
Command keyframe_command();
Command size_to_frame_command();
Command mux_command();
Command credits_command();
Command codecs_command();
Command info_command();

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        version_command(),   filesize_command(),
        info_command(),
        ac3_info_command(),  ac3_to_wav_command(),
        ogg_cut_command(),
        avi_info_command(),  keyframe_command(),  size_to_frame_command(),
        mux_command(),
        credits_command(),
        codecs_command(),
    };
    return table;
}

}  // namespace cli
