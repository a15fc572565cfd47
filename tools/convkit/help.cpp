/*
 * Prints the two help screens, the tool's own and a command's, to a stream that the caller picks.
 * The general screen joins the command list with the option and exit status tables below, which
 * are built at their first use and only read after that. A command's screen takes its usage line,
 * measures all its option tags to find one text column, and then formats each help block against
 * that column. Paragraphs and option texts alike go through one word wrapper, which ends what it
 * returns with a line break, so the callers add only the blank lines between blocks.
 */
#include "help.h"

#include <cstring>

namespace cli {

// The extern declarations in help.h give these const pointers external linkage; without that
// include they would be private to this source.
const char* const kToolSummary = "Media facts and file operations for video conversion.";
// Written without line breaks: wrap() parts words at blanks only, so a line break in here would be
// counted as a letter of a word and throw its widths off.
const char* const kStandardStreamsText =
    "A file named - is standard input where a command reads a file and standard output where it writes one; "
    "with an output on standard output the report goes to stderr.";

const char* const kProgressJsonText =
    "With --progress=json a cut, a wrap, a mux or a film's credits write one line of JSON on stderr for each "
    "of their steps, "
    "also with --quiet, and no progress line: {\"done\": 4096, \"total\": 21159, \"rate\": 2048000, "
    "\"elapsed\": 0.002}, the bytes done and in all (total null when not known), the bytes a second so far "
    "and the seconds since the call began; a mux counts video frames instead, a film's credits pictures.";

const std::vector<ExitStatus>& exit_statuses() {
    // A function's static is built once, at the first call, even when threads race for it, and the
    // reference stays good until the process exits. The order here is the order printed.
    static const std::vector<ExitStatus> statuses = {
        {kSuccess, "success"},
        {kFailed, "the operation failed"},
        {kUsage, "bad usage"},
    };
    return statuses;
}

const std::vector<GlobalOption>& global_options() {
    static const std::vector<GlobalOption> options = {
        {"--json", "print the result as one JSON object, also for a failure", true},
        {"--quiet", "(or -q) show no progress, warnings or library messages", true},
        {"--force", "(or -f) write an output's data to standard output on a terminal", true},
        {"--progress=json", "one JSON line on stderr for each step of a long call (below)", true},
        {"--version", "the library's version and the libraries found at run time", false},
        {"--help", "this text", true},
        {"--", "the words after it are arguments, not options", false},
    };
    return options;
}

std::string usage_line(const Command& command) {
    std::string line = std::string("convkit ") + command.name;
    // The synopsis must not be null; a command that takes nothing has an empty one.
    if (*command.synopsis != '\0') line += std::string(" ") + command.synopsis;
    return line;
}

void print_overview(std::FILE* out) {
    std::fprintf(out,
                 "usage: convkit [--json] [--quiet] [--force] [--progress=json] COMMAND [ARGS...]\n"
                 "       convkit COMMAND --help\n\n"
                 "%s\n\ncommands:\n",
                 kToolSummary);
    for (const auto& command : commands()) std::fprintf(out, "  %-14s %s\n", command.name, command.summary);
    std::fprintf(out, "\noptions:\n");
    // A name wider than the column puts its text on the next line, in the column.
    for (const auto& option : global_options()) {
        // The field is 14 wide: "--progress=json" has 15 characters, so its text goes to the next
        // line behind an empty padded field, which starts it at the same column as the others.
        if (std::strlen(option.name) <= 14) std::fprintf(out, "  %-14s %s\n", option.name, option.summary);
        else std::fprintf(out, "  %s\n  %-14s %s\n", option.name, "", option.summary);
    }
    std::fprintf(out, "\n%s", wrap(kProgressJsonText).c_str());
    std::fprintf(out, "\n%s",
                 wrap("Each option is given once, unless a command's help says it may be given more than once; a "
                      "value that looks like an option (-q, --json) is given as --NAME=VALUE.")
                     .c_str());
    std::fprintf(out, "\n%s", wrap(kStandardStreamsText).c_str());
    std::fprintf(out, "\nExit status:");
    // Only the first status follows the colon with a plain blank; each later one is set off by a
    // comma.
    const char* separator = " ";
    for (const auto& status : exit_statuses()) {
        std::fprintf(out, "%s%d %s", separator, static_cast<int>(status.code), status.meaning);
        separator = ", ";
    }
    std::fprintf(out, ".\n");
}

std::string wrap(const std::string& text, const std::string& first, std::size_t indent, std::size_t width) {
    // `wrapped` collects the whole result, while `line` mirrors just the line being filled, its
    // prefix or indent included, so that its size is the column reached.
    std::string wrapped = first, line = first;
    bool line_has_words = false;
    std::size_t from = 0;
    while (from < text.size()) {
        // Runs of blanks collapse to one, and blanks at either end of the text vanish.
        if (text[from] == ' ') {
            ++from;
            continue;
        }
        std::size_t end = text.find(' ', from);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(from, end - from);
        from = end;
        // The 1 is the blank before the word: at width 80 a line of 74 takes a word of 5 but not
        // one of 6. A line without words never breaks, or an overlong word would leave an empty
        // line before it.
        if (line_has_words && line.size() + 1 + word.size() > width) {
            wrapped += "\n" + std::string(indent, ' ');
            line.assign(indent, ' ');
            line_has_words = false;
        }
        if (line_has_words) {
            wrapped += ' ';
            line += ' ';
        }
        wrapped += word;
        line += word;
        line_has_words = true;
    }
    return wrapped + "\n";
}

std::string option_tag(const OptionEntry& option, const OptionForm& form) {
    std::string tag = std::string("--") + option.name;
    // An option without a value has an empty value name, not a null one.
    if (*form.value_name != '\0') tag += std::string(" ") + form.value_name;
    return tag;
}

namespace {

// Tags longer than this put their text after two blanks on their own line's
// end; the others line their texts up in one column.
constexpr std::size_t kLongestAlignedTag = 16;

// The column at which a command's option texts begin: past its longest tag
// that is aligned, and two blanks.
std::size_t option_text_column(const Command& command) {
    std::size_t longest = 0;
    for (const HelpBlock& block : command.help)
        for (const OptionEntry* option : block.options)
            for (const OptionForm& form : option->forms) {
                const std::size_t size = option_tag(*option, form).size();
                // Longer tags don't widen the column: tags of 6, 16 and 20 characters give 2 + 16
                // + 2 = 20. With no aligned tag it is 4.
                if (size <= kLongestAlignedTag && size > longest) longest = size;
            }
    return 2 + longest + 2;
}

std::string help_block(const HelpBlock& block, std::size_t column) {
    // A paragraph takes precedence: the options of such a block are not printed.
    if (block.paragraph != nullptr) return wrap(block.paragraph);
    std::string text;
    for (const OptionEntry* option : block.options)
        for (const OptionForm& form : option->forms) {
            std::string first = "  " + option_tag(*option, form);
            // With column 20, a tag of 10 makes `first` 12 long and gets 8 blanks. A tag of 17
            // makes it 19, too long to leave two blanks, so its text follows after exactly two;
            // its continuation lines still start at the column.
            first += first.size() + 2 <= column ? std::string(column - first.size(), ' ') : "  ";
            text += wrap(form.help, first, column);
        }
    return text;
}

// The usage line in lines of at most 80 columns, each continuation indented:
// broken between the synopsis's words outside brackets where it can be, and
// a bracket too long for a line after one of its '|'.
std::string wrapped_usage(const Command& command) {
    std::vector<std::string> pieces;
    std::string piece;
    int depth = 0;
    for (const char c : usage_line(command)) {
        // Blanks inside brackets stay in the piece: "[--a X] FILE" gives "[--a X]" and "FILE".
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
        // A line no longer than the indent is never broken. That covers "usage:" and "usage:
        // convkit", 14 characters against 15, so the command's name stays beside the tool's.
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
        // The indent takes 15 columns, so a piece of up to 65 characters fits on a line of its own
        // and is kept whole.
        if (indent.size() + word.size() <= kHelpWidth) {
            put(word, false);
            continue;
        }
        std::size_t from = 0;
        for (bool first = true; from < word.size(); first = false) {
            const std::size_t bar = word.find('|', from);
            // The bar stays at the end of its part, so a continuation line starts with the next
            // alternative; the parts are joined without a blank when they share a line.
            const std::size_t end = bar == std::string::npos ? word.size() : bar + 1;
            put(word.substr(from, end - from), !first && line_so_far.back() == '|');
            from = end;
        }
    }
    return text;
}

}  // namespace

void print_command_help(const Command& command, std::FILE* out) {
    std::fprintf(out, "%s\n\n%s\n", wrapped_usage(command).c_str(), command.summary);
    // Taken over all blocks before any is printed, so that option texts line up across blocks with
    // paragraphs between them.
    const std::size_t column = option_text_column(command);
    for (const HelpBlock& block : command.help) std::fprintf(out, "\n%s", help_block(block, column).c_str());
    std::fprintf(out, "\nexample%s:\n", command.examples.size() == 1 ? "" : "s");
    for (const auto& example : command.examples)
        std::fprintf(out, "  %s\n      %s\n", example.command_line, example.what);
}

}  // namespace cli
