// The table of subcommands. Each family's commands live in its own file.
#include "cli.h"

namespace cli {

Command version_command();
Command filesize_command();
Command ac3_info_command();
Command ac3_to_wav_command();

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        version_command(),
        filesize_command(),
        ac3_info_command(),
        ac3_to_wav_command(),
    };
    return table;
}

}  // namespace cli
