/*
 * Measures streams by walking an Ogg file's pages once, front to back, without handing them to
 * libogg. `hold` keeps the page at hand whole in one large block; each page is checked, matched to
 * its stream by serial, and its lacing values are followed to find where packets begin and end.
 * The data packets that end on a page are turned into sample counts, and these, with the page's
 * granule, move that stream's position on. What a page leaves unfinished is carried in `Walked` to
 * the stream's next page, and the first departure from the expected layout gives the whole answer
 * up.
 */
#include "mux/input/ogg_lengths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "formats/ogg/page_checksum.h"
#include "formats/ogg/page_fields.h"
#include "formats/ogg/page_reader.h"
#include "mux/ogm/vorbis_timing.h"
#include "platform/owned_file.h"

namespace mux::graph {
namespace {

namespace page = formats::ogg;

constexpr std::size_t kBlockBytes = 1u << 20;
// Where OggSource takes a granule for damage rather than a position.
constexpr std::int64_t kLargestGranule = std::int64_t{1} << 62;

struct Walked {
    std::unique_ptr<VorbisTiming> timing;
    int headers = 0;
    bool seen = false;              // a page of it was read
    std::uint32_t next_sequence = 0;
    bool open_packet = false;       // the last page ended inside a packet
    bool open_packet_counts = false;  // ... one that began as a data packet
    int open_first = -1;            // that packet's first byte
    bool ended = false;             // its end-of-stream page was read
    // The fields from here on are set by the first page on which a data packet ends. `running` is
    // the end of the last packet by the file's own positions, `origin` the position that lengths
    // are counted from, and `longest` the greatest distance between the two so far.
    bool anchored = false;
    std::int64_t origin = 0;
    std::int64_t running = 0;
    std::int64_t longest = 0;
};

// The whole page at `at` holds its checksum.
bool checksum_holds(const unsigned char* at, std::size_t header, std::size_t body) {
    unsigned char head[page::kMaxPageHeader];
    std::memcpy(head, at, header);
    // Bytes 22 to 25 hold the checksum itself and count as zero in it. They are cleared in a copy,
    // so the stored value can still be read from the page.
    std::memset(head + 22, 0, 4);
    const std::uint32_t crc = page::page_crc(page::page_crc(0, head, header), at + header, body);
    return crc == page::stored_checksum(at);
}

}  // namespace

bool clean_stream_lengths(const ogg::OggFunctionTable& lib, const std::string& path,
                          const std::vector<VorbisStream>& streams, const std::unordered_set<std::uint32_t>& left_out,
                          std::vector<std::int64_t>& samples) {
    std::vector<Walked> walked(streams.size());
    std::unordered_map<std::uint32_t, std::size_t> index_of;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        walked[i].timing = std::make_unique<VorbisTiming>(lib);
        // The walk only counts the header packets it meets in the file, so the timing is given
        // them from `streams`.
        for (int h = 0; h < 3; ++h)
            if (!walked[i].timing->read_header(h, streams[i].headers[h].data(), streams[i].headers[h].size()))
                return false;
        index_of.emplace(streams[i].serial, i);
    }
    const platform::OwnedFile file = platform::open_file(path.c_str(), "rb");
    if (!file) return false;
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    // Not zeroed first: only bytes read into it are ever looked at.
    const std::size_t capacity = kBlockBytes + page::kMaxPageBytes;
    const std::unique_ptr<unsigned char[]> block(new unsigned char[capacity]);
    std::size_t filled = 0, at = 0;
    bool ended = false, data_seen = false;
    // Makes `count` bytes from `at` stand in the block; false at the end.
    const auto hold = [&](std::size_t count) {
        while (filled - at < count) {
            if (ended) return false;
            // The unused rest moves to the front. For a `count` of at most `kMaxPageBytes` this
            // leaves more than `kBlockBytes` free, so a read of 0 bytes means the end or an error,
            // never a full block.
            if (at > 0) {
                std::memmove(block.get(), block.get() + at, filled - at);
                filled -= at;
                at = 0;
            }
            const std::size_t got = std::fread(block.get() + filled, 1, capacity - filled, file.get());
            filled += got;
            if (got == 0) ended = true;
        }
        return true;
    };
    std::vector<std::int32_t> taken;
    for (;;) {
        if (!hold(page::kPageHeaderBytes)) break;
        const unsigned char* header = block.get() + at;
        if (!page::has_capture_pattern(header) || header[4] != 0) return false;
        if (!hold(page::header_length(block.get() + at))) return false;
        header = block.get() + at;
        const std::size_t header_bytes = page::header_length(header);
        const unsigned char* lacing = page::lacing_values(header);
        std::size_t body_bytes = 0;
        for (int i = 0; i < page::segment_count(header); ++i) body_bytes += lacing[i];
        if (!hold(header_bytes + body_bytes)) return false;
        header = block.get() + at;
        if (!checksum_holds(header, header_bytes, body_bytes)) return false;
        const unsigned char* body = header + header_bytes;
        at += header_bytes + body_bytes;

        const std::uint32_t serial = page::serial_number(header);
        const auto known = index_of.find(serial);
        if (known == index_of.end()) {
            if (left_out.count(serial) != 0) continue;
            return false;  // a stray page, or a stream begun late: the libogg pass says what it is
        }
        Walked& stream = walked[known->second];
        const bool first = page::begins_stream(header);
        if (first != !stream.seen || (first && data_seen) || stream.ended) return false;
        if (stream.seen && page::page_sequence(header) != stream.next_sequence) return false;
        if (page::continues_packet(header) != stream.open_packet) return false;
        stream.seen = true;
        stream.next_sequence = page::page_sequence(header) + 1;
        // Page 0xFFFFFFFF would make the next expected number 0.
        if (stream.next_sequence == 0) return false;  // its count wraps

        taken.clear();
        std::size_t offset = 0;
        bool open = stream.open_packet;
        for (int i = 0; i < page::segment_count(header); ++i) {
            const unsigned char value = lacing[i];
            if (!open) {
                // A packet begins here: a header while the stream's three
                // are not through, else data.
                stream.open_packet_counts = stream.headers >= 3;
                // Kept with the stream, as the packet may end on a later page, when these bytes
                // may have left the block. A first lacing value of 0 means a packet of no bytes,
                // marked by -1.
                stream.open_first = value > 0 ? body[offset] : -1;
                open = true;
            }
            offset += value;
            // A value of 255 says the packet goes on: 600 bytes are laced 255, 255, 90, and 510
            // bytes 255, 255, 0. If the page's last value is 255, the packet stays open into the
            // stream's next page.
            if (value == 255) continue;
            open = false;
            if (!stream.open_packet_counts) {
                ++stream.headers;
                continue;
            }
            // Stays -1 for an empty packet, which then adds nothing and does not count as data.
            std::int32_t count = -1;
            if (stream.open_first >= 0) {
                const std::uint8_t first_byte = static_cast<std::uint8_t>(stream.open_first);
                count = stream.timing->samples(&first_byte, 1);
            }
            if (count >= 0) taken.push_back(count);
        }
        stream.open_packet = open;
        if (page::ends_stream(header)) stream.ended = true;
        // Pages on which no data packet ends, header pages among them, must not place the stream,
        // so their granule is not looked at.
        if (taken.empty()) continue;
        data_seen = true;
        const std::int64_t granule = page::granule_position(header);
        if (granule > kLargestGranule) return false;
        if (!stream.anchored) {
            // Counts back from the granule to where the first packet begins. With packets of 576
            // and 1024 samples, a granule of 90000 gives start and origin 88400, so the length so
            // far is 1600. A granule of 1000 gives start -600 but origin 0: the packets end at -24
            // and 1000, and the length is 1000.
            std::int64_t added = 0;
            for (const std::int32_t t : taken) added += t;
            const std::int64_t start = granule >= 0 ? granule - added : 0;
            stream.origin = std::max<std::int64_t>(start, 0);
            stream.running = start;
            stream.anchored = true;
        }
        for (const std::int32_t t : taken) {
            stream.running += t;
            // The granule caps each packet's end: from 5000, a packet of 1024 samples on a page
            // with granule 5500 ends at 5500, not 6024. A negative granule gives no position and
            // caps nothing.
            if (granule >= 0) stream.running = std::min(stream.running, granule);
            // The greatest end is kept, not the last one, because a later page with a smaller
            // granule pulls `running` back.
            stream.longest = std::max(stream.longest, stream.running - stream.origin);
        }
    }
    // Bytes after the last whole page, or a read that failed.
    if (at != filled || std::ferror(file.get())) return false;
    samples.clear();
    for (const Walked& stream : walked) {
        // A stream whose three headers did not all end in the file is refused; one with headers
        // but no data has length 0.
        if (stream.headers < 3) return false;
        samples.push_back(stream.longest);
    }
    return true;
}

}  // namespace mux::graph
