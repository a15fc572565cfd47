#include "mux/parts/part_sizes.h"

#include <algorithm>

#include "mux/input/merged_sources.h"
#include "mux/ogm/ogm_writer.h"
#include "mux/parts/split_plan.h"

namespace mux::graph {
namespace {

// Bytes of packets between two steps of the audio index: a part's bound
// counts up to a step too many at either end.
constexpr std::uint64_t kAudioStepBytes = 1024;
constexpr std::uint64_t kPageHeaderBytes = 27;

// The pages libogg makes of packets of given sizes, counted from their
// lacing values alone (no page is built, nothing checksummed): libogg's
// rules for cutting pages. The first page holds the first packet only; a
// page ends at 255 lacing values, or once it holds more than 4096 bytes
// and its last four lacing values, at least, each ended a packet; a flush
// or the stream's end puts out what is left.
class PageCounter {
public:
    void packet(std::size_t size, bool last) {
        lacing_.insert(lacing_.end(), size / 255, 255);
        lacing_.push_back(static_cast<std::uint8_t>(size % 255));
        ended_ = ended_ || last;
    }
    // Takes out the pages that are full (flush: all pages), counting their bytes.
    void pages(bool flush) {
        while (cut(flush || ended_ || !begun_)) {
        }
    }
    std::uint64_t bytes() const { return bytes_; }

private:
    bool cut(bool force) {
        const std::size_t fill = lacing_.size() - head_;
        const std::size_t most = std::min<std::size_t>(fill, 255);
        if (most == 0) return false;
        std::size_t values = 0;
        std::uint64_t body = 0;
        if (!begun_) {
            while (values < most && lacing_[head_ + values] == 255) body += lacing_[head_ + values++];
            if (values < most) body += lacing_[head_ + values++];
        } else {
            int packets_done = 0, packet_just_done = 0;
            for (; values < most; ++values) {
                if (body > 4096 && packet_just_done >= 4) {
                    force = true;
                    break;
                }
                const std::uint8_t value = lacing_[head_ + values];
                body += value;
                packet_just_done = value < 255 ? ++packets_done : 0;
            }
            if (values == 255) force = true;
        }
        if (!force) return false;
        begun_ = true;
        bytes_ += kPageHeaderBytes + values + body;
        head_ += values;
        if (head_ > 4096 && head_ * 2 > lacing_.size()) {
            lacing_.erase(lacing_.begin(), lacing_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
        return true;
    }

    std::vector<std::uint8_t> lacing_;
    std::size_t head_ = 0;
    bool begun_ = false;  // the first page is out
    bool ended_ = false;
    std::uint64_t bytes_ = 0;
};

// The video pages of a run of frames as OgmWriter pages them: a packet per
// frame with its prefix (a dropped frame lengthens the one before), a new
// page at every key frame, the first packet of a file alone on its page.
std::uint64_t video_page_bytes(VideoInput& video, std::int32_t first, std::int32_t end, bool first_of_file) {
    PageCounter counter;
    counter.packet(1, false);  // stands for the stream's headers, paged before
    counter.pages(true);
    const std::uint64_t before = counter.bytes();
    bool holding = false, held_key = false;
    std::uint32_t held_size = 0;
    std::int64_t held_frames = 0, packets = first_of_file ? 0 : 1;
    const auto emit = [&](bool last) {
        std::uint8_t prefix[8];
        const std::size_t count = video_packet_prefix(held_key, held_frames, prefix);
        if (held_key && packets > 0) counter.pages(true);
        counter.packet(count + held_size, last);
        counter.pages(packets == 0 || last);
        ++packets;
    };
    for (std::int32_t frame = first; frame < end; ++frame) {
        const std::uint32_t size = video.frame_size(frame);
        if (size == 0) {
            if (holding) ++held_frames;
            continue;
        }
        if (holding) emit(false);
        holding = true;
        held_key = video.is_key(frame);
        held_size = size;
        held_frames = 1;
    }
    if (holding) emit(true);
    return counter.bytes() - before;
}

// The header pages: each stream's first packet on a page of its own, the
// others of the stream on the pages after it.
std::uint64_t header_page_bytes(const std::vector<std::vector<std::size_t>>& streams) {
    std::uint64_t bytes = 0;
    for (const auto& sizes : streams) {
        PageCounter counter;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            counter.packet(sizes[i], false);
            if (i == 0) counter.pages(true);
        }
        counter.pages(true);
        bytes += counter.bytes();
    }
    return bytes;
}

}  // namespace

bool PartSizes::build(const ogg::OggFunctionTable& lib, VideoInput& video, const char* ogg_path) {
    MergedSources source;
    if (!source.open(lib, ogg_path, {})) {
        error_ = source.error();
        return false;
    }
    return build(video, source);
}

bool PartSizes::build(VideoInput& video, PacketSource& source) {
    video_ = &video;
    std::vector<std::vector<std::size_t>> headers;
    headers.push_back({video_stream_header(video.format()).size(), video_comment_header(kWriterVendor).size()});
    // An OGM audio stream's data packets each begin with a flag byte and
    // their duration in samples.
    std::vector<bool> prefixed;
    for (const VorbisStream& stream : source.streams()) {
        rates_.push_back(stream.rate);
        prefixed.push_back(stream.frame_samples > 0);
        if (stream.frame_samples > 0) {
            headers.push_back({stream.headers[0].size(), stream.headers[1].size()});
        } else {
            headers.push_back({stream.headers[0].size(), stream.headers[1].size(), stream.headers[2].size()});
        }
    }
    header_bytes_ = header_page_bytes(headers);

    audio_.assign(rates_.size(), AudioIndex{});
    std::vector<AudioStep> running(rates_.size());
    SourcePacket packet;
    int result;
    while ((result = source.next(packet)) == 1) {
        AudioIndex& index = audio_[packet.stream];
        AudioStep& step = running[packet.stream];
        step.end = packet.end;
        std::uint8_t prefix[8];
        const std::uint64_t size =
            (prefixed[packet.stream] ? video_packet_prefix(true, packet.end - packet.start, prefix) : 0) +
            packet.data.size();
        step.bytes += size;
        ++step.packets;
        index.largest_packet = std::max<std::uint64_t>(index.largest_packet, size);
        if (index.steps.empty() || step.bytes >= index.steps.back().bytes + kAudioStepBytes) index.steps.push_back(step);
    }
    if (result < 0) {
        error_ = source.error();
        return false;
    }
    for (std::size_t i = 0; i < audio_.size(); ++i)
        if (audio_[i].steps.empty() || audio_[i].steps.back().packets != running[i].packets)
            audio_[i].steps.push_back(running[i]);

    const std::int32_t count = video.frame_count();
    points_ = {0};
    std::int32_t first_key = -1;
    for (std::int32_t frame = 0; frame < count; ++frame) {
        if (!video.is_key(frame)) continue;
        if (first_key >= 0) points_.push_back(frame);
        if (first_key < 0) first_key = frame;
    }
    if (count > 0) points_.push_back(count);
    video_before_.assign(points_.size(), 0);
    for (std::size_t i = 0; i + 1 < points_.size(); ++i)
        video_before_[i + 1] = video_before_[i] + video_page_bytes(video, points_[i], points_[i + 1], false);
    first_segment_.assign(points_.size(), 0);
    return true;
}

std::uint64_t PartSizes::video_bytes_as_first(std::size_t segment) {
    if (first_segment_[segment] == 0)
        first_segment_[segment] = video_page_bytes(*video_, points_[segment], points_[segment + 1], true);
    return first_segment_[segment];
}

std::int64_t PartSizes::point_sample(std::size_t point, std::size_t stream) const {
    const std::int64_t delay = stream < delays_.size() ? delays_[stream] : 0;
    return frame_start_sample(video_->format(), points_[point], rates_[stream]) - delay;
}

std::uint64_t PartSizes::audio_bytes(std::size_t stream, std::int64_t from, std::int64_t to) const {
    const AudioIndex& index = audio_[stream];
    // The packets from the last step ending at or before `from` to the
    // first one reaching `to`, and the one before them, which primes the
    // decoder of a part that begins at a split.
    std::uint64_t bytes = 0, packets = 0;
    const auto before = std::upper_bound(index.steps.begin(), index.steps.end(), from,
                                         [](std::int64_t at, const AudioStep& step) { return at < step.end; });
    if (before != index.steps.begin()) {
        bytes = std::prev(before)->bytes;
        packets = std::prev(before)->packets;
    }
    auto reach = index.steps.end() - 1;
    if (to >= 0)
        reach = std::min(reach, std::lower_bound(index.steps.begin(), index.steps.end(), to,
                                                 [](const AudioStep& step, std::int64_t at) { return step.end < at; }));
    const std::uint64_t payload = reach->bytes - std::min(bytes, reach->bytes) + index.largest_packet;
    const std::uint64_t lacing = payload / 255 + (reach->packets - std::min(packets, reach->packets)) + 1;
    // libogg closes a page only past 4096 bytes or at 255 lacing values;
    // besides those, a part's audio has at most its start and end pages.
    const std::uint64_t pages = payload / 4096 + lacing / 255 + 3;
    return payload + lacing + kPageHeaderBytes * pages;
}

std::uint64_t PartSizes::video_bytes(std::size_t from, std::size_t to) {
    return video_bytes_as_first(from) + (video_before_[to] - video_before_[from + 1]);
}

void PartSizes::add_timed_bytes(std::vector<TimedBytes> items, bool leading) {
    std::stable_sort(items.begin(), items.end(),
                     [](const TimedBytes& a, const TimedBytes& b) { return a.time < b.time; });
    TimedGroup group;
    group.leading = leading;
    group.before.push_back(0);
    for (const TimedBytes& item : items) {
        group.times.push_back(item.time);
        group.before.push_back(group.before.back() + item.bytes);
    }
    timed_.push_back(std::move(group));
}

std::uint64_t PartSizes::timed_bytes(std::int64_t start, std::int64_t end) const {
    std::uint64_t bytes = 0;
    for (const TimedGroup& group : timed_) {
        const auto first = std::lower_bound(group.times.begin(), group.times.end(), start);
        const auto last = end < 0 ? group.times.end() : std::lower_bound(first, group.times.end(), end);
        std::size_t from = static_cast<std::size_t>(first - group.times.begin());
        const std::size_t to = static_cast<std::size_t>(last - group.times.begin());
        if (group.leading && from > 0) --from;
        if (to > from) bytes += group.before[to] - group.before[from];
    }
    return bytes;
}

std::uint64_t PartSizes::part_bytes(std::size_t from, std::size_t to) {
    const bool to_end = to + 1 == points_.size();
    std::uint64_t bytes = header_bytes_ + video_bytes(from, to) +
                          timed_bytes(frame_time(video_->format(), points_[from]),
                                      to_end ? -1 : frame_time(video_->format(), points_[to]));
    for (std::size_t s = 0; s < rates_.size(); ++s) {
        const std::int64_t end = to_end ? -1 : point_sample(to, s);
        // A part that ends before a delayed stream begins holds none of it.
        if (to_end || end > 0) bytes += audio_bytes(s, std::max<std::int64_t>(point_sample(from, s), 0), end);
    }
    return bytes;
}

std::uint64_t PartSizes::bytes_before(std::size_t at) const {
    std::uint64_t bytes = header_bytes_ + video_before_[at];
    if (at > 0) bytes += timed_bytes(0, frame_time(video_->format(), points_[at]));
    for (std::size_t s = 0; s < rates_.size(); ++s) {
        const auto& steps = audio_[s].steps;
        const std::int64_t sample = point_sample(at, s);
        const auto reach = std::upper_bound(steps.begin(), steps.end(), sample,
                                            [](std::int64_t x, const AudioStep& step) { return x < step.end; });
        if (reach != steps.begin()) bytes += std::prev(reach)->bytes;
    }
    return bytes;
}

}  // namespace mux::graph
