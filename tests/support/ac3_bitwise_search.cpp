/*
 * Finds AC-3 syncframes at any bit offset by sliding a 16-bit window along the file one bit at a
 * time. Each call of next() resumes just after the last sync word it returned and gives a bit
 * position, or -1 when the search ends. Candidates are checked through a second handle, so looking
 * ahead does not move the stream being read.
 */
#include "support/ac3_bitwise_search.h"

#include <stdexcept>

#include "ac3/sync_search.h"
#include "platform/large_file.h"

namespace testing_support {

namespace {

// Words per syncframe for fscod 0..2: the rows of A/52's table by bit rate,
// derived from the 1536 samples a frame holds.
unsigned frame_words(unsigned fscod, unsigned frmsizecod) {
    static const unsigned kbps[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160,
                                      192, 224, 256, 320, 384, 448, 512, 576, 640};
    const unsigned rate = kbps[frmsizecod / 2];
    if (fscod == 0) return rate * 2;
    if (fscod == 2) return rate * 3;
    // The size is not whole at 44.1 kHz, so odd codes take one word more: 32 kbit/s gives 69 for
    // code 0, 70 for code 1.
    return rate * 96000 / 44100 + (frmsizecod & 1);
}

}  // namespace

BitwiseSyncSearch::BitwiseSyncSearch(const std::string& path, PositionQueries queries)
    : queries_(queries), stream_(std::fopen(path.c_str(), "rb")), look_(std::fopen(path.c_str(), "rb")) {
    if (stream_ == nullptr || look_ == nullptr) throw std::runtime_error("cannot open " + path);
    // Only whole 32-bit words count: 10 bytes give 64 bits, and bits() yields zeros beyond them.
    whole_bits_ = platform::length_by_seeking(look_) / 4 * 32;
    reader_ = new ac3::BitReader(stream_);
}

BitwiseSyncSearch::~BitwiseSyncSearch() {
    delete reader_;
    std::fclose(stream_);
    std::fclose(look_);
}

unsigned BitwiseSyncSearch::bits(std::int64_t at, int width) {
    unsigned value = 0;
    for (std::int64_t i = at; i < at + width; ++i) {
        int bit = 0;
        if (i < whole_bits_) {
            platform::seek64(look_, i / 8, SEEK_SET);
            bit = (std::fgetc(look_) >> (7 - i % 8)) & 1;
        }
        value = value << 1 | static_cast<unsigned>(bit);
    }
    return value;
}

bool BitwiseSyncSearch::opens_syncframe(std::int64_t at) {
    const unsigned fscod = bits(at + 32, 2), frmsizecod = bits(at + 34, 6);
    // A code of 38 or more would index past the 19 rates.
    if (fscod == 3 || frmsizecod >= 38) return false;
    const std::int64_t next = at + 16 * static_cast<std::int64_t>(frame_words(fscod, frmsizecod));
    // With no room left for another sync word, the header alone decides.
    return next + 16 > whole_bits_ || bits(next, 16) == 0x0B77;
}

std::int64_t BitwiseSyncSearch::next() {
    ac3::BitReader& r = *reader_;
    if (r.at_end()) return -1;
    std::uint32_t window = r.ReadBits(16);
    consumed_ += 16;
    int steps = 0;
    while ((window & 0xFFFF) != 0x0B77 || !opens_syncframe(consumed_ - 16)) {
        window = window << 1 | r.ReadBits(1);
        ++consumed_;
        ++steps;
        if (steps > ac3::kSearchLimitBytes * 8) return -1;
        // The first 32 shifts skip the end and position checks.
        if (steps > 32) {
            if (r.at_end()) return -1;
            const bool ask = queries_ == PositionQueries::every_step || steps == 33;
            if (ask && platform::tell64(stream_) < 0) return -1;
        }
    }
    r.set_bits_read(16);
    return consumed_ - 16;
}

}  // namespace testing_support
