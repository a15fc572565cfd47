#include "avi/win32/avifile_guard.h"

#include <algorithm>
#include <vector>

#include "formats/riff/avi_headers.h"
#include "formats/riff/chunk.h"
#include "formats/riff/riff_file.h"

namespace avi {

using namespace formats::riff;

namespace {

constexpr std::uint32_t kAvifileHasIndex = 0x10;  // AVIF_HASINDEX: AVIFile reads idx1 only then
constexpr std::uint32_t kMainHeaderBytes = 56;    // the only avih size AVIFile takes
constexpr std::size_t kStreamHeaderBytes = 56;    // AVIStreamHeader, what AVIFile reads of strh
constexpr std::size_t kBitmapInfoHeaderBytes = 40;
constexpr std::size_t kPcmWaveFormatBytes = 16;  // AVIFile reads nSamplesPerSec and nBlockAlign

// AVIFile reads the stream number of a chunk id as two hexadecimal digits
// without checking that they are digits ("JUNK" is stream 334), in 16 bits.
std::uint32_t avifile_stream_number(std::uint32_t id) {
    const auto digit = [](std::uint32_t c) { return c >= 'A' ? c + 10 - 'A' : c - '0'; };
    return ((digit(id & 0xFF) << 4) + digit((id >> 8) & 0xFF)) & 0xFFFF;
}

struct StreamTiming {
    bool video = false;
    std::uint32_t scale = 0, rate = 0;  // as AVIFile times the stream
    AviFileInfo strh;                   // as the stream's header gives them
};

// One LIST strl as AVIFile loads it; false for what it would fault on:
// a format shorter than the fields it corrects or reads, a name without
// its terminating zero.
bool read_strl(RiffFile& file, const Chunk& strl, StreamTiming& timing) {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> format;
    bool has_format = false;
    ChunkWalker walker(file, strl);
    Chunk chunk;
    while (walker.next(chunk)) {
        if (chunk.id == fourcc("strh")) {
            // A short strh leaves the rest of AVIFile's record zero.
            std::uint8_t strh[kStreamHeaderBytes] = {};
            const std::size_t bytes =
                static_cast<std::size_t>(std::min<std::int64_t>(chunk.size(), kStreamHeaderBytes));
            if (!file.read_at(chunk.data, strh, bytes)) return false;
            type = read_le32(strh);
            timing.strh.dwScale = timing.scale = read_le32(strh + 20);
            timing.strh.dwRate = timing.rate = read_le32(strh + 24);
            timing.strh.dwLength = read_le32(strh + 32);
        } else if (chunk.id == fourcc("strf") && chunk.size() > 0) {
            const std::size_t bytes = static_cast<std::size_t>(std::min<std::int64_t>(chunk.size(), 64));
            format.assign(bytes, 0);
            if (!file.read_at(chunk.data, format.data(), bytes)) return false;
            has_format = true;
        } else if (chunk.id == fourcc("strn")) {
            std::vector<std::uint8_t> text(static_cast<std::size_t>(std::min<std::int64_t>(chunk.size(), 4096)));
            if (text.empty() || !file.read_at(chunk.data, text.data(), text.size())) return false;
            if (std::find(text.begin(), text.end(), 0) == text.end()) return false;
        }
    }
    timing.video = type == fourcc("vids");
    if (has_format && timing.video && format.size() < kBitmapInfoHeaderBytes) return false;
    if (has_format && type == fourcc("auds")) {
        // AVIFile times audio by its format: one sample a tick at nSamplesPerSec.
        if (format.size() < kPcmWaveFormatBytes) return false;
        timing.scale = 1;
        timing.rate = read_le32(&format[4]);
    }
    return true;
}

// The frames of stream `video` in the first movi list, as AVIFile indexes a
// file without idx1: every chunk in file order, lists entered. False when a
// chunk names the stream one past the last, which AVIFile looks up unchecked.
bool count_movi_frames(RiffFile& file, const MoviList& movi, std::uint32_t streams, std::uint32_t video,
                       std::int32_t& frames) {
    std::int64_t at = movi.data;
    std::uint8_t header[8];
    while (at + 8 <= movi.end && file.read_at(at, header, 8)) {
        const std::uint32_t id = read_le32(header), size = read_le32(header + 4);
        // No chunk is named by four zero bytes: a hole, not more chunks.
        if (id == 0) break;
        if (id == fourcc("LIST") || id == fourcc("RIFF")) {
            at += 12;
            continue;
        }
        const std::uint32_t number = avifile_stream_number(id);
        if (number == streams) return false;
        const std::int64_t end = at + 8 + size;
        if (number == video && end <= file.length() && frames < INT32_MAX) ++frames;
        at = end + (size & 1);
    }
    return true;
}

// The frames of stream `video` in idx1, as AVIFile counts them. False when
// an entry names a stream past the last: AVIFile looks the one just past up
// unchecked, and stops reading its index block at any further one.
bool count_idx1_frames(RiffFile& file, const AviHeaders& headers, std::uint32_t streams, std::uint32_t video,
                       std::int32_t& frames) {
    constexpr std::size_t entry_bytes = 16, block_entries = 4096;
    std::vector<std::uint8_t> block(entry_bytes * block_entries);
    for (std::int64_t at = headers.idx1_data; at + static_cast<std::int64_t>(entry_bytes) <= headers.idx1_end;) {
        const std::size_t entries = static_cast<std::size_t>(
            std::min<std::int64_t>((headers.idx1_end - at) / entry_bytes, block_entries));
        if (!file.read_at(at, block.data(), entries * entry_bytes)) return false;
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint8_t* entry = &block[i * entry_bytes];
            const std::uint32_t id = read_le32(entry);
            const std::uint32_t number = avifile_stream_number(id);
            if (id == fourcc("rec ") || number == 0x7F) continue;
            if (number >= streams) return false;
            // Palette changes are no frames.
            if (number == video && chunk_kind(id) != chunk_kind("pc") && frames < INT32_MAX) ++frames;
        }
        at += static_cast<std::int64_t>(entries * entry_bytes);
    }
    return true;
}

}  // namespace

AvifileCheck check_for_avifile(const char* name) {
    AvifileCheck check;
    RiffFile file(name);
    if (!file.is_open()) return check;
    AviHeaders headers;
    check.verdict = AvifileVerdict::not_avi;
    if (!read_avi_headers(file, headers)) return check;
    check.verdict = AvifileVerdict::unsafe;

    // AVIFile takes the first hdrl list of the leading RIFF chunk, its first
    // avih, and then the chunks right after it as the streams' strl lists,
    // one for each stream avih counts.
    Chunk riff, hdrl, chunk;
    if (!read_chunk(file, 0, file.length(), riff)) return check;
    ChunkWalker in_riff(file, riff);
    bool found = false;
    while (!found && in_riff.next(hdrl)) found = hdrl.id == fourcc("LIST") && hdrl.list_type == fourcc("hdrl");
    if (!found) return check;
    ChunkWalker in_hdrl(file, hdrl);
    found = false;
    while (!found && in_hdrl.next(chunk)) found = chunk.id == fourcc("avih");
    std::uint8_t avih[kMainHeaderBytes];
    if (!found || chunk.declared_size != kMainHeaderBytes || !file.read_at(chunk.data, avih, sizeof avih)) return check;
    const std::uint32_t flags = read_le32(avih + 12), streams = read_le32(avih + 24);
    if (streams > kMaxStreams) return check;

    std::vector<StreamTiming> timings(streams);
    std::int64_t video = -1;
    for (std::uint32_t n = 0; n < streams; ++n) {
        if (!in_hdrl.next(chunk) || chunk.id != fourcc("LIST") || chunk.list_type != fourcc("strl")) return check;
        if (!read_strl(file, chunk, timings[n])) return check;
        if (timings[n].video && video < 0) video = n;
    }

    // AVIFile looks for idx1 after the first movi list, and reads it only
    // when avih says there is one; one it cannot read whole it drops for a
    // walk over movi, as it does for a file that says it has no index.
    std::int32_t frames = 0;
    const std::uint32_t counted = video < 0 ? streams : static_cast<std::uint32_t>(video);
    const bool has_index = (flags & kAvifileHasIndex) != 0;
    const bool idx1_seen = !headers.movi.empty() && headers.idx1_data > headers.movi[0].data;
    Chunk idx1;
    const bool idx1_filled = idx1_seen && read_chunk(file, headers.idx1_data - 8, file.length(), idx1) &&
                             idx1.declared_size > 0;
    if (has_index && idx1_filled && !idx1.truncated) {
        if (!count_idx1_frames(file, headers, streams, counted, frames)) return check;
    } else if ((!has_index || (idx1_filled && idx1.truncated)) && !headers.movi.empty()) {
        if (!count_movi_frames(file, headers.movi[0], streams, counted, frames)) return check;
    }
    // (A file that says it has an index and has none: AVIFile knows no frame.)

    check.verdict = AvifileVerdict::accepted;
    for (const StreamTiming& timing : timings)
        if (timing.scale == 0 || timing.rate == 0) check.verdict = AvifileVerdict::no_timing;
    if (video >= 0) {
        check.video = timings[static_cast<std::size_t>(video)].strh;
        check.indexed_frames = frames;
    }
    return check;
}

}  // namespace avi
