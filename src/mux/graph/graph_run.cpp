#include "mux/graph/graph_run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <new>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "formats/reference_time.h"
#include "mux/ogm/wide_product.h"
#include "mux/parts/write_part.h"

namespace mux::graph {
namespace {

using formats::kUnitsPerSecond;

// The video as the run reads it: reads fail once the run is cancelled,
// which ends the part's writing at the next frame.
class CancellableVideo final : public VideoInput {
public:
    CancellableVideo(VideoInput& video, const std::atomic<bool>& cancel) : video_(video), cancel_(cancel) {}
    const VideoFormat& format() const override { return video_.format(); }
    std::int32_t frame_count() const override { return video_.frame_count(); }
    bool is_key(std::int32_t frame) const override { return video_.is_key(frame); }
    bool read_frame(std::int32_t frame, Bytes& bytes) override { return !cancel_ && video_.read_frame(frame, bytes); }

private:
    VideoInput& video_;
    const std::atomic<bool>& cancel_;
};

GraphResult untraced(const std::string& why) {
    report_failure("the muxing graph cannot run: " + why);
    return kNotConnected;
}

std::int64_t video_end(const AviVideoInput& video) {
    const VideoFormat& format = video.format();
    if (!video.ok()) return 0;
    return static_cast<std::int64_t>(
        (WideProduct(static_cast<std::uint64_t>(video.frame_count())) * format.scale * kUnitsPerSecond / format.rate)
            .low());
}

}  // namespace

GraphResult trace_run_inputs(const FilterSet& graph, RunInputs& inputs) {
    const FilterNode* multiplexer = nullptr;
    const FilterNode* writer = nullptr;
    for (const auto& filter : graph.filters())
        if (filter->kind == FilterKind::file_writer && filter->pins[0]->peer != nullptr &&
            filter->pins[0]->peer->filter->kind == FilterKind::multiplexer) {
            writer = filter.get();
            multiplexer = filter->pins[0]->peer->filter;
            break;
        }
    if (writer == nullptr) return untraced("no file writer takes a multiplexer's output");
    if (writer->file_name.empty()) return untraced("the file writer has no file name");

    RunInputs found;
    found.out = writer->file_name;
    std::vector<int> ogg_streams;
    for (const auto& pin : multiplexer->pins) {
        const PinNode* from = pin->direction == PinDirection::input ? pin->peer : nullptr;
        if (from == nullptr) continue;
        if (from->filter->kind == FilterKind::splitter) {
            const auto& avi = from->filter->avi;
            if (!avi->ok())
                return untraced("the AVI's first video stream cannot be read, or has a frame rate or scale of 0");
            if (from->stream != avi->headers().first_video_stream())
                return untraced("the multiplexer's video is not the AVI's first video stream");
            found.video = avi;
        } else if (from->filter->kind == FilterKind::ogg_source) {
            if (found.ogg != nullptr && found.ogg != from->filter->ogg)
                return untraced("the multiplexer takes streams of two Ogg files");
            found.ogg = from->filter->ogg;
            ogg_streams.push_back(from->stream);
        }
    }
    if (found.video == nullptr) return untraced("the multiplexer takes no video");
    if (found.ogg == nullptr) return untraced("the multiplexer takes no Ogg file's streams");
    for (std::size_t i = 0; i < found.ogg->rates.size(); ++i)
        if (i >= ogg_streams.size() || ogg_streams[i] != static_cast<int>(i))
            return untraced("the multiplexer takes some of the Ogg file's streams only");
    inputs = std::move(found);
    return kOk;
}

std::int64_t material_end(const FilterSet& graph) {
    std::int64_t end = 0;
    for (const auto& filter : graph.filters()) {
        if (filter->avi != nullptr) end = std::max(end, video_end(*filter->avi));
        if (filter->ogg != nullptr)
            for (std::size_t i = 0; i < filter->ogg->rates.size(); ++i)
                if (filter->ogg->rates[i] > 0 && filter->ogg->samples[i] > 0)
                    end = std::max(end, static_cast<std::int64_t>(
                                            (WideProduct(static_cast<std::uint64_t>(filter->ogg->samples[i])) *
                                             kUnitsPerSecond / static_cast<std::uint64_t>(filter->ogg->rates[i]))
                                                .low()));
    }
    return end;
}

bool can_split_at(const FilterSet& graph, std::int64_t time) {
    SplitPlan plan;
    for (const auto& filter : graph.filters())
        if (filter->avi != nullptr && (!filter->avi->ok() || !plan_split(*filter->avi, {}, time, plan))) return false;
    return true;
}

PartRange range_between(const VideoInput& video, const OggInput& ogg, std::int64_t start, std::int64_t stop,
                        std::int64_t end) {
    PartRange range = whole_range(ogg.rates.size());
    SplitPlan plan;
    if (start > 0) {
        if (plan_split(video, ogg.rates, start, plan)) {
            range.first_frame = plan.frame;
            range.audio_begin = plan.samples;
        } else {
            range.first_frame = video.frame_count();
            range.audio_begin = ogg.samples;
        }
    }
    if (stop < end && plan_split(video, ogg.rates, stop, plan)) {
        range.end_frame = plan.frame;
        range.audio_end = plan.samples;
    }
    // A stream that ends before the part begins (a truncated file's) has
    // nothing in it: the part holds it empty.
    for (std::size_t i = 0; i < ogg.samples.size(); ++i)
        if (range.audio_begin[i] > 0 && range.audio_begin[i] >= ogg.samples[i]) range.audio_end[i] = range.audio_begin[i];
    return range;
}

GraphResult GraphRun::start(RunInputs inputs, const PartRange& range) {
    if (running_) return kOk;
    inputs_ = std::move(inputs);
    range_ = range;
    done_ = false;
    event_ = 0;
    cancel_ = false;
    try {
        thread_ = std::thread(&GraphRun::stream, this);
    } catch (const std::system_error& error) {
        report_failure(std::string("the muxing graph cannot start its streaming thread: ") + error.what());
        inputs_ = RunInputs{};
        return kOutOfMemory;
    }
    running_ = true;
    return kOk;
}

void GraphRun::stream() {
    // Nothing thrown may leave the thread: it ends the run as a failure,
    // said without asking for memory.
    bool completed = false;
    try {
        const std::string why = write_output();
        completed = why.empty();
        if (!completed && !cancel_) report_failure(why);
    } catch (const std::bad_alloc&) {
        if (!cancel_) std::fputs("the muxing ran out of memory\n", stderr);
    } catch (const std::exception& error) {
        if (!cancel_) std::fprintf(stderr, "the muxing stopped: %s\n", error.what());
    }
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    event_ = completed ? kEventComplete : kEventErrorAbort;
    ended_.notify_all();
}

std::string GraphRun::write_output() {
    const auto unwritable = [this] { return inputs_.out + ": cannot be written (" + std::strerror(errno) + ")"; };
    std::string why;
    if (!output_.open(inputs_.out.c_str())) {
        why = unwritable();
    } else {
        CancellableVideo video(*inputs_.video, cancel_);
        PartReport report;
        if (!write_part(inputs_.ogg->libraries->table(), video, inputs_.ogg->path.c_str(), range_, output_.file(),
                        report))
            why = std::ferror(output_.file()) ? unwritable() : report.error;
        else if (std::fflush(output_.file()) != 0 || std::ferror(output_.file()))
            why = unwritable();
    }
    return why;
}

GraphResult GraphRun::wait(std::int32_t timeout_ms, std::int32_t& event_code) {
    std::unique_lock<std::mutex> lock(mutex_);
    event_code = 0;
    if (!running_) return kWrongState;
    const auto ended = [this] { return done_; };
    if (timeout_ms < 0)
        ended_.wait(lock, ended);
    else if (!ended_.wait_for(lock, std::chrono::milliseconds(timeout_ms), ended))
        return kAbort;
    event_code = event_;
    return kOk;
}

GraphResult GraphRun::stop() {
    if (!running_) return kOk;
    cancel_ = true;
    thread_.join();
    running_ = false;
    GraphResult result = kOk;
    if (event_ != kEventComplete) {
        output_.abandon();
    } else if (!output_.commit()) {
        report_failure(inputs_.out + ": cannot be put in place (" + std::strerror(errno) + ")");
        result = kWriteFault;
    }
    inputs_ = RunInputs{};
    return result;
}

}  // namespace mux::graph
