/*
 * Prints the manual page as roff source, section by section, from the command table and texts that
 * the tool's own help also supplies. Plain text passes through roff() before it is placed between
 * the macros, while strings that hold markup of their own are written directly. write_help adds
 * each command's paragraphs and options below its heading. The order of the prints is the order of
 * the page, and the .TH line has to come first.
 */
#include "docs/manual_page.h"

#include <cctype>
#include <string>

#include "help.h"

namespace docs {
namespace {

// Text as roff reads it literally: backslashes escaped, hyphens as the minus
// sign that man renders copyable, and no line taken for a request.
std::string roff(const std::string& text) {
    std::string out;
    // The text is taken to begin a line of the page, so its first character is checked like one
    // after a newline.
    bool line_start = true;
    for (char c : text) {
        // A dot or apostrophe in the first column would start a request. The zero-width \& before
        // it prevents that, so ".5 -x" becomes "\&.5 \-x".
        if (line_start && (c == '.' || c == '\'')) out += "\\&";
        line_start = c == '\n';
        // Text must be escaped only once: a second pass would turn the backslashes added here into
        // visible ones.
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

// A command's help as the page has it, filled to the reader's width: its
// paragraphs as paragraphs, its options as tagged paragraphs.
void write_help(std::FILE* out, const cli::Command& command) {
    // A block may hold a paragraph, options or both, and the paragraph comes first. An option with
    // several forms gets a tagged entry for each form.
    for (const cli::HelpBlock& block : command.help) {
        if (block.paragraph != nullptr) std::fprintf(out, ".PP\n%s\n", roff(block.paragraph).c_str());
        for (const cli::OptionEntry* option : block.options)
            for (const cli::OptionForm& form : option->forms)
                std::fprintf(out, ".TP\n.B %s\n%s\n", roff(cli::option_tag(*option, form)).c_str(),
                             roff(form.help).c_str());
    }
}

// Paragraphs, unwrapped: man fills them to the reader's width.
const char* const kEnvironment =
    "An input that cannot seek (a pipe, such as /dev/stdin) is copied to a temporary file in this folder while "
    "the command runs, since every command reads its input more than once; the copy is removed when the command "
    "ends, also when SIGINT, SIGTERM or SIGHUP ends it. /tmp when unset or empty.";

// Plain text without roff markup, since roff() escapes each entry when it is printed.
const char* const kBugs[] = {
    "filesize answers -1 for a file of 2 GiB or more: the library's answer is 32-bit.",
    "The AVI commands count whole frames per second (29.97 fps counts as 29), as the library's hosts expect; "
    "running times come out longer than the true ones.",
    "ac3-info brings the values into the ranges hosts expect instead of giving the stream's own (the LFE channel "
    "is not counted).",
    "ogg-cut cuts only the file's first logical stream.",
};

}  // namespace

void write_manual_page(std::FILE* out, const char* version, const char* date) {
    // The date and version go unescaped into quoted arguments, so neither may contain a double
    // quote.
    std::fprintf(out, ".TH CONVKIT 1 \"%s\" \"convkit %s\" \"User Commands\"\n", date, version);
    // Hyphenation would break option and file names at their hyphens.
    std::fprintf(out, ".nh\n");
    std::fprintf(out, ".SH NAME\nconvkit \\- %s\n", roff(cli::kToolSummary).c_str());
    // Finished roff with font changes (\fB bold, \fI italic, \fR roman). Passing it through roff()
    // would print those escapes as text.
    std::fprintf(out,
                 ".SH SYNOPSIS\n.B convkit\n[\\fB\\-\\-json\\fR] [\\fB\\-\\-quiet\\fR] [\\fB\\-\\-progress=json\\fR] \\fICOMMAND\\fR "
                 "[\\fIARGS\\fR...]\n.br\n"
                 ".B convkit\n\\fICOMMAND\\fR \\fB\\-\\-help\\fR\n.br\n.B convkit \\-\\-version\n");
    std::fprintf(out, ".SH DESCRIPTION\n%s\nEach command prints its result as \\(lqkey: value\\(rq lines, "
                      "or as one JSON object with \\fB\\-\\-json\\fR.\nErrors go to standard error, or with "
                      "\\fB\\-\\-json\\fR into the object.\n.PP\n%s\n",
                 roff(cli::kToolSummary).c_str(), roff(cli::kStandardStreamsText).c_str());
    std::fprintf(out, ".SH COMMANDS\n");
    for (const auto& command : cli::commands()) {
        // The usage line stands alone in bold, and .PP ends it before the summary, which would
        // otherwise be filled into the same paragraph.
        std::fprintf(out, ".SS %s\n.B %s\n.PP\n%s\n", command.name, roff(cli::usage_line(command)).c_str(),
                     roff(command.summary).c_str());
        write_help(out, command);
    }
    std::fprintf(out, ".SH OPTIONS\n");
    for (const auto& option : cli::global_options())
        std::fprintf(out, ".TP\n.B %s\n%s\n", roff(option.name).c_str(), roff(option.summary).c_str());
    std::fprintf(out, ".PP\n%s\n", roff(cli::kProgressJsonText).c_str());
    std::fprintf(out, ".SH EXIT STATUS\n");
    for (const auto& status : cli::exit_statuses())
        std::fprintf(out, ".TP\n.B %d\n%s\n", static_cast<int>(status.code), roff(status.meaning).c_str());
    std::fprintf(out, ".SH ENVIRONMENT\n.TP\n.B TMPDIR\n%s\n", roff(kEnvironment).c_str());
    std::fprintf(out, ".SH EXAMPLES\n");
    for (const auto& command : cli::commands()) {
        for (const auto& example : command.examples) {
            // A copy, because its first letter is changed: "cut a file" is printed as "Cut a
            // file:".
            std::string what = example.what;
            // toupper is undefined for negative values other than EOF, hence the cast to unsigned
            // char.
            what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
            // .EX to .EE keeps the command line from being filled, and .RS 4 to .RE indents it by
            // four columns; each pair must stay closed, or the next example inherits it.
            std::fprintf(out, ".PP\n%s:\n.PP\n.RS 4\n.EX\n%s\n.EE\n.RE\n", roff(what).c_str(),
                         roff(example.command_line).c_str());
        }
    }
    std::fprintf(out, ".SH BUGS\n");
    for (const char* bug : kBugs) std::fprintf(out, ".PP\n%s\n", roff(bug).c_str());
    std::fprintf(out,
                 ".SH COPYRIGHT\nconvkit is released under the %s licence; the licence text comes with "
                 "convkit\n(on Debian in /usr/share/doc/convkit/copyright).\n",
                 CONVKIT_DOCS_LICENCE);
    // .BR alternates bold and roman, so the space before (1) sets the name in bold and the section
    // in roman, and is not itself printed.
    std::fprintf(out, ".SH SEE ALSO\n.BR ffprobe (1),\n.BR ogmmerge (1),\n.BR vcut (1),\n.BR mkvmerge (1)\n");
}

}  // namespace docs
