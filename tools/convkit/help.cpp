#include "help.h"

namespace cli {

const char* const kToolSummary = "Media facts and file operations for video conversion.";
const char* const kStandardStreamsText =
    "A file named - is standard input where a command reads a file and standard\n"
    "output where it writes one; with an output on standard output the report goes\n"
    "to stderr.";

const std::vector<ExitStatus>& exit_statuses() {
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
        {"--force", "(or -f) write an output's data to standard output on a terminal"},
        {"--version", "the library's version and the libraries found at run time"},
        {"--help", "this text"},
        {"--", "the words after it are arguments, not options"},
    };
    return options;
}

std::string usage_line(const Command& command) {
    std::string line = std::string("convkit ") + command.name;
    if (*command.synopsis != '\0') line += std::string(" ") + command.synopsis;
    return line;
}

void print_overview(std::FILE* out) {
    std::fprintf(out,
                 "usage: convkit [--json] [--quiet] [--force] COMMAND [ARGS...]\n"
                 "       convkit COMMAND --help\n\n"
                 "%s\n\ncommands:\n",
                 kToolSummary);
    for (const auto& command : commands()) std::fprintf(out, "  %-14s %s\n", command.name, command.summary);
    std::fprintf(out, "\noptions:\n");
    for (const auto& option : global_options()) std::fprintf(out, "  %-14s %s\n", option.name, option.summary);
    std::fprintf(out,
                 "\nEach option is given once, unless a command's help says it may be given more\n"
                 "than once; a value that looks like an option (-q, --json) is given as\n"
                 "--NAME=VALUE.\n");
    std::fprintf(out, "\n%s\n", kStandardStreamsText);
    std::fprintf(out, "\nExit status:");
    const char* separator = " ";
    for (const auto& status : exit_statuses()) {
        std::fprintf(out, "%s%d %s", separator, static_cast<int>(status.code), status.meaning);
        separator = ", ";
    }
    std::fprintf(out, ".\n");
}

namespace {

constexpr std::size_t kHelpWidth = 80;

// The usage line in lines of at most 80 columns, each continuation indented:
// broken between the synopsis's words outside brackets where it can be, and
// a bracket too long for a line after one of its '|'.
std::string wrapped_usage(const Command& command) {
    std::vector<std::string> pieces;
    std::string piece;
    int depth = 0;
    for (const char c : usage_line(command)) {
        if (c == ' ' && depth == 0) {
            pieces.push_back(piece);
            piece.clear();
            continue;
        }
        depth += c == '[' || c == '(' ? 1 : c == ']' || c == ')' ? -1 : 0;
        piece += c;
    }
    pieces.push_back(piece);
    const std::string indent(std::string("usage: convkit ").size(), ' ');
    std::string text = "usage:", line_so_far = text;
    const auto put = [&](const std::string& word, bool after_bar) {
        if (line_so_far.size() + 1 + word.size() > kHelpWidth && line_so_far.size() > indent.size()) {
            text += "\n" + indent;
            line_so_far = indent;
        } else if (!after_bar) {
            text += " ";
            line_so_far += " ";
        }
        text += word;
        line_so_far += word;
    };
    for (const std::string& word : pieces) {
        if (indent.size() + word.size() <= kHelpWidth) {
            put(word, false);
            continue;
        }
        std::size_t from = 0;
        for (bool first = true; from < word.size(); first = false) {
            const std::size_t bar = word.find('|', from);
            const std::size_t end = bar == std::string::npos ? word.size() : bar + 1;
            put(word.substr(from, end - from), !first && line_so_far.back() == '|');
            from = end;
        }
    }
    return text;
}

}  // namespace

void print_command_help(const Command& command, std::FILE* out) {
    std::fprintf(out, "%s\n\n%s\n%s", wrapped_usage(command).c_str(), command.summary, command.help);
    std::fprintf(out, "\nexample%s:\n", command.examples.size() == 1 ? "" : "s");
    for (const auto& example : command.examples)
        std::fprintf(out, "  %s\n      %s\n", example.command_line, example.what);
}

}  // namespace cli
