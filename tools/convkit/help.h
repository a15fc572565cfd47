// The tool's help texts, shared by the tool itself and by the generator of
// its manual page and completion file, so that those cannot drift from --help.
#ifndef CONVKIT_TOOL_HELP_H
#define CONVKIT_TOOL_HELP_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "cli.h"

namespace cli {

// The options that come before the command name, as "convkit --help" lists them.
struct GlobalOption {
    const char* name;  // with its dashes
    const char* summary;
    bool after_command;  // may also follow the command's name, as the completion offers it
};
const std::vector<GlobalOption>& global_options();

// One line on what the tool is for.
extern const char* const kToolSummary;
// What "-" stands for among the file names.
extern const char* const kStandardStreamsText;
// What --progress=json writes.
extern const char* const kProgressJsonText;
// What each exit code means; the overview ends with them.
struct ExitStatus {
    ExitCode code;
    const char* meaning;
};
const std::vector<ExitStatus>& exit_statuses();

// The width that the help and every other text of the tool's are wrapped to.
constexpr std::size_t kHelpWidth = 80;

// `text`, one paragraph, in lines of at most `width` columns (a word longer
// than a line stands alone): the first begins with `first`, the others with
// `indent` blanks. Each line ends in a line break.
std::string wrap(const std::string& text, const std::string& first = "", std::size_t indent = 0,
                 std::size_t width = kHelpWidth);

// "--name VALUE" as a list of options shows it.
std::string option_tag(const OptionEntry& option, const OptionForm& form);

// "convkit NAME SYNOPSIS", without a trailing blank for a command that takes nothing.
std::string usage_line(const Command& command);

// "convkit --help".
void print_overview(std::FILE* out);
// "convkit NAME --help".
void print_command_help(const Command& command, std::FILE* out);

}  // namespace cli

#endif
