/*
 * Turns the idx1 chunk into index entries for one stream. The offset base is settled first, by
 * probing the file at the first entry that names a stream; a second pass then filters the entries
 * and hands absolute data positions to the sink. Both passes share one block reader, which ends
 * early when a visitor returns false or a read fails.
 */
#include "formats/riff/idx1_index.h"

#include <vector>

#include "platform/byte_order.h"
#include "formats/riff/chunk.h"

namespace formats::riff {

namespace {

constexpr std::size_t kEntryBytes = 16;
constexpr std::size_t kEntriesPerRead = 4096;

struct Idx1Entry {
    std::uint32_t ckid;
    std::uint32_t flags;
    std::uint32_t offset;  // of the chunk's header, from the base
    std::uint32_t size;
};

Idx1Entry decode(const std::uint8_t* e) {
    return Idx1Entry{read_le32(e), read_le32(e + 4), read_le32(e + 8), read_le32(e + 12)};
}

bool chunk_id_at(RiffFile& file, std::int64_t offset, std::uint32_t id) {
    std::uint8_t bytes[4];
    return file.read_at(offset, bytes, sizeof bytes) && read_le32(bytes) == id;
}

// Visits the entries of idx1 in blocks; `visit` returns false to stop.
template <typename Visit>
void for_each_entry(RiffFile& file, const AviHeaders& headers, Visit visit) {
    if (headers.idx1_data < 0) return;
    std::vector<std::uint8_t> block;
    // A tail shorter than one entry is ignored: 40 bytes give two entries and leave 8 unread.
    for (std::int64_t at = headers.idx1_data; headers.idx1_end - at >= static_cast<std::int64_t>(kEntryBytes);) {
        const std::int64_t whole = (headers.idx1_end - at) / static_cast<std::int64_t>(kEntryBytes);
        const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(whole, kEntriesPerRead));
        block.resize(count * kEntryBytes);
        if (!file.read_at(at, block.data(), block.size())) return;
        for (std::size_t i = 0; i < count; ++i) {
            if (!visit(decode(&block[i * kEntryBytes]))) return;
        }
        at += static_cast<std::int64_t>(block.size());
    }
}

}  // namespace

std::int64_t idx1_offset_base(RiffFile& file, const AviHeaders& headers) {
    if (headers.idx1_data < 0) return -1;
    // The 8 bytes are the list's id and size, so the base lands on its type.
    const std::int64_t movi_base = headers.movi.empty() ? 0 : headers.movi.front().offset + 8;
    std::int64_t base = movi_base;
    for_each_entry(file, headers, [&](const Idx1Entry& e) {
        if (stream_of_chunk(e.ckid) < 0) return true;
        // Base 0 needs the first probe to fail and the second to match, so a file where both match
        // keeps the movi base.
        if (!chunk_id_at(file, movi_base + e.offset, e.ckid) && chunk_id_at(file, e.offset, e.ckid)) base = 0;
        return false;
    });
    return base;
}

std::size_t read_idx1_index(RiffFile& file, const AviHeaders& headers, std::size_t stream,
                            const IndexSink& sink) {
    const std::int64_t base = idx1_offset_base(file, headers);
    std::size_t given = 0;
    for_each_entry(file, headers, [&](const Idx1Entry& e) {
        if ((e.flags & kAviIndexList) != 0 || stream_of_chunk(e.ckid) != static_cast<int>(stream) ||
            chunk_kind(e.ckid) == chunk_kind("pc")) {
            return true;
        }
        // Entry offsets name the chunk header, hence the 8: base 2000 and offset 4 put the data at
        // 2012.
        const std::int64_t data = base + e.offset + 8;
        // Ends the pass rather than skipping the entry, so later entries are dropped even if they
        // would fit.
        if (data + e.size > file.length()) return false;
        ++given;
        return sink(IndexEntry{data, e.size, (e.flags & kAviIndexKeyFrame) != 0});
    });
    return given;
}

}  // namespace formats::riff
