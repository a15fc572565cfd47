// The table of subcommands. Each family's commands live in its own file.
#include "cli.h"

namespace cli {

Command version_command();
Command filesize_command();
Command credits_command();

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        version_command(),
        filesize_command(),
        credits_command(),
    };
    return table;
}

}  // namespace cli
