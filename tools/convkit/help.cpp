/*
 * Builds the tool's help texts from tables. The command list comes from commands(), while the
 * options and exit codes are static tables here. print_overview walks all three, and
 * print_command_help prints one Command, with its usage line built by usage_line. Both write to
 * the stream the caller passes.
 */
#include "help.h"

namespace cli {

const char* const kToolSummary = "Media facts and file operations for video conversion.";
const char* const kStandardStreamsText =
    "A file named - is standard input where a command reads a file and standard output where it\n"
    "writes one; with an output on standard output the report goes to stderr.";

const std::vector<ExitStatus>& exit_statuses() {
    // Built on the first call and kept until the process ends, so the returned reference stays
    // good for callers.
    static const std::vector<ExitStatus> statuses = {
        {kSuccess, "success"},
        {kFailed, "the operation failed"},
        {kUsage, "bad usage"},
    };
    return statuses;
}

const std::vector<GlobalOption>& global_options() {
    static const std::vector<GlobalOption> options = {
        {"--json", "print the result as one JSON object, also for a failure"},
        {"--quiet", "(or -q) show no progress, warnings or library messages"},
        {"--version", "the library's version and the libraries found at run time"},
        {"--help", "this text"},
        {"--", "the words after it are arguments, not options"},
    };
    return options;
}

std::string usage_line(const Command& command) {
    std::string line = std::string("convkit ") + command.name;
    // An empty synopsis adds nothing, not even the blank; the pointer is dereferenced, so it must
    // not be null.
    if (*command.synopsis != '\0') line += std::string(" ") + command.synopsis;
    return line;
}

void print_overview(std::FILE* out) {
    std::fprintf(out,
                 "usage: convkit [--json] [--quiet] COMMAND [ARGS...]\n"
                 "       convkit COMMAND --help\n\n"
                 "%s\n\ncommands:\n",
                 kToolSummary);
    // Names are padded to 14 columns; a longer one is not cut but pushes its summary to the right.
    for (const auto& command : commands()) std::fprintf(out, "  %-14s %s\n", command.name, command.summary);
    std::fprintf(out, "\noptions:\n");
    for (const auto& option : global_options()) std::fprintf(out, "  %-14s %s\n", option.name, option.summary);
    std::fprintf(out, "\n%s\n", kStandardStreamsText);
    std::fprintf(out, "\nExit status:");
    // A blank before the first entry, a comma before each later one, so the list needs no special
    // case for its end.
    const char* separator = " ";
    for (const auto& status : exit_statuses()) {
        std::fprintf(out, "%s%d %s", separator, static_cast<int>(status.code), status.meaning);
        separator = ", ";
    }
    std::fprintf(out, ".\n");
}

void print_command_help(const Command& command, std::FILE* out) {
    // No newline is added after the help text, so a text that isn't empty must end with its own.
    std::fprintf(out, "usage: %s\n\n%s\n%s", usage_line(command).c_str(), command.summary, command.help);
    std::fprintf(out, "\nexample%s:\n", command.examples.size() == 1 ? "" : "s");
    for (const auto& example : command.examples)
        std::fprintf(out, "  %s\n      %s\n", example.command_line, example.what);
}

}  // namespace cli
