#include "ac3/bit_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"

namespace ac3 {

namespace {

using platform::read_be32;

// Shifts by 0 to 32 places; 32 leaves nothing.
std::uint32_t shift_left(std::uint32_t word, int places) { return places >= 32 ? 0 : word << places; }
std::uint32_t top_bits(std::uint32_t word, int count) { return count <= 0 ? 0 : word >> (32 - count); }

}  // namespace

BitReader::BitReader(std::FILE* stream) : stream_(stream) { Refill(); }

void BitReader::fill_buffer(std::size_t keep_from) {
    if (keep_from > 0) {
        std::memmove(buffer_, buffer_ + keep_from, end_ - keep_from);
        origin_ += static_cast<std::int64_t>(keep_from);
        next_ -= keep_from;
        end_ -= keep_from;
    }
    if (drained_ || stream_ == nullptr || end_ == kBufferSize) return;
    const std::size_t wanted = kBufferSize - end_;
    const std::size_t got = std::fread(buffer_ + end_, 1, wanted, stream_);
    end_ += got;
    // A short read is the end of the file or an error; both end the input.
    if (got < wanted) drained_ = true;
}

void BitReader::Refill() {
    if (stream_ != nullptr && end_ - next_ < 4) fill_buffer(next_);
    if (stream_ != nullptr && end_ - next_ >= 4) {
        word_ = read_be32(buffer_ + next_);
        next_ += 4;
        bits_left_ = 32;
        return;
    }
    word_ = 0;
    bits_left_ = 0;
    at_end_ = true;
    stream_ = nullptr;  // dropped, not closed: the owner closes it
}

void BitReader::add_bits_read(std::int64_t count) {
    bits_read_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits_read_) + static_cast<std::uint32_t>(count));
}

std::uint32_t BitReader::ReadBits(int n) {
    if (n <= 0) return 0;
    add_bits_read(n);
    if (at_end_) return 0;
    const int take = std::min(n, static_cast<int>(bits_left_));
    std::uint32_t result = top_bits(word_, take);
    word_ = shift_left(word_, take);
    bits_left_ -= take;
    // A used-up word is replaced at once, so at_end turns on with the last bit.
    if (bits_left_ == 0) Refill();
    if (take < n) {
        const int rest = n - take;  // 1 to 31: take was at least 1
        result = result << rest | top_bits(word_, rest);
        word_ = shift_left(word_, rest);
        bits_left_ = std::max(0, static_cast<int>(bits_left_) - rest);
    }
    return result;
}

void BitReader::skip_bits(std::int64_t count) {
    if (count <= 0) return;
    add_bits_read(count);
    while (count > 0 && !at_end_) {
        if (count < bits_left_) {
            word_ <<= count;
            bits_left_ -= static_cast<std::int32_t>(count);
            return;
        }
        count -= bits_left_;
        // Whole words wholly inside the skip are passed over in the buffer;
        // the last one is taken by Refill so that at_end comes as in ReadBits.
        const std::int64_t whole = std::min<std::int64_t>(count / 32, static_cast<std::int64_t>((end_ - next_) / 4));
        next_ += static_cast<std::size_t>(whole) * 4;
        count -= whole * 32;
        bits_left_ = 0;
        Refill();
    }
}

BitReader::Lookahead BitReader::lookahead(std::size_t wanted) {
    if (at_end_) return {buffer_ + next_, 0, 0, true};
    const std::size_t word_start = next_ - 4;
    const int used = 32 - bits_left_;
    if (!drained_ && (end_ & ~std::size_t{3}) - (word_start + used / 8) < wanted) fill_buffer(word_start);
    const std::size_t start = next_ - 4 + static_cast<std::size_t>(used / 8);
    const std::size_t whole_end = end_ & ~std::size_t{3};  // origin_ is word-aligned
    return {buffer_ + start, whole_end - start, used % 8, drained_};
}

}  // namespace ac3
