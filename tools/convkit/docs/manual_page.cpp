#include "docs/manual_page.h"

#include <string>

#include "help.h"

namespace docs {
namespace {

// Text as roff reads it literally: backslashes escaped, hyphens as the minus
// sign that man renders copyable, and no line taken for a request.
std::string roff(const std::string& text) {
    std::string out;
    bool line_start = true;
    for (char c : text) {
        if (line_start && (c == '.' || c == '\'')) out += "\\&";
        line_start = c == '\n';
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

}  // namespace

void write_manual_page(std::FILE* out, const char* version) {
    std::fprintf(out, ".TH CONVKIT 1 \"\" \"convkit %s\" \"User Commands\"\n", version);
    std::fprintf(out, ".SH NAME\nconvkit \\- %s\n", roff(cli::kToolSummary).c_str());
    std::fprintf(out,
                 ".SH SYNOPSIS\n.B convkit\n[\\fB\\-\\-json\\fR] \\fICOMMAND\\fR [\\fIARGS\\fR...]\n.br\n"
                 ".B convkit\n\\fICOMMAND\\fR \\fB\\-\\-help\\fR\n");
    std::fprintf(out, ".SH DESCRIPTION\n%s\nEach command prints its result as \\(lqkey: value\\(rq lines, "
                      "or as one JSON object with \\fB\\-\\-json\\fR.\n.PP\n%s\n",
                 roff(cli::kToolSummary).c_str(), roff(cli::kStandardStreamsText).c_str());
    std::fprintf(out, ".SH COMMANDS\n");
    for (const auto& command : cli::commands()) {
        std::fprintf(out, ".SS %s\n.B %s\n.PP\n%s\n.PP\n.nf\n%s.fi\n", command.name,
                     roff(cli::usage_line(command)).c_str(), roff(command.summary).c_str(),
                     roff(command.help).c_str());
    }
    std::fprintf(out, ".SH OPTIONS\n");
    for (const auto& option : cli::global_options())
        std::fprintf(out, ".TP\n.B %s\n%s\n", roff(option.name).c_str(), roff(option.summary).c_str());
    std::fprintf(out, ".SH EXIT STATUS\n%s\n", roff(cli::kExitStatusText).c_str());
    // The same examples that end each command's --help.
    std::fprintf(out, ".SH EXAMPLES\n");
    for (const auto& command : cli::commands())
        for (const auto& example : command.examples)
            std::fprintf(out, ".TP\n.B %s\n%s\n", roff(example.command_line).c_str(), roff(example.what).c_str());
}

}  // namespace docs
