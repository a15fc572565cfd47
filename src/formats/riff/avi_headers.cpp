/*
 * Walks an AVI file's chunk tree from the top and gathers its header facts into one AviHeaders.
 * read_avi_headers steps from one RIFF chunk to the next, and inside each a ChunkWalker picks out
 * the hdrl, movi and idx1 children. The leading RIFF's hdrl goes to parse_hdrl, which hands each
 * strl to parse_strl, and that in turn passes indx chunks to parse_indx. Fields are copied out of
 * small bounded buffers from read_data, so a size claimed by the file does not decide how much
 * memory is taken.
 */
#include "formats/riff/avi_headers.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "formats/riff/chunk.h"
#include "formats/riff/odml_index.h"

namespace formats::riff {

namespace {

// ffmpeg starts a new RIFF "AVIX" chunk every GiB, so this allows files far
// past any real one while bounding what a file of tiny RIFF chunks can make
// us keep.
constexpr std::size_t kMaxRiffChunks = 65536;
constexpr std::size_t kMaxNameBytes = 256;

// The first `limit` bytes of a chunk's data, zero-filled up to `at_least`
// so that short headers of old writers read as zero fields.
std::vector<std::uint8_t> read_data(RiffFile& file, const Chunk& chunk, std::size_t limit,
                                    std::size_t at_least = 0) {
    // The smaller value is taken before the allocation, so a chunk claiming gigabytes costs at
    // most `limit` bytes. A failed read drops the whole buffer, and the caller then sees zeros up
    // to `at_least`, or an empty vector.
    const std::size_t stored = static_cast<std::size_t>(std::min<std::int64_t>(chunk.size(), limit));
    std::vector<std::uint8_t> bytes(stored);
    if (!file.read_at(chunk.data, bytes.data(), bytes.size())) bytes.clear();
    if (bytes.size() < at_least) bytes.resize(at_least, 0);
    return bytes;
}

// Needs at least 40 bytes in `b`: the last field starts at 36 and takes four. The caller's
// `at_least` guarantees this, and must grow with any field added here.
void parse_avih(const std::vector<std::uint8_t>& b, MainHeader& h) {
    h.dwMicroSecPerFrame = read_le32(&b[0]);
    h.dwMaxBytesPerSec = read_le32(&b[4]);
    h.dwPaddingGranularity = read_le32(&b[8]);
    h.dwFlags = read_le32(&b[12]);
    h.dwTotalFrames = read_le32(&b[16]);
    h.dwInitialFrames = read_le32(&b[20]);
    h.dwStreams = read_le32(&b[24]);
    h.dwSuggestedBufferSize = read_le32(&b[28]);
    h.dwWidth = read_le32(&b[32]);
    h.dwHeight = read_le32(&b[36]);
}

// Needs at least 48 bytes in `b`, which ends with dwSampleSize at 44.
void parse_strh(const std::vector<std::uint8_t>& b, StreamHeader& h) {
    h.fccType = read_le32(&b[0]);
    h.fccHandler = read_le32(&b[4]);
    h.dwFlags = read_le32(&b[8]);
    h.wPriority = read_le16(&b[12]);
    h.wLanguage = read_le16(&b[14]);
    h.dwInitialFrames = read_le32(&b[16]);
    h.dwScale = read_le32(&b[20]);
    h.dwRate = read_le32(&b[24]);
    h.dwStart = read_le32(&b[28]);
    h.dwLength = read_le32(&b[32]);
    h.dwSuggestedBufferSize = read_le32(&b[36]);
    h.dwQuality = read_le32(&b[40]);
    h.dwSampleSize = read_le32(&b[44]);
}

// indx: AVISUPERINDEX normally. ffmpeg writes a JUNK chunk in its place for
// files that stay within one RIFF, so the absence of indx is ordinary.
void parse_indx(RiffFile& file, const Chunk& chunk, StreamInfo& stream) {
    IndexChunkHeader header;
    if (!read_index_chunk_header(file, chunk, header)) return;
    if (header.type == kIndexOfChunks) {
        stream.standard_index_at = chunk.offset;
        return;
    }
    if (header.type != kIndexOfIndexes) return;
    // Read a block at a time: the chunk's size may be a lie (or a hole of a
    // sparse file), and only the entries really there may cost memory.
    constexpr std::uint64_t kEntriesPerRead = 4096;
    const std::size_t stride = header.stride;
    std::vector<std::uint8_t> block;
    for (std::uint64_t done = 0; done < header.entries;) {
        // 10000 entries are read as blocks of 4096, 4096 and 1808.
        const std::size_t n = static_cast<std::size_t>(std::min(header.entries - done, kEntriesPerRead));
        block.resize(n * stride);
        // A block that cannot be read whole adds nothing, but the entries of earlier blocks stay
        // in the stream.
        if (!file.read_at(header.first_entry + static_cast<std::int64_t>(done * stride), block.data(), block.size()))
            return;
        for (std::size_t i = 0; i < n; ++i) {
            // Sixteen bytes of each entry are used, while `stride` sets the distance to the next
            // one.
            const std::uint8_t* e = &block[i * stride];
            SuperIndexEntry entry{read_le64(e), read_le32(e + 8), read_le32(e + 12)};
            if (entry.qwOffset == 0) return;  // the unused tail of a reserved table
            stream.super_index.push_back(entry);
        }
        done += n;
    }
}

// The children may come in any order. A repeated strh or strf replaces the earlier one, whereas
// super index entries of several indx chunks add up.
StreamInfo parse_strl(RiffFile& file, const Chunk& strl) {
    StreamInfo stream;
    ChunkWalker walker(file, strl);
    Chunk chunk;
    while (walker.next(chunk)) {
        if (chunk.id == fourcc("strh")) {
            parse_strh(read_data(file, chunk, 48, 48), stream.header);
        } else if (chunk.id == fourcc("strf")) {
            // Not zero-filled, unlike strh: the vector's size tells later readers how much of the
            // format was really stored.
            stream.format = read_data(file, chunk, kMaxFormatBytes);
        } else if (chunk.id == fourcc("strn")) {
            const std::vector<std::uint8_t> text = read_data(file, chunk, kMaxNameBytes);
            // Without a zero byte the name is all the bytes read.
            stream.name.assign(text.begin(), std::find(text.begin(), text.end(), 0));
        } else if (chunk.id == fourcc("indx")) {
            parse_indx(file, chunk, stream);
        }
    }
    return stream;
}

bool parse_hdrl(RiffFile& file, const Chunk& hdrl, AviHeaders& headers) {
    bool has_avih = false;
    ChunkWalker walker(file, hdrl);
    Chunk chunk;
    while (walker.next(chunk)) {
        if (chunk.id == fourcc("avih")) {
            parse_avih(read_data(file, chunk, 40, 40), headers.main);
            has_avih = true;
        } else if (chunk.id == fourcc("LIST") && chunk.list_type == fourcc("strl")) {
            // A strl is kept even when it lacks a strh, because a stream's place in the vector is
            // the number its chunk ids carry.
            if (headers.streams.size() < kMaxStreams) headers.streams.push_back(parse_strl(file, chunk));
        } else if (chunk.id == fourcc("LIST") && chunk.list_type == fourcc("odml")) {
            ChunkWalker odml(file, chunk);
            Chunk dmlh;
            while (odml.next(dmlh)) {
                if (dmlh.id != fourcc("dmlh")) continue;
                headers.has_dmlh = true;
                headers.dmlh_total_frames = read_le32(read_data(file, dmlh, 4, 4).data());
            }
        }
    }
    return has_avih;
}

}  // namespace

bool StreamInfo::is_video() const { return header.fccType == fourcc("vids"); }

bool StreamInfo::is_audio() const { return header.fccType == fourcc("auds"); }

// biCompression lies in bytes 16 to 19, hence the check for 20 stored bytes.
std::uint32_t StreamInfo::compression() const {
    // BITMAPINFOHEADER: biSize, biWidth, biHeight, biPlanes, biBitCount, biCompression.
    return is_video() && format.size() >= 20 ? read_le32(&format[16]) : 0;
}

int AviHeaders::first_video_stream() const {
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (streams[i].is_video()) return static_cast<int>(i);
    }
    return -1;
}

bool read_avi_headers(RiffFile& file, AviHeaders& headers) {
    headers = AviHeaders{};
    bool has_hdrl = false;
    std::int64_t offset = 0;
    for (std::size_t count = 0; count < kMaxRiffChunks; ++count) {
        Chunk riff;
        if (!read_chunk(file, offset, file.length(), riff) || riff.id != fourcc("RIFF")) break;
        const bool leading = count == 0;
        if (riff.list_type != fourcc(leading ? "AVI " : "AVIX")) {
            if (leading) return false;
            // What the earlier RIFF chunks gave is kept; only the walk stops.
            break;
        }
        if (riff.declared_size == kUnknownChunkSize) headers.sizes_unknown = true;
        if (riff.truncated) headers.cut_short = true;
        ChunkWalker walker(file, riff);
        Chunk chunk;
        while (walker.next(chunk)) {
            if (chunk.id == fourcc("LIST") && chunk.list_type == fourcc("hdrl")) {
                // Set only once an hdrl has held an avih, so one without it does not keep a later
                // one from being parsed.
                if (leading && !has_hdrl) has_hdrl = parse_hdrl(file, chunk, headers);
            } else if (chunk.id == fourcc("LIST") && chunk.list_type == fourcc("movi")) {
                if (chunk.declared_size == kUnknownChunkSize) headers.sizes_unknown = true;
                headers.movi.push_back(MoviList{chunk.offset, chunk.data, chunk.end});
            } else if (chunk.id == fourcc("idx1") && leading && headers.idx1_data < 0) {
                headers.idx1_data = chunk.data;
                headers.idx1_end = chunk.end;
            }
        }
        // A RIFF at 0 declaring 1001 bytes puts the next at 1010: 8 for the header, 1001 of data,
        // 1 of padding. If the chunk is truncated or of unknown size, this leaves no room for
        // another header and the next read_chunk ends the loop.
        offset = riff.next();
    }
    // A file that stops exactly between two RIFF chunks has no truncated chunk, so only super
    // index entries pointing past its end can show the loss.
    for (const StreamInfo& stream : headers.streams)
        for (const SuperIndexEntry& entry : stream.super_index)
            if (entry.qwOffset + entry.dwSize > static_cast<std::uint64_t>(file.length())) headers.cut_short = true;
    return has_hdrl;
}

}  // namespace formats::riff
