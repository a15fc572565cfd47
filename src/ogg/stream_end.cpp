#include "ogg/stream_end.h"

#include "ogg/cut_io.h"
#include "platform/large_file.h"

namespace ogg {
namespace {

// Several of the largest pages (65307 bytes): the last page of an audio
// stream lies within it even beside a video stream's pages.
constexpr std::int64_t kTailBytes = 1 << 18;

}  // namespace

std::int64_t read_stream_end(CutState* state) {
    const OggFunctionTable& lib = *state->lib;
    std::FILE* input = state->input;
    const std::int64_t resume = platform::tell64(input);
    if (resume < 0) return -1;
    const std::int64_t length = platform::length_by_seeking(input);
    std::int64_t end = -1;
    if (length >= 0 && platform::seek64(input, length > kTailBytes ? length - kTailBytes : 0, SEEK_SET) == 0) {
        ogg_sync_state sync;
        lib.ogg_sync_init(&sync);
        for (;;) {
            char* buffer = lib.ogg_sync_buffer(&sync, kReadStepBytes);
            const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(kReadStepBytes), input);
            lib.ogg_sync_wrote(&sync, static_cast<long>(got));
            ogg_page page;
            int result;
            // Bytes before the first whole page are skipped (-1).
            while ((result = lib.ogg_sync_pageout(&sync, &page)) != 0) {
                if (result < 0 || static_cast<std::uint32_t>(lib.ogg_page_serialno(&page)) != state->serial) continue;
                const std::int64_t granule = lib.ogg_page_granulepos(&page);
                if (granule != -1) end = granule;
            }
            if (got == 0) break;
        }
        lib.ogg_sync_clear(&sync);
    }
    std::clearerr(input);
    return platform::seek64(input, resume, SEEK_SET) == 0 ? end : -1;
}

}  // namespace ogg
