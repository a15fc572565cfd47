#include "ac3/sync_search.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "formats/ac3/ac3_tables.h"
#include "platform/large_file.h"

namespace ac3 {

namespace {

// Wherever the 16-bit sync word lies, one byte of the input is wholly inside
// it: for a pattern starting at bit o (0 to 7) of a byte, the next byte holds
// (0x0B77 >> o) & 0xFF. This table maps a byte to the offsets o it can stand
// for, so the search looks at bytes, not bits.
constexpr std::array<std::uint8_t, 256> make_middle_byte_table() {
    std::array<std::uint8_t, 256> table{};
    for (int o = 0; o < 8; ++o) table[(kSyncWord >> o) & 0xFF] |= static_cast<std::uint8_t>(1u << o);
    return table;
}
constexpr std::array<std::uint8_t, 256> kMiddleByte = make_middle_byte_table();

// The longest syncframe (1920 words) plus the next sync word, in bytes and
// one more for a field that does not start on a byte.
constexpr std::size_t kFrameReach = 1920 * 2 + 2 + 1;
constexpr std::size_t kWindow = BitReader::kLookaheadLimit;

// `width` (at most 16) bits at bit `at` of the view; bits past its end read
// as zero, as they do from the reader.
std::uint32_t bits_at(const BitReader::Lookahead& view, std::size_t at, int width) {
    const std::size_t byte = at / 8;
    std::uint32_t three = 0;
    for (std::size_t i = 0; i < 3; ++i) three = three << 8 | (byte + i < view.size ? view.bytes[byte + i] : 0u);
    return (three >> (24 - static_cast<int>(at % 8) - width)) & ((1u << width) - 1);
}

// Whether the pattern at bit `at` of the view opens a syncframe.
bool opens_syncframe(const BitReader::Lookahead& view, std::size_t at) {
    const unsigned fscod = bits_at(view, at + 32, 2);
    const unsigned frmsizecod = bits_at(view, at + 34, 6);
    if (fscod == kReservedFscod || frmsizecod >= kFrameSizeCodeCount) return false;
    const std::size_t next = at + std::size_t{16} * kFrameSizeCodes[frmsizecod].words[fscod];
    if (view.reaches_end && next + 16 > view.size * 8) return true;
    return bits_at(view, next, 16) == kSyncWord;
}

// Bit (from the view's start) of the first syncframe whose middle byte lies
// in [1, end), not before `from`; -1 when there is none.
std::int64_t scan(const BitReader::Lookahead& view, std::size_t end, std::size_t from) {
    const std::uint8_t* bytes = view.bytes;
    std::size_t j = 1;
    while (j < end) {
        // Eight bytes at a time while none of them can be inside a pattern.
        if (j + 8 <= end &&
            (kMiddleByte[bytes[j]] | kMiddleByte[bytes[j + 1]] | kMiddleByte[bytes[j + 2]] |
             kMiddleByte[bytes[j + 3]] | kMiddleByte[bytes[j + 4]] | kMiddleByte[bytes[j + 5]] |
             kMiddleByte[bytes[j + 6]] | kMiddleByte[bytes[j + 7]]) == 0) {
            j += 8;
            continue;
        }
        for (unsigned offsets = kMiddleByte[bytes[j]], o = 0; offsets != 0; offsets >>= 1, ++o) {
            if ((offsets & 1) == 0) continue;
            const std::size_t at = (j - 1) * 8 + o;
            if (at >= from && bits_at(view, at, 16) == kSyncWord && opens_syncframe(view, at))
                return static_cast<std::int64_t>(at);
        }
        ++j;
    }
    return -1;
}

}  // namespace

bool find_sync_word(BitReader& reader) {
    if (reader.at_end()) return false;
    const std::int64_t start = reader.position();
    std::int64_t found = -1;
    while (found < 0) {
        const BitReader::Lookahead view = reader.lookahead(kWindow);
        const std::int64_t view_start = reader.position() - view.first_bit;
        // Without the end in view, a pattern is judged only with its whole
        // frame and the next sync word in view.
        const std::size_t end = view.reaches_end ? view.size : view.size - kFrameReach;
        const std::int64_t at = scan(view, end, static_cast<std::size_t>(view.first_bit));
        if (at >= 0) {
            found = view_start + at;
        } else {
            if (view.reaches_end) return false;
            reader.skip_bits(view_start + static_cast<std::int64_t>(end - 1) * 8 - reader.position());
            if (reader.position() - start > kSearchLimitBytes * 8) return false;
        }
    }
    if (found - start > kSearchLimitBytes * 8) return false;
    reader.skip_bits(found + 16 - reader.position());
    // The bit-at-a-time search tests the input after each of its steps past
    // the 32nd: it stops at the end before looking at the window the last bit
    // completed, and asks the stream for its position.
    if (found - start > 32 && (reader.at_end() || platform::tell64(reader.stream()) < 0)) return false;
    reader.set_bits_read(16);
    return true;
}

bool syncframe_ends_within_input(BitReader& reader) {
    const BitReader::Lookahead view = reader.lookahead(kFrameReach);
    if (!view.reaches_end) return true;
    const std::size_t header = static_cast<std::size_t>(view.first_bit) + 16;  // past crc1
    const unsigned fscod = bits_at(view, header, 2), frmsizecod = bits_at(view, header + 2, 6);
    if (fscod == kReservedFscod || frmsizecod >= kFrameSizeCodeCount) return false;
    // From the reader's position, which is past the frame's sync word.
    const std::size_t frame_end =
        static_cast<std::size_t>(view.first_bit) + std::size_t{16} * kFrameSizeCodes[frmsizecod].words[fscod] - 16;
    return frame_end <= view.size * 8 + 24;
}

}  // namespace ac3
