// Checks on the files a subcommand is given, and pipes made into files.
#ifndef CONVKIT_TOOL_FILES_H
#define CONVKIT_TOOL_FILES_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cli.h"
#include "interrupts.h"

namespace cli {

// Checks the "-" among the command's file words, which stay as the user
// wrote them, for messages and reports. True when an output is standard
// output ("-", /dev/stdout, or the file that stdout is): stdout then carries
// that output's data alone, and the report goes to stderr. Throws UsageError
// when more than one input or output is.
bool resolve_standard_streams(const Command& command, const Arguments& args);

// Whether writing to `name` writes to standard output.
bool is_standard_output(const std::string& name);

// The name the library writes an output word to: /dev/stdout for "-".
std::string output_path(const std::string& word);

// "cannot write 'NAME': REASON", the reason errno's `error` (none when 0):
// a folder, a full disk, a reader that went away ("Broken pipe").
std::string cannot_write(const std::string& name, int error);

// Throws OperationFailed unless `name` is a file that opens for binary
// reading. Several exports answer an unopenable file as they answer an empty
// one, and on POSIX a folder opens too and reads as nothing; the tool tells
// the user which it was.
void require_readable(const std::string& name);

// Throws OperationFailed with the library's refusal of `name` as an output
// (convkit_check_output), for an output that the tool writes past the
// interface's writing calls, which make the check themselves.
void require_safe_output(const std::string& name);

// What a command can read, told from the first bytes of a pipe before more
// of it is copied (so that `yes | convkit info -` writes next to nothing),
// and how much of the pipe the command can use at most. A pipe that ends
// within `head_bytes` is copied whole and left to the library to judge.
struct InputKind {
    const char* what = nullptr;  // "an AVI file", for the refusal; null: anything is copied
    std::size_t head_bytes = 0;  // what `accepts` looks at
    bool (*accepts)(const std::uint8_t* head, std::size_t size) = nullptr;
    std::uint64_t copy_limit = 0;  // 0: the whole pipe
};

InputKind avi_input();
InputKind ogg_input();
InputKind avi_or_ogg_input();
// A raw AC-3 stream: one of its syncframes within the probe's search bound.
// `probe_only`: the command needs only what the probe reads.
InputKind ac3_input(bool probe_only);
InputKind credits_log_input();
// What mux --audio reads: Ogg Vorbis, WAVE, raw AC-3 or MP3.
InputKind audio_input();

// An input as a name that the library can open more than once and seek in.
// The library's readers probe a file and then read it again from its start;
// a pipe (a FIFO, standard input) gives its bytes once, so what it gives is
// first copied to a temporary file in $TMPDIR (/tmp), removed again when the
// object goes. A file that can seek is used as it is. "-" is standard input,
// read from descriptor 0 itself: a socket (the stdio of a Node.js child, a
// Python socketpair) cannot be opened again by name.
class SeekableInput {
public:
    // Throws OperationFailed as require_readable does, when a pipe does not
    // begin as `kind` says, or when the copy cannot be read or written whole.
    explicit SeekableInput(const std::string& name, const InputKind& kind = InputKind{});
    ~SeekableInput();
    SeekableInput(const SeekableInput&) = delete;
    SeekableInput& operator=(const SeekableInput&) = delete;

    // The name to hand to the library: the input's own, or the copy's.
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool copied_ = false;
    std::unique_ptr<OnInterrupt> removal_;  // of the copy, on an interrupt
};

}  // namespace cli

#endif
