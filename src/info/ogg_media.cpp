#include "info/ogg_media.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>

#include "formats/ogg/page_checksum.h"
#include "formats/ogg/page_fields.h"
#include "formats/ogg/page_reader.h"
#include "formats/ogg/stream_codec.h"
#include "formats/reference_time.h"
#include "info/ogm_facts.h"
#include "platform/byte_order.h"
#include "platform/large_file.h"
#include "platform/owned_file.h"

namespace info {
namespace {

namespace page = formats::ogg;
using Bytes = std::vector<unsigned char>;

// The identification header's fields all lie in its first 128 bytes; a
// comment header is read up to 64 KiB (cover art beyond is not needed).
constexpr std::size_t kIdentBytes = 128, kCommentBytes = 65536;

// The logical streams described at most, each keeping up to its two header
// packets' bytes: a file may begin thousands (one-page links), and the rest
// are only counted.
constexpr std::size_t kMaxStreams = 256;

struct LogicalStream {
    Bytes ident, comment;            // the first two packets' leading bytes
    std::int64_t packets = 0;        // packets ended so far, headers included
    std::int64_t packet_bytes = 0;   // bytes of the packet being laced
    std::int64_t header_packets = 1; // known once the first packet is in
    std::int64_t data_packets = 0, data_bytes = 0;
    std::int64_t last_granule = -1;
    int link = 0;
    bool flac = false;
    unsigned char packet_first = 0;  // the first byte of the packet being laced
};

std::uint32_t be24(const unsigned char* p) { return platform::read_be32(p) >> 8; }
std::uint32_t le32(const Bytes& b, std::size_t at) { return at + 4 <= b.size() ? platform::read_le32(&b[at]) : 0; }
bool begins(const Bytes& b, const char* magic, std::size_t length) {
    return b.size() >= length && std::memcmp(b.data(), magic, length) == 0;
}

// How many of a stream's first packets are headers, from its first packet.
std::int64_t header_packets(const Bytes& ident) {
    if (begins(ident, "\x01vorbis", 7) || begins(ident, "\x80theora", 7)) return 3;
    if (begins(ident, "OpusHead", 8)) return 2;
    if (begins(ident, "Speex   ", 8)) return 2 + le32(ident, 68);
    // FLAC's count of metadata packets may be 0, "unknown", or wrong
    // (GStreamer's flacenc counts one more than it writes): its packets are
    // looked at as well (flac_header_ends).
    if (begins(ident, "\x7f" "FLAC", 5) && ident.size() >= 9) {
        const int declared = (ident[7] << 8) | ident[8];
        return declared == 0 ? std::numeric_limits<std::int64_t>::max() : 1 + declared;
    }
    if (begins(ident, "\x80kate", 5) && ident.size() >= 12) return ident[11];
    if (begins(ident, "\x01video", 6) || begins(ident, "\x01" "audio", 6) || begins(ident, "\x01text", 5)) return 2;
    if (begins(ident, "fishead", 8)) return 0;  // a Skeleton stream is all headers: its packets are its data
    return 1;
}

// Whether the headers of an Ogg FLAC stream end before its packet `index`
// (from 0), which begins with `first`: a packet that begins with a frame's
// sync code (0xFF) is audio, and a metadata block flagged last (0x80) is
// the last header.
void flac_header_ends(std::int64_t index, unsigned char first, std::int64_t& header_packets) {
    if (index == 0 || index >= header_packets) return;
    if (first == 0xFF) header_packets = index;
    else if ((first & 0x80) != 0) header_packets = index + 1;
}

// TITLE and LANGUAGE of a Vorbis comment list (as Vorbis, Theora, Opus,
// Speex, FLAC and OGM streams carry it) starting at `at`.
void read_tags(const Bytes& packet, std::size_t at, StreamFacts& facts) {
    if (at + 4 > packet.size()) return;
    at += 4 + le32(packet, at);  // vendor
    std::uint32_t count = le32(packet, at);
    at += 4;
    for (; count > 0 && at + 4 <= packet.size(); --count) {
        const std::size_t length = le32(packet, at);
        at += 4;
        if (length > packet.size() - at) return;
        const std::string entry(reinterpret_cast<const char*>(&packet[at]), length);
        at += length;
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos) continue;
        std::string key = entry.substr(0, equals);
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (key == "TITLE" && !facts.title) facts.title = entry.substr(equals + 1);
        if (key == "LANGUAGE" && !facts.language) facts.language = entry.substr(equals + 1);
    }
}

void read_comment_header(const Bytes& comment, StreamFacts& facts) {
    if (begins(comment, "\x03vorbis", 7) || begins(comment, "\x81theora", 7)) return read_tags(comment, 7, facts);
    if (begins(comment, "OpusTags", 8)) return read_tags(comment, 8, facts);
    if (facts.codec == "speex") return read_tags(comment, 0, facts);
    // FLAC: a metadata block of type 4 (VORBIS_COMMENT) behind its 4-byte header.
    if (facts.codec == "flac" && !comment.empty() && (comment[0] & 0x7f) == 4) return read_tags(comment, 4, facts);
    if (begins(comment, "\x03", 1)) read_tags(comment, 1, facts);  // OGM comments without the "vorbis" magic
}

std::string fourcc_text(const unsigned char* p) {
    std::string text;
    for (int i = 0; i < 4; ++i) text += (p[i] >= 0x20 && p[i] < 0x7f) ? static_cast<char>(p[i]) : '?';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The stream's figures from its identification header and its last granule.
StreamFacts describe(const LogicalStream& stream) {
    const Bytes& p = stream.ident;
    StreamFacts facts;
    facts.codec = page::stream_codec(p.data(), p.size()).id;
    facts.kind = "data";
    facts.packet_count = stream.data_packets;
    facts.size_bytes = stream.data_bytes;
    const std::int64_t granule = stream.last_granule;
    const auto audio = [&](std::int64_t rate, std::int64_t channels, std::int64_t skipped) {
        facts.kind = "audio";
        facts.samplerate_hz = rate;
        facts.channels = channels;
        if (rate > 0 && granule >= 0) facts.seconds = static_cast<double>(std::max<std::int64_t>(granule - skipped, 0)) / rate;
    };
    if (facts.codec == "vorbis" && p.size() >= 16) {
        audio(le32(p, 12), p[11], 0);
    } else if (facts.codec == "opus" && p.size() >= 16) {
        // Opus decodes at 48 kHz whatever rate the input had (the header's
        // rate is only a hint), and its granules count at that rate; the
        // pre-skip is no audio.
        audio(48000, p[9], platform::read_le16(&p[10]));
    } else if (facts.codec == "flac" && p.size() >= 30) {
        audio((p[27] << 12) | (p[28] << 4) | (p[29] >> 4), ((p[29] >> 1) & 7) + 1, 0);
    } else if (facts.codec == "speex" && p.size() >= 52) {
        audio(le32(p, 36), le32(p, 48), 0);
    } else if (facts.codec == "theora" && p.size() >= 42) {
        facts.kind = "video";
        facts.width = be24(&p[14]);
        facts.height = be24(&p[17]);
        const std::uint32_t numerator = platform::read_be32(&p[22]), denominator = platform::read_be32(&p[26]);
        const int shift = ((p[40] & 0x03) << 3) | (p[41] >> 5);
        // From 3.2.1 on a granule counts the frames up to and including its own.
        const bool counts_from_one = (p[7] << 16 | p[8] << 8 | p[9]) >= 0x030201;
        if (granule >= 0) {
            facts.frame_count = (granule >> shift) + (granule & ((std::int64_t{1} << shift) - 1)) + (counts_from_one ? 0 : 1);
            if (numerator > 0 && denominator > 0)
                facts.seconds = static_cast<double>(*facts.frame_count) * denominator / numerator;
        }
        if (numerator > 0 && denominator > 0) facts.frame_rate = static_cast<double>(numerator) / denominator;
    } else if (facts.codec == "kate") {
        facts.kind = "text";
    } else if (facts.codec == "ogm" && p.size() >= 53) {
        // The OGM stream header: type, subtype (fourcc or format tag), size,
        // time unit (100 ns), samples per unit, ..., then the video's width
        // and height or the audio's channels.
        const std::int64_t unit = static_cast<std::int64_t>(platform::read_le64(&p[17]));
        const std::int64_t per_unit = static_cast<std::int64_t>(platform::read_le64(&p[25]));
        if (begins(p, "\x01video", 6)) {
            facts.kind = "video";
            facts.codec = fourcc_text(&p[9]);
            facts.width = le32(p, 45);
            facts.height = le32(p, 49);
            facts.frame_count = stream.data_packets;
            if (unit > 0) {
                facts.frame_rate = static_cast<double>(formats::kUnitsPerSecond) / static_cast<double>(unit);
                facts.seconds = static_cast<double>(stream.data_packets) * static_cast<double>(unit) / static_cast<double>(formats::kUnitsPerSecond);
            }
        } else if (begins(p, "\x01" "audio", 6)) {
            const std::string tag(reinterpret_cast<const char*>(&p[9]), 4);
            facts.codec = wave_format_codec(static_cast<std::uint16_t>(std::strtoul(tag.c_str(), nullptr, 16)),
                                            platform::read_le16(&p[41]));
            audio(per_unit, platform::read_le16(&p[45]), 0);
        } else {
            facts.kind = "text";
            facts.codec = "text";
        }
    }
    read_comment_header(stream.comment, facts);
    return facts;
}

// Adds `count` bytes of a packet's body to what is kept of the stream's
// first two packets.
void keep(LogicalStream& stream, const unsigned char* bytes, std::size_t count) {
    Bytes* into = stream.packets == 0 ? &stream.ident : stream.packets == 1 ? &stream.comment : nullptr;
    if (into == nullptr) return;
    const std::size_t limit = stream.packets == 0 ? kIdentBytes : kCommentBytes;
    const std::size_t room = limit - std::min(limit, into->size());
    into->insert(into->end(), bytes, bytes + std::min(room, count));
}

}  // namespace

bool read_ogg_media(const std::string& path, MediaFacts& facts) {
    const platform::OwnedFile owned = platform::open_file(path.c_str(), "rb");
    if (!owned) return false;
    std::FILE* const file = owned.get();
    platform::seek64(file, 0, SEEK_END);
    facts.size_bytes = platform::tell64(file);
    std::unordered_map<std::uint64_t, LogicalStream> streams;  // by link and serial
    std::vector<std::uint64_t> order;  // streams as they begin
    std::int64_t streams_beyond = 0;   // begun once kMaxStreams were described
    formats::ogg::PageWalker pages(file);
    // The OGM streams' ends are read in the same walk.
    OgmFactsReader ogm_reader;
    std::int64_t at = 0;  // where the whole pages counted end
    std::size_t pages_checked = 0, checksums_wrong = 0;
    // A link's streams all begin on its first pages, so a stream that
    // begins after a page that begins none opens the next link of a chained file.
    int link = 0;
    bool past_link_start = false;
    while (pages.next()) {
        ogm_reader.take(pages);
        const unsigned char* header = pages.header();
        const std::size_t segments = static_cast<std::size_t>(page::segment_count(header));
        const unsigned char* lacing = page::lacing_values(header);
        const std::size_t size = pages.body_size();
        // A page cut short (a download that stopped) is not counted.
        if (pages.end() > facts.size_bytes) break;
        const std::uint32_t serial = page::serial_number(header);
        if (page::begins_stream(header) && past_link_start) {
            ++link;
            past_link_start = false;
        }
        if (!page::begins_stream(header)) past_link_start = true;
        // Links may repeat a serial (`cat a.ogg a.ogg`): a stream is known by both.
        const std::uint64_t key = std::uint64_t{static_cast<std::uint32_t>(link)} << 32 | serial;
        auto found = streams.find(key);
        if (found == streams.end()) {
            if (streams.size() == kMaxStreams) {
                if (page::begins_stream(header)) ++streams_beyond;
                at = pages.end();
                continue;
            }
            order.push_back(key);
            found = streams.emplace(key, LogicalStream{}).first;
            found->second.link = link;
        }
        LogicalStream& stream = found->second;
        // Only the headers' bytes are looked at; later pages are skipped over.
        const bool wanted = stream.packets < 2 || stream.packets < stream.header_packets;
        if (wanted && pages.body_held() != size) break;
        const unsigned char* body = wanted ? pages.body() : nullptr;
        if (wanted) {
            // The pages read whole are checked as a player checks them: one
            // that fails is dropped there (libogg), flagged by ogginfo.
            ++pages_checked;
            unsigned char recomputed[page::kMaxPageHeader];
            std::memcpy(recomputed, header, page::header_length(header));
            page::set_page_checksum(recomputed, page::header_length(header), body, size);
            if (page::stored_checksum(recomputed) != page::stored_checksum(header)) ++checksums_wrong;
        }
        std::size_t offset = 0;
        for (std::size_t i = 0; i < segments; ++i) {
            if (wanted) keep(stream, body + offset, lacing[i]);
            if (wanted && stream.packet_bytes == 0 && lacing[i] > 0) stream.packet_first = body[offset];
            offset += lacing[i];
            stream.packet_bytes += lacing[i];
            if (lacing[i] == 255) continue;
            if (stream.flac) flac_header_ends(stream.packets, stream.packet_first, stream.header_packets);
            if (stream.packets >= stream.header_packets && stream.packet_bytes > 0) {
                ++stream.data_packets;
                stream.data_bytes += stream.packet_bytes;
            }
            if (++stream.packets == 1) {
                stream.header_packets = header_packets(stream.ident);
                stream.flac = begins(stream.ident, "\x7f" "FLAC", 5);
            }
            stream.packet_bytes = 0;
            stream.packet_first = 0;
        }
        if (page::granule_position(header) >= 0) stream.last_granule = page::granule_position(header);
        at = pages.end();
    }
    if (order.empty()) return false;
    facts.format = "ogg";
    bool first_ogm_video = true;
    // An OGM video or audio packet says how long it lasts (a video packet may
    // stand for dropped frames after it), and a page's granule is where its
    // last packet begins: the OGM reader counts the streams' ends from the
    // packets' duration bytes.
    std::optional<OgmFacts> counted;  // read once, for the first OGM stream
    const auto ogm_ends = [&]() -> const OgmFacts& {
        if (!counted) {
            counted.emplace();
            ogm_reader.finish(file, pages.end(), *counted);
        }
        return *counted;
    };
    for (std::uint64_t key : order) {
        const LogicalStream& logical = streams.at(key);
        const auto serial = static_cast<std::uint32_t>(key);
        StreamFacts stream = describe(logical);
        stream.link = logical.link;
        const bool ogm = std::string(page::stream_codec(logical.ident.data(), logical.ident.size()).id) == "ogm";
        if (ogm) facts.format = "ogm";
        if (ogm && stream.kind == "video" && first_ogm_video) {
            first_ogm_video = false;
            if (const OgmFacts& ends = ogm_ends(); ends.video) {
                stream.frame_count = ends.frames;
                stream.seconds = ends.video_seconds();
            }
        }
        if (ogm && stream.kind == "audio")
            for (const OgmAudio& audio : ogm_ends().audio)
                if (audio.serial == serial && audio.rate > 0 && audio.samples > 0)
                    stream.seconds = static_cast<double>(audio.samples) / static_cast<double>(audio.rate);
        facts.streams.push_back(stream);
    }
    if (checksums_wrong > 0)
        facts.warnings.push_back(std::to_string(checksums_wrong) + " of the " + std::to_string(pages_checked) +
                                 " pages checked (each stream's first ones) have a wrong checksum: players drop such "
                                 "pages");
    if (streams_beyond > 0)
        facts.warnings.push_back("the file begins " + std::to_string(kMaxStreams + streams_beyond) +
                                 " logical streams; only the first " + std::to_string(kMaxStreams) + " are described");
    if (at < facts.size_bytes)
        facts.warnings.push_back("the Ogg pages end at byte " + std::to_string(at) + " of " +
                                 std::to_string(facts.size_bytes) + ": the rest is no whole page");
    return true;
}

}  // namespace info
