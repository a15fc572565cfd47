// The pieces that every subcommand of the convkit tool shares: its parsed
// arguments, the report it prints and the exit codes.
#ifndef CONVKIT_TOOL_CLI_H
#define CONVKIT_TOOL_CLI_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cli {

enum ExitCode { kSuccess = 0, kFailed = 1, kUsage = 2 };

// What an option's value is: how the help names it, how the completion
// offers it, and which of units.h's parsers reads it.
enum class ValueKind {
    flag,     // no value: "--true-rate"
    integer,  // a whole number, read by parse_integer
    number,   // a number with a fraction, read by parse_number
    size,     // a byte count (700MiB), read by parse_size
    time,     // seconds or h:mm:ss.sss, read by parse_time
    list,     // values between commas (2,6), or N=VALUE pairs
    text,     // a text taken as it is (a comment, a character set's name)
    file,     // a file name: the completion offers files
};

// One way an option is written in the help and the manual page: its value's
// name ("SIZE", "N=LANG") and what it does, one paragraph the help wraps.
struct OptionForm {
    const char* value_name;  // "" for a flag
    const char* help;
};

// An option that a subcommand accepts: "--name VALUE" or a bare "--name".
// Each command declares its entries once, as named constants that its
// parse reads by, so a misspelt option does not compile.
struct OptionEntry {
    const char* name;  // without the leading dashes
    ValueKind kind;
    // Most options have one form; one whose value may be one item or a
    // list (--split-at TIME, --split-at T1,T2,...) is shown with each.
    std::vector<OptionForm> forms;
    // Given more than once, each value counts (a tag per track); any other
    // option given twice is refused, since one of the two would be lost.
    bool repeats = false;

    bool takes_value() const { return kind != ValueKind::flag; }
    bool value_is_file() const { return kind == ValueKind::file; }
};

// Whether a word on the command line is an option ("--name", "-z"), not an
// argument: "-" alone (standard input) and negative numbers ("-500") are
// arguments.
bool looks_like_option(const std::string& word);

// A subcommand's words after the command name, as the parse checked them
// against the command's entries: each command reads them once into its own
// options struct.
class Arguments {
public:
    std::vector<std::string> positional;

    // Called by the parse for each option given, in order.
    void add(const OptionEntry& option, const std::string& value) { given_[&option].push_back(value); }

    bool has(const OptionEntry& option) const { return given_.count(&option) != 0; }
    // The value of an option given once; none when it is not given.
    std::optional<std::string> value(const OptionEntry& option) const;
    // Every value given to an option, in order.
    std::vector<std::string> values(const OptionEntry& option) const;

    // Typed values: read by units.h's parsers (UsageError on a bad value).
    std::optional<std::int64_t> integer(const OptionEntry& option, std::int64_t min, std::int64_t max,
                                        const char* what) const;
    std::optional<double> time(const OptionEntry& option) const;
    std::optional<std::int64_t> size(const OptionEntry& option) const;

private:
    std::map<const OptionEntry*, std::vector<std::string>> given_;
};

// Result lines of one run: "key: value" lines, or one JSON object. Beside
// the result it gathers the run's warnings and the library's own messages,
// which JSON carries under "warnings" and "messages" in every object; the
// lines leave them to stderr (print_notes). A report made of records (one
// per input file) is a JSON array of their objects, and in lines the records
// one after another, a blank line between them.
class Report {
public:
    void add(const std::string& key, const std::string& text);
    void add(const std::string& key, std::int64_t number);
    void add(const std::string& key, double number, int decimals);
    // "yes" or "no" in lines, true or false in JSON.
    void add_flag(const std::string& key, bool flag);
    // A key whose value does not apply to this outcome: null in JSON, "N/A"
    // in lines (as ffprobe writes it), so that every outcome has the same keys.
    void add_null(const std::string& key);
    // An array of texts (an empty list gives [] in JSON and no line).
    void add_list(const std::string& key, const std::vector<std::string>& texts);
    // An array of objects; in lines each field as "key[i].field: value".
    void add_objects(const std::string& key, const std::vector<Report>& objects);
    void add_object(const std::string& key, const Report& object);
    void add_record(const Report& record);
    // A report of records whose run failed before it had any (a refused
    // command line) is printed in JSON as an array of its failure object.
    void set_records_form() { records_form_ = true; }
    // A run that reports what it could and still failed (one of several
    // inputs): the report is printed and the tool exits with kFailed.
    void set_failed() { failed_ = true; }
    // That failure of one input, with why: an error line on stderr in the
    // lines, shown also in a quiet run, as the error of a failed run is.
    void fail_input(const std::string& text) {
        failed_ = true;
        errors_.push_back(text);
    }
    bool failed() const { return failed_; }

    // Something the user should know about a result that is given all the
    // same ("only the first stream was cut").
    void warn(const std::string& text);
    // What the library wrote to stderr during a call, one message a line.
    void add_library_messages(const std::string& text);
    const std::vector<std::string>& library_messages() const { return messages_; }
    // Makes this the report of a failed run: its JSON object is then the
    // input (null when there is none), the failure's message, and the
    // warnings and messages gathered until then.
    void set_failure(const std::optional<std::string>& input, const std::string& message);

    // A quiet run shows no progress, warnings or library messages on stderr.
    void set_quiet(bool quiet) { quiet_ = quiet; }
    bool quiet() const { return quiet_; }

    // The result: lines (nothing for a failure, which the tool's error line
    // tells), or the JSON object.
    void print(bool json, std::FILE* out) const;
    // For the lines: the library's messages ("convkit: library: ...") and
    // the warnings ("convkit COMMAND: warning: ..."), unless quiet, then the
    // inputs' failures ("convkit COMMAND: ...").
    void print_notes(const char* command, std::FILE* out) const;

private:
    std::string json_fields() const;
    void print_lines(const std::string& prefix, std::FILE* out) const;

    // How a value stands in JSON: a string, a number, true/false or null.
    enum class Kind { text, number, flag, null, object, objects };
    struct Field {
        std::string key;
        std::vector<std::string> texts;  // already formatted for the lines
        Kind kind;
        bool list;
        std::vector<Report> objects;  // of Kind::object and Kind::objects
    };
    std::vector<Field> fields_;
    std::vector<Report> records_;
    bool records_only_ = false;
    bool records_form_ = false;
    bool failed_ = false;
    std::vector<std::string> warnings_;
    std::vector<std::string> errors_;
    std::vector<std::string> messages_;
    std::optional<std::optional<std::string>> failed_input_;  // set for a failed run
    std::string failure_;
    bool quiet_ = false;
};

// The text as a line on a terminal shows it: each control character (a line
// break in a file name) as its C escape ("\n", "\x1b").
std::string printable(const std::string& text);

// The text with each byte that belongs to no UTF-8 character (a file name
// in another encoding) replaced by U+FFFD: what JSON and XML outputs carry.
std::string valid_utf8(const std::string& text);

// Thrown by parsers of user input; the tool prints it and exits with kUsage.
struct UsageError {
    std::string message;
};

// Thrown when the operation itself fails; the tool exits with kFailed.
struct OperationFailed {
    std::string message;
};

// Which of a command's words name files. "-" in such a word stands for
// standard input where an input is named and for standard output where an
// output is, as in ffmpeg, sox and jq.
struct FileWords {
    std::vector<std::size_t> inputs;          // positions among the positional words
    std::vector<std::size_t> outputs;         // positions among the positional words
    std::vector<const OptionEntry*> output_options;  // options whose value names an output
    bool inputs_to_the_end = false;           // every word after the last of `inputs` is one too
    // The last word is the output and every one before it an input, however
    // many there are (`inputs` and `outputs` give the longest form).
    bool last_is_output = false;
    // The outputs are text (an SVG picture), which a terminal may show; other
    // data on standard output is refused there unless forced.
    bool outputs_are_text = false;
};

// A piece of a command's help: a paragraph, or a list of options with what
// each does. The help wraps both to 80 columns and the manual page fills
// them, so neither is written wrapped.
struct HelpBlock {
    HelpBlock(const char* text) : paragraph(text) {}
    HelpBlock(std::initializer_list<const OptionEntry*> list) : options(list) {}

    const char* paragraph = nullptr;
    std::vector<const OptionEntry*> options;
};

// A command line that shows a command at work, and what it does: the end of
// the command's --help and the manual page's EXAMPLES.
struct Example {
    const char* command_line;  // from "convkit" on
    const char* what;          // one line, no final full stop
};

struct Command {
    const char* name;
    const char* synopsis;  // the words after the name, for the usage line
    const char* summary;   // one line for "convkit --help"
    std::vector<HelpBlock> help;  // the rest of "convkit NAME --help"
    std::vector<const OptionEntry*> options;
    std::size_t min_positional;
    std::size_t max_positional;
    void (*run)(const Arguments& args, Report& report);
    std::vector<Example> examples;  // one or two
    FileWords files;
    // The report is one record per input (a JSON array), and so is a
    // refused command line's: an array of the one failure object.
    bool reports_records = false;
};

// The subcommands, in the order the help lists them.
const std::vector<Command>& commands();

}  // namespace cli

#endif
