/*
 * Moves a cut's data between its files and libogg, reading in fixed steps and writing each page as
 * header, then body. After a read error or a refusal by the watch, later steps return 0 as at a
 * real end, so input_failed is what tells them apart.
 */
#include "ogg/cut_io.h"

#include <string>

namespace ogg {

long read_step(CutState* state) {
    const OggFunctionTable& lib = *state->lib;
    char* buffer = lib.ogg_sync_buffer(state->sync.get(), kReadStepBytes);
    // A stream that failed once is not read again, so that the failure is
    // reported once and every stage then sees the end of the input.
    std::size_t count = 0;
    if (!state->stopped && !std::ferror(state->input)) {
        count = std::fread(buffer, 1, static_cast<std::size_t>(kReadStepBytes), state->input);
        // A short count alone is just the end: 5000 bytes arrive as 4096, 904, then 0.
        if (count < static_cast<std::size_t>(kReadStepBytes) && std::ferror(state->input))
            report("Error reading input file\n");
    }
    lib.ogg_sync_wrote(state->sync.get(), static_cast<long>(count));
    state->read_bytes += static_cast<std::int64_t>(count);
    // Asked after the bytes are handed over, so a refusal still returns this step's count and
    // takes effect from the next.
    if (state->watch != nullptr && !state->stopped &&
        !state->watch->step(state->watch->user, state->read_bytes, state->input_bytes))
        state->stopped = true;
    return static_cast<long>(count);
}

bool input_failed(const CutState* state) { return state->stopped || std::ferror(state->input); }

bool write_page(const ogg_page& page, std::FILE* file) {
    if (std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), file) !=
        static_cast<std::size_t>(page.header_len))
        return false;
    // Success means stdio took the bytes; a buffered write can still fail at the flush or close.
    return std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), file) ==
           static_cast<std::size_t>(page.body_len);
}

int write_pages(const OggFunctionTable& lib, ogg_stream_state* stream, std::FILE* file, int flush) {
    ogg_page page;
    // The page points into the stream's own buffers, so it is written before the next one is
    // requested.
    while ((flush ? lib.ogg_stream_flush(stream, &page) : lib.ogg_stream_pageout(stream, &page)) != 0)
        if (!write_page(page, file)) return -1;
    return 0;
}

void report(const char* message, platform::MessageLevel level) {
    std::string text(message);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    platform::say(level, text);
}

}  // namespace ogg
