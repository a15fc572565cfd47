#include "info/ogm_facts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "formats/ogg/page_fields.h"
#include "formats/ogg/page_reader.h"
#include "platform/byte_order.h"
#include "platform/large_file.h"
#include "platform/owned_file.h"

namespace info {
namespace {

namespace page = formats::ogg;

// Where a packet's first bytes lie: `room` bytes at `start`, the rest at
// the start of its stream's next page body.
struct PacketStart {
    std::int64_t start = -1;
    std::size_t room = 0;
    std::int64_t next_body = -1;
};

// A stream whose pages' granules give where their last packet begins and
// whose packets carry their durations: the video, an OGM audio stream.
struct PrefixedStream {
    std::int64_t last_granule = -1;
    PacketStart open;   // the packet being laced
    PacketStart ended;  // the last packet that ended on a page with a granule

    void take_page(const unsigned char* header, std::int64_t body_at, std::size_t body) {
        if (open.start >= 0 && open.next_body < 0 && formats::ogg::continues_packet(header)) open.next_body = body_at;
        const std::size_t segments = static_cast<std::size_t>(formats::ogg::segment_count(header));
        const unsigned char* lacing = formats::ogg::lacing_values(header);
        std::size_t offset = 0;
        bool starts = !formats::ogg::continues_packet(header);
        PacketStart last_ended;
        for (std::size_t i = 0; i < segments; ++i) {
            if (starts) open = {body_at + static_cast<std::int64_t>(offset), body - offset, -1};
            offset += lacing[i];
            starts = lacing[i] < 255;
            if (starts) last_ended = open;
        }
        const std::int64_t granule = formats::ogg::granule_position(header);
        if (granule >= 0 && last_ended.start >= 0) {
            last_granule = granule;
            ended = last_ended;
        }
    }
};

// The bytes at `at` (up to `size`); fewer when the file ends first.
std::size_t read_at(std::FILE* file, std::int64_t at, unsigned char* out, std::size_t size) {
    if (platform::seek64(file, at, SEEK_SET) != 0) return 0;
    return std::fread(out, 1, size, file);
}

// The frames the packet at `where` lasts: its flag byte counts the
// little-endian duration bytes after it (bits 6-7 and bit 1); none is one.
std::int64_t packet_frames(std::FILE* file, const PacketStart& where) {
    unsigned char head[8] = {};
    std::size_t got = read_at(file, where.start, head, std::min<std::size_t>(where.room, sizeof head));
    if (got < sizeof head && where.next_body >= 0) got += read_at(file, where.next_body, head + got, sizeof head - got);
    if (got == 0) return 1;
    const std::size_t length = static_cast<std::size_t>((head[0] >> 6) | ((head[0] & 0x02) << 1));
    if (length == 0 || length >= got) return 1;
    std::int64_t frames = 0;
    for (std::size_t i = length; i >= 1; --i) frames = (frames << 8) | head[i];
    return frames > 0 ? frames : 1;
}

}  // namespace

double OgmFacts::seconds() const {
    double longest = video_seconds();
    for (const OgmAudio& track : audio)
        if (track.rate > 0) longest = std::max(longest, static_cast<double>(track.samples) / static_cast<double>(track.rate));
    return longest;
}

struct OgmFactsReader::State {
    OgmFacts facts;
    PrefixedStream video;
    std::uint32_t video_serial = 0;
    std::map<std::uint32_t, std::size_t> audio_of_serial;
    std::map<std::uint32_t, PrefixedStream> ogm_audio;  // by serial
};

OgmFactsReader::OgmFactsReader() : state_(std::make_unique<State>()) {}
OgmFactsReader::~OgmFactsReader() = default;

void OgmFactsReader::take(formats::ogg::PageWalker& pages) {
    State& s = *state_;
    const unsigned char* header = pages.header();
    const std::size_t body = pages.body_size();
    const std::int64_t body_at = pages.body_offset();
    const std::uint32_t serial = page::serial_number(header);
    const std::int64_t granule = page::granule_position(header);
    OgmFacts& facts = s.facts;

    if (page::begins_stream(header)) {
        // Enough of a stream header for the fields read here.
        const unsigned char* packet = pages.body();
        const std::size_t got = std::min<std::size_t>(pages.body_held(), 64);
        if (got >= 25 && std::memcmp(packet, "\x01video", 6) == 0 && !facts.video) {
            facts.video = true;
            facts.frame_unit = static_cast<std::int64_t>(platform::read_le64(packet + 17));
            s.video_serial = serial;
        } else if (got >= 16 && std::memcmp(packet, "\x01vorbis", 7) == 0) {
            s.audio_of_serial[serial] = facts.audio.size();
            facts.audio.push_back({static_cast<long>(platform::read_le32(packet + 12)), 0, serial});
        } else if (got >= 33 && std::memcmp(packet, "\x01" "audio", 6) == 0) {
            // An OGM audio stream (AC-3...), timed in samples: its rate
            // is the samples per unit of a one-second unit.
            s.audio_of_serial[serial] = facts.audio.size();
            facts.audio.push_back({static_cast<long>(platform::read_le64(packet + 25)), 0, serial});
            s.ogm_audio[serial] = PrefixedStream{};
        }
    }
    const auto track = s.audio_of_serial.find(serial);
    if (track != s.audio_of_serial.end() && granule >= 0) facts.audio[track->second].samples = granule;
    if (facts.video && serial == s.video_serial) s.video.take_page(header, body_at, body);
    const auto prefixed = s.ogm_audio.find(serial);
    if (prefixed != s.ogm_audio.end()) prefixed->second.take_page(header, body_at, body);
}

void OgmFactsReader::finish(std::FILE* file, std::int64_t bytes, OgmFacts& facts) {
    State& s = *state_;
    facts = std::move(s.facts);
    if (s.video.last_granule >= 0) facts.frames = s.video.last_granule + packet_frames(file, s.video.ended);
    // An OGM audio stream's last granule is where its last packet begins.
    for (const auto& [serial, stream] : s.ogm_audio)
        if (stream.last_granule > 0 && stream.ended.start >= 0)
            facts.audio[s.audio_of_serial[serial]].samples = stream.last_granule + packet_frames(file, stream.ended);
    facts.bytes = bytes;
    state_ = std::make_unique<State>();
}

bool read_ogm_facts(const std::string& name, OgmFacts& facts) {
    facts = OgmFacts{};
    const platform::OwnedFile owned = platform::open_file(name.c_str(), "rb");
    if (!owned) return false;
    std::FILE* const file = owned.get();
    formats::ogg::PageWalker pages(file);
    OgmFactsReader reader;
    bool any = false;
    while (pages.next()) {
        any = true;
        reader.take(pages);
    }
    reader.finish(file, pages.end(), facts);
    return any;
}

}  // namespace info
