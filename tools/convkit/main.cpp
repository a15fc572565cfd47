// convkit: the library's functions from the command line.
//
//   convkit [--json] [-q] [-f] [--progress=json] COMMAND [ARGS...] [-- ARGS...]
//
// Results go to stdout as "key: value" lines (or one JSON object with
// --json, also for a failure), errors to stderr; stdout is left to the data
// where an output is standard output. Exit status: 0 success, 1 the
// operation failed, 2 bad usage.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli.h"
#include "message.h"
#include "files.h"
#include "interrupts.h"
#include "help.h"
#include "library_versions.h"
#include "commands/progress.h"

namespace {

// Every word after this one is an argument, also one that starts with "--".
constexpr const char* kOptionsEnd = "--";

// Whether everything printed reached standard output (a full disk, a closed
// pipe or /dev/full make the result lost, so the run failed).
bool stdout_written() { return std::fflush(stdout) == 0 && std::ferror(stdout) == 0; }

const cli::Command* find_command(const std::string& name) {
    for (const auto& command : cli::commands())
        if (name == command.name) return &command;
    return nullptr;
}

// `options_end`: a "--" came before the command, so every word is an argument.
cli::Arguments parse_arguments(const cli::Command& command, int argc, char** argv, int first, bool options_end) {
    cli::Arguments args;
    for (int i = first; i < argc; ++i) {
        const std::string word = argv[i];
        if (!options_end && word == kOptionsEnd) {
            options_end = true;
            continue;
        }
        if (options_end || !cli::looks_like_option(word)) {
            args.positional.push_back(word);
            continue;
        }
        if (word.compare(0, 2, "--") != 0) throw cli::UsageError{cli::compose("unknown option '{}'", word)};
        std::string name = word.substr(2), value;
        const std::size_t equals = name.find('=');
        const bool inline_value = equals != std::string::npos;
        if (inline_value) {
            value = name.substr(equals + 1);
            name.erase(equals);
        }
        const cli::OptionEntry* option = nullptr;
        for (const cli::OptionEntry* candidate : command.options)
            if (name == candidate->name) option = candidate;
        if (option == nullptr) throw cli::UsageError{cli::compose("unknown option '--{}'", name)};
        if (option->takes_value() && !inline_value) {
            if (i + 1 >= argc) throw cli::UsageError{cli::compose("--{} needs a value", name)};
            value = argv[++i];
            // `--comment --json` has most likely lost its value; a text that
            // begins like an option is given as --comment=--json.
            if (cli::looks_like_option(value))
                throw cli::UsageError{
                    cli::compose("--{} needs a value, and '{}' is an option; write --{}={} to give that as the value",
                                 name, value, name, value)};
        } else if (!option->takes_value() && inline_value) {
            throw cli::UsageError{cli::compose("--{} takes no value", name)};
        }
        if (!option->repeats && args.has(*option))
            throw cli::UsageError{
                cli::compose("--{} is given twice{}", name,
                             (option->takes_value() ? "; give it once (a list is one value: 2,6)" : ""))};
        args.add(*option, value);
    }
    if (args.positional.size() < command.min_positional || args.positional.size() > command.max_positional)
        throw cli::UsageError{cli::compose("wrong number of arguments; usage: {}", cli::usage_line(command))};
    return args;
}

// Whether `word` is an option of the command that takes its value from the next word.
bool takes_separate_value(const cli::Command& command, const std::string& word) {
    if (word.compare(0, 2, "--") != 0 || word.find('=') != std::string::npos) return false;
    for (const cli::OptionEntry* option : command.options)
        if (word.substr(2) == option->name) return option->takes_value();
    return false;
}

bool is_help(const char* word) { return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0; }
bool is_quiet(const char* word) { return std::strcmp(word, "--quiet") == 0 || std::strcmp(word, "-q") == 0; }
bool is_force(const char* word) { return std::strcmp(word, "--force") == 0 || std::strcmp(word, "-f") == 0; }
// --progress=json; any other --progress is refused by its caller.
bool is_progress(const char* word) { return std::strncmp(word, "--progress", 10) == 0 && (word[10] == '\0' || word[10] == '='); }
// The refusal of a --progress that is not --progress=json, or none.
std::string progress_refusal(const char* word) {
    if (std::strcmp(word, "--progress=json") == 0) return "";
    return cli::compose("--progress takes one form, --progress=json: '{}'", word);
}

// Help that cannot reach its reader (stdout on /dev/full) is a failure too.
int help_written() {
    if (stdout_written()) return cli::kSuccess;
    std::fprintf(stderr, "convkit: cannot write the help to standard output\n");
    return cli::kFailed;
}

// Bad usage before any command runs: the message as a line, or with --json
// as a failure's object.
int usage_failure(bool json, const std::string& given) {
    const std::string message = cli::compose("{} (see convkit --help)", given);
    if (!json) {
        std::fprintf(stderr, "convkit: %s\n", cli::printable(message).c_str());
        return cli::kUsage;
    }
    cli::Report report;
    report.set_failure(std::nullopt, message);
    report.print(true, stdout);
    return cli::kUsage;
}

// The positional words of a command line that the parse refused, as far as
// they can be told, so that its failure still names the input given.
std::vector<std::string> positional_words(const cli::Command& command, int argc, char** argv, int first,
                                          bool options_end) {
    std::vector<std::string> words;
    for (int i = first; i < argc; ++i) {
        const std::string word = argv[i];
        if (!options_end && word == kOptionsEnd) options_end = true;
        else if (options_end || !cli::looks_like_option(word)) words.push_back(word);
        else if (takes_separate_value(command, word)) ++i;
    }
    return words;
}

// The files a command may hold open at once: its inputs and outputs and the
// temporaries beside them (a mux with subtitles, audio files and a split
// uses about a dozen).
constexpr rlim_t kDescriptorsNeeded = 32;

// Throws OperationFailed when the process may not open that many files: a
// command would fail at whichever open came first (an AVI "without video
// frames" under `ulimit -n 4`), which would name the wrong cause. A soft
// limit below it is raised as far as the hard one allows.
void require_descriptors() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kDescriptorsNeeded)
        return;
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= kDescriptorsNeeded) {
        limit.rlim_cur = kDescriptorsNeeded;
        if (setrlimit(RLIMIT_NOFILE, &limit) == 0) return;
    }
    throw cli::OperationFailed{
        cli::compose("this process may have only {} files open at once (ulimit -n), and convkit needs {}",
                     limit.rlim_cur, kDescriptorsNeeded)};
}

// The input a failed run's JSON object names: the command's first input word.
std::optional<std::string> first_input(const cli::Command& command, const std::vector<std::string>& positional) {
    if (command.files.inputs.empty() || command.files.inputs[0] >= positional.size()) return std::nullopt;
    return positional[command.files.inputs[0]];
}

// Runs the command; the exit status. The report goes to stdout, or to stderr
// when stdout carries an output's data; errors, warnings and the library's
// messages go to stderr as lines, or into the JSON object.
// `refused`: a usage error found before the command's own words were read.
int run_command(const cli::Command& command, int argc, char** argv, int first, bool options_end, bool json,
                bool quiet, bool force, const std::string& refused) {
    cli::Report report;
    report.set_quiet(quiet);
    if (command.reports_records) report.set_records_form();
    std::FILE* report_out = stdout;
    std::vector<std::string> positional;
    int status = cli::kSuccess;
    std::string failure;
    try {
        if (!refused.empty()) throw cli::UsageError{refused};
        cli::Arguments args = parse_arguments(command, argc, argv, first, options_end);
        if (cli::resolve_standard_streams(command, args)) {
            // As gzip does: a file's bytes on a terminal garble it and help nobody.
            if (!force && !command.files.outputs_are_text && isatty(STDOUT_FILENO) == 1)
                throw cli::UsageError{"standard output is a terminal, and the output's data would go there; "
                                      "redirect it, or give --force (-f)"};
            report_out = stderr;
            // A reader that stops early (`| head`) makes the write fail, so
            // that the run cleans up as after any failed write, instead of
            // ending the tool with its other outputs' temporaries left.
            std::signal(SIGPIPE, SIG_IGN);
        }
        // A front end that stops reading the run's progress and messages
        // (closing its end of the pipe on stderr) would kill a writer between
        // its temporary file and the name: the write fails instead, unheard,
        // and the run ends as it would have.
        if (!command.files.outputs.empty() || !command.files.output_options.empty() || command.files.last_is_output)
            std::signal(SIGPIPE, SIG_IGN);
        positional = args.positional;
        if (!command.files.inputs.empty() || !command.files.outputs.empty() || command.files.last_is_output)
            require_descriptors();
        command.run(args, report);
    } catch (const cli::UsageError& error) {
        if (positional.empty()) positional = positional_words(command, argc, argv, first, options_end);
        status = cli::kUsage;
        failure = cli::compose("{} (see convkit {} --help)", error.message, command.name);
    } catch (const cli::OperationFailed& error) {
        status = cli::kFailed;
        failure = error.message;
    } catch (const std::bad_alloc&) {
        // What the failed allocation wanted is given back by now, so the
        // report can still be made.
        status = cli::kFailed;
        failure = "out of memory";
    } catch (const std::exception& error) {
        status = cli::kFailed;
        failure = error.what();
    }
    if (!json) report.print_notes(command.name, stderr);
    if (status != cli::kSuccess) {
        report.set_failure(first_input(command, positional), failure);
        if (!json) std::fprintf(stderr, "convkit %s: %s\n", command.name, cli::printable(failure).c_str());
    }
    report.print(json, report_out);
    if (report_out == stdout && !stdout_written()) {
        std::fprintf(stderr, "convkit %s: cannot write the result to standard output\n", command.name);
        return cli::kFailed;
    }
    // A run over several files that could not read one of them.
    return status == cli::kSuccess && report.failed() ? cli::kFailed : status;
}

}  // namespace

int main(int argc, char** argv) {
    cli::watch_interrupts();
    // A write past a file size limit (ulimit -f) fails with EFBIG instead of
    // ending the tool, so that the run cleans up as after a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    bool json = false, quiet = false, version = false, force = false, progress_json = false;
    bool options_end = false;
    int at = 1;
    for (; at < argc && argv[at][0] == '-'; ++at) {
        if (std::strcmp(argv[at], kOptionsEnd) == 0) {
            options_end = true;
            ++at;
            break;
        }
        const bool is_json = std::strcmp(argv[at], "--json") == 0;
        if (is_json || is_quiet(argv[at]) || is_force(argv[at]) || is_progress(argv[at])) {
            if (is_progress(argv[at]) && !progress_refusal(argv[at]).empty())
                return usage_failure(json, progress_refusal(argv[at]));
            bool& flag = is_json ? json : is_quiet(argv[at]) ? quiet : is_progress(argv[at]) ? progress_json : force;
            if (flag) return usage_failure(json, cli::compose("{} is given twice", argv[at]));
            flag = true;
        } else if (is_help(argv[at])) {
            cli::print_overview(stdout);
            return help_written();
        } else if (std::strcmp(argv[at], "--version") == 0) {
            version = true;
        } else {
            return usage_failure(json, cli::compose("unknown option '{}'", argv[at]));
        }
    }
    if (version) {
        if (!cli::print_version(json)) return cli::kFailed;
        if (stdout_written()) return cli::kSuccess;
        std::fprintf(stderr, "convkit: cannot write to standard output\n");
        return cli::kFailed;
    }
    if (at >= argc) {
        if (json) return usage_failure(json, "no command given");
        cli::print_overview(stderr);
        return cli::kUsage;
    }
    const cli::Command* command = find_command(argv[at]);
    if (command == nullptr) return usage_failure(json, cli::compose("unknown command '{}'", argv[at]));
    // The tool's own options may also follow the command's name; given
    // twice, as any option, they are refused.
    std::string refused;
    for (int i = at + 1; !options_end && i < argc && std::strcmp(argv[i], kOptionsEnd) != 0; ++i) {
        if (is_help(argv[i])) {
            cli::print_command_help(*command, stdout);
            return help_written();
        }
        const bool is_json = std::strcmp(argv[i], "--json") == 0, forced = is_force(argv[i]),
                   progress = is_progress(argv[i]);
        if (!is_json && !forced && !progress && !is_quiet(argv[i])) continue;
        // The word after an option that takes a value is that value, which
        // the parse refuses when it looks like an option.
        if (i > at + 1 && takes_separate_value(*command, argv[i - 1])) continue;
        bool& flag = is_json ? json : forced ? force : progress ? progress_json : quiet;
        if (progress && refused.empty()) refused = progress_refusal(argv[i]);
        if (flag && refused.empty()) refused = cli::compose("{} is given twice", argv[i]);
        flag = true;
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        --i;
    }
    cli::set_progress_json(progress_json);
    return run_command(*command, argc, argv, at + 1, options_end, json, quiet, force, refused);
}
