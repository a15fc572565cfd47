#include "formats/riff/odml_index.h"

#include <algorithm>
#include <vector>

#include "platform/byte_order.h"
#include "formats/riff/chunk.h"

namespace formats::riff {

namespace {

constexpr std::size_t kEntriesPerRead = 8192;

// Reads the standard index in the chunk at `offset` (an ix## chunk, or an
// indx holding one). False when reading should stop: the chunk is not
// there, or an entry lies past the end of the file, or the sink said so.
bool read_standard_index(RiffFile& file, std::int64_t offset, const IndexSink& sink, std::size_t& given,
                         std::int64_t& end) {
    Chunk chunk;
    if (!read_chunk(file, offset, file.length(), chunk)) return false;
    end = chunk.end;
    IndexChunkHeader header;
    if (!read_index_chunk_header(file, chunk, header) || header.type != kIndexOfChunks) return false;
    const std::size_t stride = header.stride;
    const std::uint64_t count = header.entries;
    const std::uint64_t base = header.base_offset;
    std::vector<std::uint8_t> block;
    for (std::uint64_t done = 0; done < count;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, kEntriesPerRead));
        block.resize(n * stride);
        if (!file.read_at(header.first_entry + static_cast<std::int64_t>(done * stride), block.data(),
                          block.size())) {
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* e = &block[i * stride];
            const std::uint32_t stored_size = read_le32(e + 4);
            const std::uint64_t data = base + read_le32(e);
            const std::uint32_t size = stored_size & ~kStdIndexDeltaFrame;
            if (data > static_cast<std::uint64_t>(file.length()) ||
                size > static_cast<std::uint64_t>(file.length()) - data) {
                return false;
            }
            ++given;
            if (!sink(IndexEntry{static_cast<std::int64_t>(data), size, (stored_size & kStdIndexDeltaFrame) == 0})) {
                return false;
            }
        }
        done += n;
    }
    return true;
}

}  // namespace

bool read_index_chunk_header(RiffFile& file, const Chunk& chunk, IndexChunkHeader& header) {
    constexpr std::size_t kHeaderBytes = 24;
    std::uint8_t bytes[kHeaderBytes];
    if (chunk.size() < static_cast<std::int64_t>(kHeaderBytes) || !file.read_at(chunk.data, bytes, sizeof bytes)) {
        return false;
    }
    header.type = bytes[3];
    // A super index entry is four longs; a standard index entry two, and a
    // field index (AVI_INDEX_2FIELD) entry three.
    const std::size_t least = header.type == kIndexOfIndexes ? 16 : 8;
    header.stride = std::max<std::size_t>(read_le16(bytes) * 4u, least);
    const std::uint64_t room = static_cast<std::uint64_t>(chunk.size()) - kHeaderBytes;
    header.entries = std::min<std::uint64_t>(read_le32(bytes + 4), room / header.stride);
    header.base_offset = read_le64(bytes + 12);
    header.first_entry = chunk.data + static_cast<std::int64_t>(kHeaderBytes);
    return true;
}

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

}  // namespace formats::riff
