#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/file_identity.h"
#include "platform/output_place.h"
#include "platform/safe_output.h"

namespace cli {
namespace {

std::string temporary_folder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// Copies everything `in` gives to `out`; the failure's text, or empty.
std::string copy_all(int in, int out) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0) return {};
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::string("cannot read it: ") + std::strerror(errno);
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return std::string("cannot copy it to a temporary file: ") + std::strerror(errno);
            done += put;
        }
    }
}

// `name` opened for reading; throws as require_readable says.
int open_readable(const std::string& name) {
    const int in = open(name.c_str(), O_RDONLY);
    if (in < 0) throw OperationFailed{"cannot open '" + name + "': " + std::strerror(errno)};
    struct stat info;
    if (fstat(in, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(in);
        throw OperationFailed{"'" + name + "' is a folder"};
    }
    return in;
}

constexpr const char* kStandardStream = "-";

}  // namespace

bool is_standard_output(const std::string& name) {
    if (name == "/dev/stdout" || name == "/dev/fd/1" || name == "/proc/self/fd/1") return true;
    platform::FileIdentity output, standard_output;
    return platform::identify_path(name.c_str(), output) == platform::PathLookup::found &&
           platform::identify_stream(stdout, standard_output) && output == standard_output;
}

bool resolve_standard_streams(const Command& command, Arguments& args) {
    std::vector<std::size_t> inputs = command.files.inputs, output_words = command.files.outputs;
    if (command.files.inputs_to_the_end && !inputs.empty())
        for (std::size_t at = inputs.back() + 1; at < args.positional.size(); ++at) inputs.push_back(at);
    if (command.files.last_is_output && !args.positional.empty()) {
        inputs.clear();
        for (std::size_t at = 0; at + 1 < args.positional.size(); ++at) inputs.push_back(at);
        output_words = {args.positional.size() - 1};
    }
    int from_stdin = 0;
    for (std::size_t at : inputs)
        if (at < args.positional.size() && args.positional[at] == kStandardStream) {
            args.positional[at] = "/dev/stdin";
            ++from_stdin;
        }
    if (from_stdin > 1) throw UsageError{"only one input can come from standard input"};
    std::vector<std::string*> outputs;
    for (std::size_t at : output_words)
        if (at < args.positional.size()) outputs.push_back(&args.positional[at]);
    for (const std::string& option : command.files.output_options)
        if (args.has(option)) outputs.push_back(&args.options[option]);
    int on_stdout = 0;
    for (std::string* output : outputs) {
        if (*output == kStandardStream) *output = "/dev/stdout";
        if (is_standard_output(*output)) ++on_stdout;
    }
    if (on_stdout > 1) throw UsageError{"only one output can go to standard output"};
    return on_stdout == 1;
}

void require_readable(const std::string& name) { close(open_readable(name)); }

void require_safe_output(const std::string& name) {
    const platform::OutputPlace place = platform::output_place(name.c_str());
    if (place.refusal == EACCES)
        throw OperationFailed{"'" + name + "' is a link in a shared folder (sticky, writable by all) that belongs "
                              "neither to you nor to the folder's owner, and is not followed; nothing written"};
    if (place.refusal != 0) throw OperationFailed{"'" + name + "': " + std::strerror(place.refusal)};
    if (place.direct) return;
    bool reserved = false;
    int error = 0;
    // The reservation made and removed again, so that an interrupt never
    // finds it made but not yet removed.
    OnInterrupt::without_interrupts([&] {
        platform::SafeOutput trial;
        reserved = trial.reserve(name.c_str());
        error = errno;
    });
    platform::FileIdentity identity;
    if (reserved || platform::identify_path(place.path.c_str(), identity) != platform::PathLookup::found) return;
    if (error == EACCES || error == EPERM || error == EROFS)
        throw OperationFailed{"'" + name + "' is not replaced: no file can be made in its folder (" +
                              std::strerror(error) +
                              ") to write it under until it is complete, so a failure would destroy it; to write "
                              "over it in place on purpose, name a descriptor of the shell's instead: /dev/fd/3 3>'" +
                              name + "'"};
}

SeekableInput::SeekableInput(const std::string& name) : path_(name) {
    // Opened once only: a writer into a FIFO that no one holds open any
    // more would be stopped.
    const int in = open_readable(name);
    if (lseek(in, 0, SEEK_CUR) >= 0) {
        close(in);
        return;
    }
    std::string copy = temporary_folder() + "/convkit-input-XXXXXX";
    int out = -1;
    OnInterrupt::without_interrupts([&] {
        out = mkstemp(copy.data());
        if (out >= 0) removal_ = std::make_unique<OnInterrupt>([copy] { unlink(copy.c_str()); });
    });
    if (out < 0) {
        const std::string reason = std::strerror(errno);
        close(in);
        throw OperationFailed{"'" + name + "' is a pipe, and no temporary file for it can be made: " + reason};
    }
    std::string failure = copy_all(in, out);
    if (close(out) != 0 && failure.empty())
        failure = std::string("cannot copy it to a temporary file: ") + std::strerror(errno);
    close(in);
    if (!failure.empty()) {
        std::remove(copy.c_str());
        removal_.reset();
        throw OperationFailed{"'" + name + "' is a pipe, and " + failure};
    }
    path_ = copy;
    copied_ = true;
}

SeekableInput::~SeekableInput() {
    if (copied_) std::remove(path_.c_str());
}

}  // namespace cli
