#include "avi/riff/odml_index.h"

#include <algorithm>
#include <vector>

#include "avi/riff/byte_order.h"
#include "avi/riff/chunk.h"

namespace avi::riff {

namespace {

constexpr std::uint8_t AVI_INDEX_OF_CHUNKS = 0x01;
constexpr std::size_t index_header_bytes = 24;
constexpr std::size_t entries_per_read = 8192;

// Reads the standard index in the chunk at `offset` (an ix## chunk, or an
// indx holding one). False when reading should stop: the chunk is not
// there, or an entry lies past the end of the file, or the sink said so.
bool read_standard_index(RiffFile& file, std::int64_t offset, const IndexSink& sink, std::size_t& given,
                         std::int64_t& end) {
    Chunk chunk;
    if (!read_chunk(file, offset, file.length(), chunk)) return false;
    end = chunk.end;
    std::uint8_t header[index_header_bytes];
    if (chunk.size() < static_cast<std::int64_t>(index_header_bytes) ||
        !file.read_at(chunk.data, header, sizeof header) || header[3] != AVI_INDEX_OF_CHUNKS) {
        return false;
    }
    // Two longs per entry; field indexes (AVI_INDEX_2FIELD) add a third.
    const std::size_t stride = std::max<std::size_t>(read_le16(header) * 4u, 8);
    const std::uint64_t room = static_cast<std::uint64_t>(chunk.size()) - index_header_bytes;
    const std::uint64_t count = std::min<std::uint64_t>(read_le32(header + 4), room / stride);
    const std::uint64_t base = read_le64(header + 12);
    std::vector<std::uint8_t> block;
    for (std::uint64_t done = 0; done < count;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, entries_per_read));
        block.resize(n * stride);
        if (!file.read_at(chunk.data + static_cast<std::int64_t>(index_header_bytes + done * stride),
                          block.data(), block.size())) {
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* e = &block[i * stride];
            const std::uint32_t stored_size = read_le32(e + 4);
            const std::uint64_t data = base + read_le32(e);
            const std::uint32_t size = stored_size & ~AVISTDINDEX_DELTAFRAME;
            if (data > static_cast<std::uint64_t>(file.length()) ||
                size > static_cast<std::uint64_t>(file.length()) - data) {
                return false;
            }
            ++given;
            if (!sink(IndexEntry{static_cast<std::int64_t>(data), size, (stored_size & AVISTDINDEX_DELTAFRAME) == 0})) {
                return false;
            }
        }
        done += n;
    }
    return true;
}

}  // namespace

std::size_t read_odml_index(RiffFile& file, const StreamInfo& stream, const IndexSink& sink) {
    std::size_t given = 0;
    std::int64_t end = 0;
    if (stream.standard_index_at >= 0) {
        read_standard_index(file, stream.standard_index_at, sink, given, end);
        return given;
    }
    // Writers put each ix## chunk in the movi list it indexes, so they come
    // in file order; insisting on it keeps a super index whose entries all
    // name one chunk from multiplying the frames.
    for (const SuperIndexEntry& entry : stream.super_index) {
        if (entry.qwOffset > static_cast<std::uint64_t>(file.length()) ||
            static_cast<std::int64_t>(entry.qwOffset) < end) {
            break;
        }
        if (!read_standard_index(file, static_cast<std::int64_t>(entry.qwOffset), sink, given, end)) break;
    }
    return given;
}

}  // namespace avi::riff
