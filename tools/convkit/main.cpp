// convkit: the library's functions from the command line.
//
//   convkit [--json] COMMAND [ARGS...] [-- ARGS...]
//
// Results go to stdout as "key: value" lines (or one JSON object with
// --json), errors to stderr. Exit status: 0 success, 1 the operation
// failed, 2 bad usage.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli.h"
#include "help.h"
#include "library_versions.h"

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
        if (options_end || word.size() < 3 || word.compare(0, 2, "--") != 0) {
            args.positional.push_back(word);
            continue;
        }
        std::string name = word.substr(2), value;
        const std::size_t equals = name.find('=');
        const bool inline_value = equals != std::string::npos;
        if (inline_value) {
            value = name.substr(equals + 1);
            name.erase(equals);
        }
        const cli::OptionInfo* option = nullptr;
        for (const auto& candidate : command.options)
            if (name == candidate.name) option = &candidate;
        if (option == nullptr) throw cli::UsageError{"unknown option --" + name};
        if (option->takes_value && !inline_value) {
            if (i + 1 >= argc) throw cli::UsageError{"--" + name + " needs a value"};
            value = argv[++i];
        } else if (!option->takes_value && inline_value) {
            throw cli::UsageError{"--" + name + " takes no value"};
        }
        args.options[name] = value;
    }
    if (args.positional.size() < command.min_positional || args.positional.size() > command.max_positional)
        throw cli::UsageError{"wrong number of arguments; usage: " + cli::usage_line(command)};
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    bool json = false, version = false;
    bool options_end = false;
    int at = 1;
    for (; at < argc && argv[at][0] == '-'; ++at) {
        if (std::strcmp(argv[at], kOptionsEnd) == 0) {
            options_end = true;
            ++at;
            break;
        }
        if (std::strcmp(argv[at], "--json") == 0) {
            json = true;
        } else if (std::strcmp(argv[at], "--help") == 0 || std::strcmp(argv[at], "-h") == 0) {
            cli::print_overview(stdout);
            return cli::kSuccess;
        } else if (std::strcmp(argv[at], "--version") == 0) {
            version = true;
        } else {
            std::fprintf(stderr, "convkit: unknown option %s\n", argv[at]);
            return cli::kUsage;
        }
    }
    if (version) {
        cli::print_version(json);
        if (stdout_written()) return cli::kSuccess;
        std::fprintf(stderr, "convkit: cannot write to standard output\n");
        return cli::kFailed;
    }
    if (at >= argc) {
        cli::print_overview(stderr);
        return cli::kUsage;
    }
    const cli::Command* command = find_command(argv[at]);
    if (command == nullptr) {
        std::fprintf(stderr, "convkit: unknown command '%s' (see convkit --help)\n", argv[at]);
        return cli::kUsage;
    }
    for (int i = at + 1; !options_end && i < argc && std::strcmp(argv[i], kOptionsEnd) != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            cli::print_command_help(*command, stdout);
            return cli::kSuccess;
        }
        if (std::strcmp(argv[i], "--json") == 0) {
            json = true;
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            --i;
        }
    }
    try {
        const cli::Arguments args = parse_arguments(*command, argc, argv, at + 1, options_end);
        cli::Report report;
        command->run(args, report);
        report.print(json);
        if (!stdout_written()) throw cli::OperationFailed{"cannot write the result to standard output"};
        return report.failed() ? cli::kFailed : cli::kSuccess;
    } catch (const cli::UsageError& error) {
        std::fprintf(stderr, "convkit %s: %s\n", command->name, error.message.c_str());
        return cli::kUsage;
    } catch (const cli::OperationFailed& error) {
        std::fprintf(stderr, "convkit %s: %s\n", command->name, error.message.c_str());
        return cli::kFailed;
    }
}
