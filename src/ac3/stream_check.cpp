#include "ac3/stream_check.h"

#include <cstdio>
#include <vector>

#include "ac3/ac3_info.h"
#include "ac3/bit_reader.h"
#include "ac3/sync_search.h"
#include "formats/ac3/ac3_tables.h"
#include "platform/large_file.h"
#include "platform/memory_stream.h"
#include "platform/owned_file.h"

namespace ac3 {
namespace {

// How far into a file an E-AC-3 stream's first syncframe is looked for.
constexpr std::size_t kEnhancedSearchBytes = 64 * 1024;
// Sync word, strmtyp/substreamid/frmsiz, fscod/numblkscod/acmod/lfeon, bsid.
constexpr std::size_t kEnhancedHeaderBytes = 6;

// An E-AC-3 syncframe header (A/52 Annex E) at `at`: the sync word, a
// strmtyp that is not the reserved 3, an fscod/fscod2 pair that names a
// rate, and a bsid of 11 to 16, which E-AC-3 keeps where AC-3 has it.
bool enhanced_header_at(const std::uint8_t* bytes, std::size_t count, std::size_t at) {
    if (at + kEnhancedHeaderBytes > count) return false;
    if ((bytes[at] << 8 | bytes[at + 1]) != kSyncWord) return false;
    const unsigned strmtyp = bytes[at + 2] >> 6, fscod = bytes[at + 4] >> 6, fscod2 = (bytes[at + 4] >> 4) & 3;
    if (strmtyp == 3 || (fscod == 3 && fscod2 == 3)) return false;
    const unsigned bsid = bytes[at + 5] >> 3;
    return bsid > 10 && bsid <= 16;
}

std::size_t enhanced_frame_bytes(const std::uint8_t* bytes, std::size_t at) {
    return 2 * ((static_cast<std::size_t>(bytes[at + 2] & 0x07) << 8 | bytes[at + 3]) + 1);
}

// Whether `bytes`, the start of a file of `file_size` bytes, hold at a byte
// offset an E-AC-3 syncframe whose frame size, (frmsiz + 1) 16-bit words,
// leads to the next one, or that is the whole file. A header alone at the
// end of other data is a pattern in it, not a stream.
bool opens_enhanced_ac3(const std::uint8_t* bytes, std::size_t count, std::uint64_t file_size) {
    for (std::size_t at = 0; at + kEnhancedHeaderBytes <= count; ++at) {
        if (!enhanced_header_at(bytes, count, at)) continue;
        const std::size_t next = at + enhanced_frame_bytes(bytes, at);
        if ((at == 0 && next == file_size) || enhanced_header_at(bytes, count, next)) return true;
    }
    return false;
}

}  // namespace

StreamCheck check_stream(const char* name) {
    const platform::OwnedFile owned = platform::open_file(name, "rb");
    if (!owned) return {StreamKind::unopened};
    std::FILE* const file = owned.get();
    std::vector<std::uint8_t> head(kEnhancedSearchBytes);
    const std::size_t got = std::fread(head.data(), 1, head.size(), file);
    const std::int64_t length = platform::length_by_seeking(file);
    StreamCheck check;
    if (opens_enhanced_ac3(head.data(), got, static_cast<std::uint64_t>(length))) {
        check.kind = StreamKind::enhanced_ac3;
    } else if (platform::seek64(file, 0, SEEK_SET) == 0 && probe_info(file, &check.info) == 1) {
        check.kind = StreamKind::ac3;
    }
    return check;
}

// The longest syncframe and the sync word after it, which the search looks
// at before it takes a pattern for a syncframe's (CONVKIT_AC3_FRAME_REACH).
constexpr std::size_t kFrameAndSyncReach = 1920 * 2 + 2 + 1;
static_assert(kSearchLimitBytes == std::int64_t{4} << 20, "convkit_api.h states the bound as CONVKIT_AC3_SEARCH_BYTES");

bool head_holds_stream(const std::uint8_t* head, std::size_t size) {
    const platform::OwnedFile memory = platform::open_memory_stream(head, size);
    if (memory == nullptr) return true;  // the probe decides, on the whole stream
    BitReader reader(memory.get());
    return find_sync_word(reader) && static_cast<std::uint64_t>(reader.position() / 8) + kFrameAndSyncReach <= size;
}

}  // namespace ac3
