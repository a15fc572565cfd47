#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "convkit/convkit_api.h"
#include "message.h"

namespace cli {
namespace {

// An empty TMPDIR counts as unset; otherwise the copy would land in the root folder.
std::string temporary_folder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

std::string write_all(int out, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t done = 0; done < count;) {
        const ssize_t put = write(out, bytes + done, count - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return std::string("cannot copy it to a temporary file: ") + std::strerror(errno);
        done += static_cast<std::size_t>(put);
    }
    return {};
}

// Copies what `in` gives to `out`, `limit` bytes at most (0: all of it);
// the failure's text, or empty.
std::string copy_all(int in, int out, std::uint64_t limit) {
    std::uint8_t buffer[1 << 16];
    for (std::uint64_t copied = 0; limit == 0 || copied < limit;) {
        const std::size_t wanted =
            limit == 0 ? sizeof buffer : static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, limit - copied));
        const ssize_t got = read(in, buffer, wanted);
        if (got == 0) return {};
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::string("cannot read it: ") + std::strerror(errno);
        }
        if (std::string failure = write_all(out, buffer, static_cast<std::size_t>(got)); !failure.empty())
            return failure;
        copied += static_cast<std::uint64_t>(got);
    }
    return {};
}

bool begins_as_avi(const std::uint8_t* head, std::size_t size) {
    return size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "AVI ", 4) == 0;
}

bool begins_as_ogg(const std::uint8_t* head, std::size_t size) {
    return size >= 4 && std::memcmp(head, "OggS", 4) == 0;
}

bool begins_as_avi_or_ogg(const std::uint8_t* head, std::size_t size) {
    return begins_as_avi(head, size) || begins_as_ogg(head, size);
}

// The library's own search over the head: a pattern counts where the probe
// would take it, with its frame and the next sync word inside the head.
bool begins_as_ac3(const std::uint8_t* head, std::size_t size) { return convkit_ac3_head_holds_stream(head, size) != 0; }

// What the muxer's audio readers take from the first bytes: an Ogg page, a
// RIFF WAVE header, an AC-3 syncframe, an ID3v2 tag or an MPEG audio frame's
// sync (11 bits set).
bool begins_as_audio(const std::uint8_t* head, std::size_t size) {
    if (size >= 4 && std::memcmp(head, "OggS", 4) == 0) return true;
    if (size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) return true;
    if (size >= 3 && std::memcmp(head, "ID3", 3) == 0) return true;
    if (size >= 2 && head[0] == 0x0B && head[1] == 0x77) return true;
    return size >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
}

// A first-pass log is text with frame numbers: no NUL byte, and digits.
bool begins_as_log(const std::uint8_t* head, std::size_t size) {
    if (std::memchr(head, '\0', size) != nullptr) return false;
    for (std::size_t i = 0; i < size; ++i)
        if (head[i] >= '0' && head[i] <= '9') return true;
    return false;
}

// `name` opened for reading; throws as require_readable says.
int open_readable(const std::string& name) {
    const int in = open(name.c_str(), O_RDONLY);
    if (in < 0) throw OperationFailed{compose("cannot open '{}': {}", name, std::strerror(errno))};
    struct stat info;
    if (fstat(in, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(in);
        throw OperationFailed{compose("'{}' is a folder", name)};
    }
    return in;
}

constexpr const char* kStandardStream = "-";

}  // namespace

bool is_standard_output(const std::string& name) {
    if (name == kStandardStream || name == "/dev/stdout" || name == "/dev/fd/1" || name == "/proc/self/fd/1") return true;
    // By the file system's identity, never by the name: a link to the file
    // that stdout writes is that file.
    struct stat output {}, standard_output {};
    return stat(name.c_str(), &output) == 0 && fstat(STDOUT_FILENO, &standard_output) == 0 &&
           output.st_dev == standard_output.st_dev && output.st_ino == standard_output.st_ino;
}

std::string output_path(const std::string& word) { return word == kStandardStream ? "/dev/stdout" : word; }

bool resolve_standard_streams(const Command& command, const Arguments& args) {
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
        if (at < args.positional.size() && args.positional[at] == kStandardStream) ++from_stdin;
    if (from_stdin > 1) throw UsageError{"only one input can come from standard input"};
    std::vector<std::string> outputs;
    for (std::size_t at : output_words)
        if (at < args.positional.size()) outputs.push_back(args.positional[at]);
    for (const OptionEntry* option : command.files.output_options)
        if (const auto value = args.value(*option)) outputs.push_back(*value);
    int on_stdout = 0;
    for (const std::string& output : outputs)
        if (is_standard_output(output)) ++on_stdout;
    if (on_stdout > 1) throw UsageError{"only one output can go to standard output"};
    return on_stdout == 1;
}

void require_readable(const std::string& name) { close(open_readable(name)); }

void require_safe_output(const std::string& name) {
    convkit_context* ctx = convkit_context_new();  // without a sink: the refusal is thrown
    if (ctx == nullptr) throw std::bad_alloc();
    const convkit_status status = convkit_check_output(ctx, name.c_str());
    const std::string refusal = convkit_last_error(ctx);
    convkit_context_free(ctx);
    if (status == CONVKIT_ERROR_MEMORY) throw std::bad_alloc();
    if (status != CONVKIT_OK) throw OperationFailed{refusal};
}

InputKind avi_input() { return {"an AVI file", 12, begins_as_avi}; }
InputKind ogg_input() { return {"an Ogg file", 4, begins_as_ogg}; }
InputKind avi_or_ogg_input() { return {"an AVI or an Ogg file", 12, begins_as_avi_or_ogg}; }

InputKind ac3_input(bool probe_only) {
    const std::size_t head = std::size_t{CONVKIT_AC3_SEARCH_BYTES} + 2 * std::size_t{CONVKIT_AC3_FRAME_REACH};
    // The probe reads three syncframes, each within the search's bound of
    // the one before, and the E-AC-3 check the first 64 KiB. A stream to
    // wrap has no bound: a raw AC-3 stream carries no length of its own.
    const std::uint64_t probe =
        3 * (std::uint64_t{CONVKIT_AC3_SEARCH_BYTES} + std::uint64_t{CONVKIT_AC3_FRAME_REACH}) + (64 << 10);
    return {"a raw AC-3 stream", head, begins_as_ac3, probe_only ? probe : 0};
}

InputKind audio_input() { return {"an Ogg Vorbis, WAVE, AC-3 or MP3 file", 12, begins_as_audio}; }

// A log holds a line a frame, however long the film: the copy has no bound.
InputKind credits_log_input() { return {"a first-pass log", 64 << 10, begins_as_log}; }

SeekableInput::SeekableInput(const std::string& name, const InputKind& kind) : path_(name) {
    // Opened once only: a writer into a FIFO that no one holds open any
    // more would be stopped.
    const bool standard_input = name == kStandardStream;
    const int in = standard_input ? STDIN_FILENO : open_readable(name);
    struct stat info;
    if (standard_input && fstat(in, &info) != 0)
        throw OperationFailed{compose("cannot read '-' (standard input): {}", std::strerror(errno))};
    if (standard_input && S_ISDIR(info.st_mode)) throw OperationFailed{"'-' (standard input) is a folder"};
    if (lseek(in, 0, SEEK_CUR) >= 0) {
        // A file on standard input opens again by name, from its start.
        if (standard_input) path_ = "/dev/stdin";
        else close(in);
        return;
    }
    const auto close_input = [&] {
        if (!standard_input) close(in);
    };
    std::string copy = temporary_folder() + "/convkit-input-XXXXXX";
    int out = -1;
    OnInterrupt::without_interrupts([&] {
        out = mkstemp(copy.data());
        if (out >= 0) removal_ = std::make_unique<OnInterrupt>([copy] { unlink(copy.c_str()); });
    });
    if (out < 0) {
        const std::string reason = std::strerror(errno);
        close_input();
        throw OperationFailed{compose("'{}' is a pipe, and no temporary file for it can be made: {}", name, reason)};
    }
    std::string failure;
    std::uint64_t limit = kind.copy_limit;
    bool more = true;
    if (kind.what != nullptr) {
        // Judged after every read, so that a stream that begins well is
        // copied on at once, also while its writer has not written more.
        std::vector<std::uint8_t> head(kind.head_bytes);
        std::size_t taken = 0;
        bool accepted = false, ended = false;
        while (!accepted && !ended && taken < head.size()) {
            const ssize_t got = read(in, head.data() + taken, head.size() - taken);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                failure = std::string("cannot read it: ") + std::strerror(errno);
                break;
            }
            ended = got == 0;
            taken += static_cast<std::size_t>(got);
            accepted = !ended && kind.accepts(head.data(), taken);
        }
        // A pipe that ends within the head is copied whole and left to the
        // library, which names what it holds.
        if (failure.empty() && !accepted && !ended) {
            close(out);
            std::remove(copy.c_str());
            removal_.reset();
            close_input();
            throw OperationFailed{
                compose("'{}' is a pipe that does not begin as {}; nothing of it is copied", name, kind.what)};
        }
        if (failure.empty() && limit != 0 && limit <= taken) {
            failure = write_all(out, head.data(), static_cast<std::size_t>(limit));
            more = false;
        } else if (failure.empty()) {
            failure = write_all(out, head.data(), taken);
            if (limit != 0) limit -= taken;
            more = !ended;
        }
    }
    if (failure.empty() && more) failure = copy_all(in, out, limit);
    if (close(out) != 0 && failure.empty())
        failure = std::string("cannot copy it to a temporary file: ") + std::strerror(errno);
    close_input();
    if (!failure.empty()) {
        std::remove(copy.c_str());
        removal_.reset();
        throw OperationFailed{compose("'{}' is a pipe, and {}", name, failure)};
    }
    path_ = copy;
    copied_ = true;
}

SeekableInput::~SeekableInput() {
    // Runs before removal_ is destroyed, so an interrupt is covered until the file is gone.
    if (copied_) std::remove(path_.c_str());
}

std::string cannot_write(const std::string& name, int error) {
    if (error == 0) return compose("cannot write '{}'", name);
    return compose("cannot write '{}': {}", name, std::strerror(error));
}

}  // namespace cli
