#include "mux/input/ogg_source.h"

#include <algorithm>
#include <cstring>

#include "formats/ogg/page_checksum.h"
#include "formats/ogg/page_fields.h"
#include "formats/ogg/page_reader.h"
#include "formats/ogg/stream_codec.h"

namespace mux::graph {
namespace {

// What a read brings into the block at most; the block holds a page more.
constexpr std::size_t kReadBytes = 1u << 20;
constexpr std::size_t kBlockBytes = kReadBytes + formats::ogg::kMaxPageBytes;
// What open() queues at most while it looks for each stream's first data page.
constexpr std::size_t kMostPendingBytes = 4u << 20;

}  // namespace

// Clears its stream on every way out, memory running out between its
// initialisation and its keeping included.
struct OggSource::StreamState {
    explicit StreamState(const ogg::OggFunctionTable& lib) : lib(lib), timing(lib) {}
    ~StreamState() { lib.ogg_stream_clear(&stream); }
    StreamState(const StreamState&) = delete;
    StreamState& operator=(const StreamState&) = delete;
    const ogg::OggFunctionTable& lib;
    ogg_stream_state stream{};
    VorbisTiming timing;
    int headers = 0;
    bool anchored = false;    // the first data page placed the stream
    std::int64_t origin = 0;  // input position of the first decoded sample
    std::int64_t running = 0;  // input position at the end of the last packet
};

OggSource::OggSource(const ogg::OggFunctionTable& lib) : lib_(lib) {}

OggSource::~OggSource() = default;

bool OggSource::fail(const std::string& why) {
    error_ = name_ + ": " + why;
    return false;
}

int OggSource::read_page(ogg_page& page) {
    namespace fields = formats::ogg;
    for (;;) {
        const std::size_t held = filled_ - at_;
        unsigned char* const start = block_.get() + at_;
        if (held >= fields::kPageHeaderBytes) {
            bool lost = !fields::has_capture_pattern(start);
            if (!lost) {
                const std::size_t header = fields::header_length(start);
                if (held >= header) {
                    std::size_t body = 0;
                    for (int i = 0; i < fields::segment_count(start); ++i)
                        body += fields::lacing_values(start)[i];
                    if (held >= header + body) {
                        unsigned char zeroed[fields::kMaxPageHeader];
                        std::memcpy(zeroed, start, header);
                        std::memset(zeroed + 22, 0, 4);
                        const std::uint32_t crc =
                            formats::ogg::page_crc(formats::ogg::page_crc(0, zeroed, header), start + header, body);
                        if (crc == fields::stored_checksum(start)) {
                            page.header = start;
                            page.header_len = static_cast<long>(header);
                            page.body = start + header;
                            page.body_len = static_cast<long>(body);
                            at_ += header + body;
                            return 1;
                        }
                        lost = true;
                    }
                }
            }
            if (lost) {
                // Bytes that are no page (damage, a tag appended) are passed
                // over up to the next byte that may begin one.
                const void* next = std::memchr(start + 1, 'O', held - 1);
                at_ = next != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(next) - block_.get())
                                      : filled_;
                continue;
            }
        }
        // A page not yet whole in the block: read on, if the file has more.
        if (exhausted_) return 0;
        // Not zeroed first: only bytes read into it are ever looked at.
        if (block_ == nullptr) block_.reset(new unsigned char[kBlockBytes]);
        std::memmove(block_.get(), block_.get() + at_, held);
        filled_ = held;
        at_ = 0;
        const std::size_t count = std::fread(block_.get() + filled_, 1, std::min(kReadBytes, kBlockBytes - filled_), file_.get());
        filled_ += count;
        if (count == 0) {
            if (std::ferror(file_.get())) {
                fail("cannot be read");
                return -1;
            }
            exhausted_ = true;
        }
    }
}

bool OggSource::open(const char* path) {
    name_ = path;
    file_ = platform::open_file(path, "rb");
    if (!file_) return fail("cannot be opened");
    // Read in blocks of its own: the stream's buffer would only add a copy.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    ogg_page page;
    for (;;) {
        const int result = read_page(page);
        if (result < 0) return false;
        if (result == 0) break;
        if (!take_page(page)) {
            // What goes wrong after the streams are known (a chained link)
            // comes after their packets before it, as next() would meet it.
            if (!streams_known_) return false;
            failed_ = true;
            break;
        }
        bool complete = !states_.empty();
        for (const auto& state : states_) complete = complete && state->headers == 3;
        // Every first page comes before any other page, so once a stream's
        // second page has been read no new stream can start.
        streams_known_ = streams_known_ || (complete && !formats::ogg::begins_stream(page.header));
        // Each stream's first data page is read too: its granule tells a
        // trimmed start (the second half of a cut), which the stream must
        // carry from its start. A stream with no data for long begins
        // untrimmed.
        bool placed = streams_known_;
        for (const auto& state : states_) placed = placed && state->anchored;
        if (placed || pending_bytes_ > kMostPendingBytes) break;
    }
    if (states_.empty() && !left_out_.empty())
        return fail(std::string("holds a stream of ") + left_out_.front().name +
                    " and no Vorbis stream; only Vorbis streams can be muxed");
    if (states_.empty()) return fail("is not an Ogg file");
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i]->headers < 3) return fail("ends inside the headers of its stream " + std::to_string(i + 1));
    for (std::size_t i = 0; i < states_.size(); ++i) {
        streams_[i].rate = states_[i]->timing.rate();
        streams_[i].channels = states_[i]->timing.channels();
    }
    return true;
}

namespace {

constexpr std::int64_t kLargestGranule = std::int64_t{1} << 62;

}  // namespace

bool OggSource::take_page(ogg_page& page) {
    const std::uint32_t serial = static_cast<std::uint32_t>(lib_.ogg_page_serialno(&page));
    if (left_out_serials_.count(serial) != 0) return true;
    const auto known = index_of_serial_.find(serial);
    const std::size_t index = known != index_of_serial_.end() ? known->second : streams_.size();
    if (index == streams_.size()) {
        if (!formats::ogg::begins_stream(page.header)) return true;  // a stray page of no stream we know
        if (data_seen_) return fail("is a chained Ogg file (one stream after another), which cannot be muxed");
        // The streams are given out once open() has read their headers.
        if (streams_known_) return fail("has a stream that begins after the headers of the others");
        // A first page holds its stream's first packet alone, whose leading
        // bytes name the codec: another codec's stream is passed over here,
        // before it costs any state.
        const formats::ogg::StreamCodec codec = formats::ogg::stream_codec(page.body, static_cast<std::size_t>(page.body_len));
        if (page.body_len >= 8 && std::strcmp(codec.id, "vorbis") != 0) {
            left_out_.push_back(codec);
            left_out_serials_.insert(serial);
            return true;
        }
        if (streams_.size() == kMaxVorbisStreams)
            return fail("holds more than " + std::to_string(kMaxVorbisStreams) +
                        " Vorbis streams; at most " + std::to_string(kMaxVorbisStreams) + " can be muxed");
        auto state = std::make_unique<StreamState>(lib_);
        lib_.ogg_stream_init(&state->stream, static_cast<int>(serial));
        states_.push_back(std::move(state));
        streams_.emplace_back();
        streams_.back().serial = serial;
        index_of_serial_.emplace(serial, index);
    }
    StreamState& state = *states_[index];
    if (lib_.ogg_stream_pagein(&state.stream, &page) != 0) return true;

    std::vector<TakenPacket>& taken = taken_;
    taken.clear();
    ogg_packet packet;
    int result;
    while ((result = lib_.ogg_stream_packetout(&state.stream, &packet)) != 0) {
        if (result < 0) continue;  // a gap: the packets after it still play
        if (state.headers < 3) {
            const auto bytes = static_cast<std::size_t>(packet.bytes);
            if (!state.timing.read_header(state.headers, packet.packet, bytes)) {
                if (state.headers > 0 || index + 1 != states_.size())
                    return fail("holds a Vorbis stream with damaged headers");
                // Another codec's first packet, on the page that began its
                // stream, the last stream taken up.
                left_out_.push_back(formats::ogg::stream_codec(packet.packet, bytes));
                left_out_serials_.insert(serial);
                states_.pop_back();
                streams_.pop_back();
                index_of_serial_.erase(serial);
                return true;
            }
            streams_[index].headers[state.headers].assign(packet.packet, packet.packet + packet.bytes);
            ++state.headers;
            continue;
        }
        const std::int32_t samples = state.timing.samples(packet.packet, static_cast<std::size_t>(packet.bytes));
        if (samples >= 0) taken.push_back({packet, samples});
    }
    if (taken.empty()) return true;
    data_seen_ = true;

    const std::int64_t granule = lib_.ogg_page_granulepos(&page);
    // Positions are counted on from a page's granule by its packets'
    // samples; near INT64_MAX that count would overflow. 2^62 samples are
    // tens of thousands of years at any Vorbis rate: beyond it a granule is
    // damage, not a position.
    if (granule > kLargestGranule)
        return fail("has a page whose granule position " + std::to_string(granule) +
                    " lies past any stream's length");
    if (!state.anchored) {
        // The first data page places the stream: its granule less what its
        // packets add is where the first packet begins.
        std::int64_t added = 0;
        for (const TakenPacket& t : taken) added += t.samples;
        const std::int64_t start = granule >= 0 ? granule - added : 0;
        state.origin = std::max<std::int64_t>(start, 0);
        state.running = start;
        streams_[index].start_trim = -std::min<std::int64_t>(start, 0);
        state.anchored = true;
    }
    const bool eos = lib_.ogg_page_eos(&page) != 0;
    for (const TakenPacket& t : taken) {
        SourcePacket out;
        out.last = eos && &t == &taken.back();
        out.stream = index;
        if (!spare_.empty()) {
            out.data = std::move(spare_.back());
            spare_.pop_back();
        }
        if (keep_data_)
            out.data.assign(t.packet.packet, t.packet.packet + t.packet.bytes);
        else
            out.data.clear();
        out.start = state.running - state.origin;
        state.running += t.samples;
        // No packet ends past the page it ends on: the last page's granule
        // cuts the stream's last samples, with or without its end mark
        // (a writer stopped before it finished leaves none).
        if (granule >= 0) state.running = std::min(state.running, granule);
        out.end = state.running - state.origin;
        out.start = std::min(out.start, out.end);
        pending_bytes_ += out.data.size();
        pending_.push_back(std::move(out));
    }
    return true;
}

int OggSource::next(SourcePacket& packet) {
    ogg_page page;
    while (pending_.empty()) {
        if (failed_) return -1;
        const int result = read_page(page);
        if (result <= 0) return result;
        if (!take_page(page)) return -1;
    }
    // The caller's last packet goes back to be filled again.
    std::swap(packet, pending_.front());
    pending_bytes_ -= std::min(pending_bytes_, packet.data.size());
    spare_.push_back(std::move(pending_.front().data));
    pending_.pop_front();
    return 1;
}

}  // namespace mux::graph
