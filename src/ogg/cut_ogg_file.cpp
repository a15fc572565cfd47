#include "ogg/cut_ogg_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <system_error>

#include "ogg/cut_io.h"
#include "ogg/cut_parts.h"
#include "ogg/cut_state.h"
#include "ogg/stream_end.h"
#include "platform/export_guard.h"
#include "platform/failure.h"
#include "platform/file_identity.h"
#include "platform/file_names.h"
#include "platform/owned_file.h"
#include "platform/safe_output.h"

namespace ogg {
namespace {

// Buffer of each file stream: the input is still read in 4096-byte steps,
// but the system is asked for larger blocks (the C library's default is the
// file system's block, often 4 KiB: a system call per page).
constexpr std::size_t kStreamBufferBytes = 1 << 18;

// Where each buffer starts: on a page boundary, as the file data it is
// copied from and to in the system's cache. An allocation this large lands
// 16 bytes past one (after the allocator's header), where the kernel's copy
// between cache and buffer is much slower.
constexpr std::size_t kStreamBufferAlignment = 4096;

// The buffers of a cut's three streams, in one block; they outlive the
// streams' closing (declared before them).
class StreamBuffers {
public:
    StreamBuffers() {
        const auto address = reinterpret_cast<std::uintptr_t>(block_.get());
        input = block_.get() + (kStreamBufferAlignment - address % kStreamBufferAlignment) % kStreamBufferAlignment;
        first = input + kStreamBufferBytes;
        second = first + kStreamBufferBytes;
    }

    char* input;
    char* first;
    char* second;

private:
    std::unique_ptr<char[]> block_{new char[3 * kStreamBufferBytes + kStreamBufferAlignment]};
};

platform::OwnedFile open_buffered(const char* name, const char* mode, char* buffer) {
    platform::OwnedFile file = platform::open_file(name, mode);
    if (file) std::setvbuf(file.get(), buffer, _IOFBF, kStreamBufferBytes);
    return file;
}

bool open_output(platform::SafeOutput& output, const char* name, char* buffer) {
    if (!output.open(name)) return false;
    std::setvbuf(output.file(), buffer, _IOFBF, kStreamBufferBytes);
    return true;
}

// Closes both outputs, then gives them their names; a Failure when either
// cannot be written out (data that only the closing writes out can fail
// too), and then neither takes its name, or when they cannot be placed.
void put_in_place(platform::SafeOutput& first, platform::SafeOutput& second) {
    if (!first.finish()) throw platform::Failure("Error writing first output file\n");
    if (!second.finish()) throw platform::Failure("Error writing second output file\n");
    platform::SafeOutput* const both[2] = {&first, &second};
    std::size_t failed = 0;
    if (!platform::SafeOutput::commit_together(both, 2, failed)) throw platform::Failure("Error writing output files\n");
}

// Refuses names that would make "wb" destroy data: an output that is the
// input (truncated before it is read) or both outputs the same file.
const char* overlap_message(const char* input, const char* first_output, const char* second_output) {
    if (platform::same_file(first_output, input) || platform::same_file(second_output, input))
        return "Output file is the input file\n";
    if (platform::same_file(first_output, second_output)) return "Both output files are the same file\n";
    return nullptr;
}

// The cut; a Failure, once the files are closed and the outputs left as
// they were, when it ends early.
CutOutcome cut_or_fail(const OggFunctionTable& lib, const char* input, const char* first_output,
                       const char* second_output, long cut_point, PastTheEnd past_the_end, const CutWatch* watch) {
    // The cut calls its entries without looking at them, so a module that
    // lacked one is caught here, before any file is touched.
    if (!has_cutter_entries(lib)) throw platform::Failure("Ogg and Vorbis libraries not bound\n");
    const StreamBuffers buffers;
    platform::OwnedFile in = open_buffered(input, "rb", buffers.input);
    if (in == nullptr) throw platform::Failure("Error opening input file\n");
    // Checked once the input is known to exist, before any "wb" open.
    if (const char* message = overlap_message(input, first_output, second_output)) throw platform::Failure(message);
    // The interface's cut point is 32 bits wide; -1 stays -1.
    OwnedCutState state = create_cut_state(lib, in.get(), nullptr, nullptr, static_cast<std::int32_t>(cut_point));
    state->watch = watch;
    if (watch != nullptr) state->input_bytes = std::max<std::int64_t>(platform::regular_file_size(input), 0);
    // Outputs are opened only for an input whose headers were read, so
    // that a file that is no Ogg Vorbis leaves files of those names alone.
    int result = read_cut_headers(state.get());
    platform::SafeOutput first, second;
    if (result == 0) {
        state->stream_end = read_stream_end(state.get());
        if (!open_output(first, first_output, buffers.first)) throw platform::Failure("Error opening first output file\n");
        if (!open_output(second, second_output, buffers.second))
            throw platform::Failure("Error opening second output file\n");
        state->first_output = first.file();
        state->second_output = second.file();
        result = write_cut(state.get());
    }
    // Both halves, or with a cut point at or past the end the whole stream
    // and the empty second half (unless the caller would rather keep the
    // files as they were), take their names only once both are written; on
    // every other failure neither does.
    CutOutcome outcome = result == 0                    ? CutOutcome::cut
                         : state->whole_stream_in_first ? CutOutcome::whole_stream_in_first
                                                        : CutOutcome::failed;
    // Whatever the stages made of a read stopped half way, it is no cut.
    if (state->stopped) outcome = CutOutcome::cancelled;
    state.reset();
    in.reset();
    const bool kept = outcome == CutOutcome::cut ||
                      (outcome == CutOutcome::whole_stream_in_first && past_the_end == PastTheEnd::keep_both);
    if (outcome == CutOutcome::whole_stream_in_first && !kept) outcome = CutOutcome::nothing_past_the_end;
    if (kept) put_in_place(first, second);
    return outcome;
}

}  // namespace

CutOutcome cut_file_outcome(const OggFunctionTable& lib, const char* input, const char* first_output,
                            const char* second_output, long cut_point, PastTheEnd past_the_end,
                            const CutWatch* watch) {
    try {
        return cut_or_fail(lib, input, first_output, second_output, cut_point, past_the_end, watch);
    } catch (const platform::Failure& failure) {
        report(failure.what());
        return CutOutcome::failed;
    }
}

int cut_file(const OggFunctionTable& lib, const char* input, const char* first_output, const char* second_output,
             long cut_point) {
    return cut_file_outcome(lib, input, first_output, second_output, cut_point) == CutOutcome::cut ? 0 : 1;
}

}  // namespace ogg

int cut_ogg_file(char* input, char* first_output, char* second_output, long cut_point) {
    return platform::guard_export(
        1, [&] { return ogg::cut_file(ogg::ogg_function_table(), input, first_output, second_output, cut_point); },
        "Out of memory");
}
