// The table of subcommands. Each family's commands live in its own file.
#include "cli.h"

namespace cli {

// Collects the Command values that the per-family factory functions return into one table, built
// on the first call to commands() and handed out by const reference, so entries keep their address
// and the order listed below for the program's life.
Command version_command();
Command filesize_command();
Command codecs_command();
Command avi_info_command();
Command keyframe_command();
Command size_to_frame_command();
Command ogg_cut_command();
Command ac3_info_command();
Command ac3_to_wav_command();
Command credits_command();

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        version_command(),
        filesize_command(),
        codecs_command(),
        avi_info_command(),
        keyframe_command(),
        size_to_frame_command(),
        ogg_cut_command(),
        ac3_info_command(),
        ac3_to_wav_command(),
        credits_command(),
    };
    return table;
}

}  // namespace cli
