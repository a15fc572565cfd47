/*
 * Turns a connected graph into an output file. trace_run_inputs() follows the links back from the
 * file writer to the AVI and the Ogg file, range_between() turns two times into frame and sample
 * bounds, and GraphRun streams that range on its own thread. The thread hands done_ and event_ to
 * wait() under the mutex, while cancel_ and frames_ are atomics. The end of the streaming does not
 * finish the file: stop() joins the thread, then commits or abandons the output.
 */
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
#include "platform/file_names.h"
#include "platform/messages.h"

namespace mux::graph {
namespace {

using formats::kUnitsPerSecond;

// The video as the run reads it: reads fail once the run is cancelled,
// which ends the part's writing at the next frame; each frame read is
// counted, for the caller's progress.
class CancellableVideo final : public VideoInput {
public:
    CancellableVideo(VideoInput& video, const std::atomic<bool>& cancel, std::atomic<std::int64_t>& frames)
        : video_(video), cancel_(cancel), frames_(frames) {}
    const VideoFormat& format() const override { return video_.format(); }
    std::int32_t frame_count() const override { return video_.frame_count(); }
    bool is_key(std::int32_t frame) const override { return video_.is_key(frame); }
    bool read_frame(std::int32_t frame, Bytes& bytes) override {
        if (cancel_ || !video_.read_frame(frame, bytes)) return false;
        frames_.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

private:
    VideoInput& video_;
    const std::atomic<bool>& cancel_;
    std::atomic<std::int64_t>& frames_;
};

[[noreturn]] void untraced(const std::string& why) {
    throw GraphFailure(kNotConnected, "the muxing graph cannot run: " + why);
}

std::int64_t video_end(const AviVideoInput& video) {
    const VideoFormat& format = video.format();
    // A video that is not ok may have a rate of 0, so this comes before the division. With 250
    // frames, scale 1 and rate 25, the end is 250 * 1 * 10,000,000 / 25 = 100,000,000 units, or 10
    // seconds.
    if (!video.ok()) return 0;
    return static_cast<std::int64_t>(
        (WideProduct(static_cast<std::uint64_t>(video.frame_count())) * format.scale * kUnitsPerSecond / format.rate)
            .low());
}

}  // namespace

void trace_run_inputs(const FilterSet& graph, RunInputs& inputs) {
    const FilterNode* multiplexer = nullptr;
    const FilterNode* writer = nullptr;
    // The first writer fed by a multiplexer is taken and later ones are not looked at. A file
    // writer must have its input as pins[0].
    for (const auto& filter : graph.filters())
        if (filter->kind == FilterKind::file_writer && filter->pins[0]->peer != nullptr &&
            filter->pins[0]->peer->filter->kind == FilterKind::multiplexer) {
            writer = filter.get();
            multiplexer = filter->pins[0]->peer->filter;
            break;
        }
    if (writer == nullptr) untraced("no file writer takes a multiplexer's output");
    if (writer->file_name.empty()) untraced("the file writer has no file name");

    // Gathered in a local and moved out at the end, so a throw on the way leaves the caller's
    // `inputs` unchanged.
    RunInputs found;
    found.out = writer->file_name;
    std::vector<int> ogg_streams;
    for (const auto& pin : multiplexer->pins) {
        const PinNode* from = pin->direction == PinDirection::input ? pin->peer : nullptr;
        if (from == nullptr) continue;
        if (from->filter->kind == FilterKind::splitter) {
            const auto& avi = from->filter->avi;
            if (!avi->ok())
                untraced("the AVI's first video stream cannot be read, or has a frame rate or scale of 0");
            if (from->stream != avi->headers().first_video_stream())
                untraced("the multiplexer's video is not the AVI's first video stream");
            found.video = avi;
        } else if (from->filter->kind == FilterKind::ogg_source) {
            // Compares the shared objects, not the paths: several pins of one source pass, two
            // OggInputs for the same path do not.
            if (found.ogg != nullptr && found.ogg != from->filter->ogg)
                untraced("the multiplexer takes streams of two Ogg files");
            found.ogg = from->filter->ogg;
            ogg_streams.push_back(from->stream);
        }
    }
    if (found.video == nullptr) untraced("the multiplexer takes no video");
    if (found.ogg == nullptr) untraced("the multiplexer takes no Ogg file's streams");
    // The Ogg input connected at place i must carry stream i. With two streams, 0 then 1 passes, 0
    // alone fails at i = 1, and 1 then 0 fails at i = 0.
    for (std::size_t i = 0; i < found.ogg->rates.size(); ++i)
        if (i >= ogg_streams.size() || ogg_streams[i] != static_cast<int>(i))
            untraced("the multiplexer takes some of the Ogg file's streams only");
    inputs = std::move(found);
}

std::int64_t material_end(const FilterSet& graph) {
    std::int64_t end = 0;
    for (const auto& filter : graph.filters()) {
        if (filter->avi != nullptr) end = std::max(end, video_end(*filter->avi));
        // 441,000 samples at a rate of 44,100 end at 100,000,000 units. A stream with a rate of 0
        // is passed over, as it would divide by zero.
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
    // Only whether a plan exists counts; the plan itself is dropped. A graph without an AVI
    // answers true.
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
        // For a time inside the material, a stop makes the same plan_split call, so the part
        // ending there and the part beginning there share their bounds. Where no split can be
        // placed, the first part keeps everything and the second begins at the end of each stream,
        // so nothing is written twice.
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
    // The run's state is set before the thread exists, so stream() can read it without the lock.
    // An abandon() made before this point is forgotten.
    inputs_ = std::move(inputs);
    range_ = range;
    done_ = false;
    event_ = 0;
    cancel_ = false;
    abandoned_ = false;
    frames_ = 0;
    // The streaming speaks to the sink of the call that started it, and
    // reads its names in that call's form.
    platform::MessageSink* const sink = platform::current_sink();
    const platform::NameForm names = platform::current_name_form();
    try {
        // The thread holds `this` and the sink as bare pointers, so both must live until stop()
        // has joined it.
        thread_ = std::thread([this, sink, names] {
            const platform::MessageScope messages(sink);
            const platform::NameFormScope name_form(names);
            stream();
        });
    } catch (const std::system_error& error) {
        inputs_ = RunInputs{};
        throw GraphFailure(kOutOfMemory,
                           std::string("the muxing graph cannot start its streaming thread: ") + error.what());
    }
    running_ = true;
    return kOk;
}

void GraphRun::stream() {
    // Nothing thrown may leave the thread: it ends the run as a failure,
    // said without asking for memory.
    bool completed = false;
    try {
        write_output();
        completed = true;
    } catch (const platform::Failure& failure) {
        // A cancelled run fails on purpose at its next frame, so that failure is not reported.
        if (!cancel_) platform::say(platform::MessageLevel::error, failure.what());
    } catch (const std::bad_alloc&) {
        if (!cancel_) {
            try {
                platform::say(platform::MessageLevel::error, "the muxing ran out of memory");
            } catch (...) {
            }
        }
    } catch (const std::exception& error) {
        if (!cancel_) platform::say(platform::MessageLevel::error, std::string("the muxing stopped: ") + error.what());
    }
    // done_ changes under the mutex, or wait() could test it, miss the notification and sleep on.
    // Whoever sees done_ set also sees the final event_.
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    event_ = completed ? kEventComplete : kEventErrorAbort;
    ended_.notify_all();
}

void GraphRun::write_output() {
    const auto unwritable = [this] {
        return platform::Failure(inputs_.out + ": cannot be written (" + std::strerror(errno) + ")");
    };
    if (!output_.open(inputs_.out.c_str())) throw unwritable();
    CancellableVideo video(*inputs_.video, cancel_, frames_);
    PartReport report;
    // The output's error flag tells a failed write from other failures, whose reason is in the
    // report.
    if (!write_part(inputs_.ogg->libraries->table(), video, inputs_.ogg->path.c_str(), range_, output_.file(), report))
        throw std::ferror(output_.file()) ? unwritable() : platform::Failure(report.error);
    // Buffered bytes can still fail to be written, so they are pushed out while that can still
    // turn the run into an abort.
    if (std::fflush(output_.file()) != 0 || std::ferror(output_.file())) throw unwritable();
}

GraphResult GraphRun::wait(std::int32_t timeout_ms, std::int32_t& event_code) {
    std::unique_lock<std::mutex> lock(mutex_);
    event_code = 0;
    if (!running_) return kWrongState;
    const auto ended = [this] { return done_; };
    // A timeout of 0 only polls. Running out of time leaves event_code at 0 and the run going, so
    // wait() may be called again.
    if (timeout_ms < 0)
        ended_.wait(lock, ended);
    else if (!ended_.wait_for(lock, std::chrono::milliseconds(timeout_ms), ended))
        return kAbort;
    event_code = event_;
    return kOk;
}

// A graph released while running stops as by Stop, its failure said to
// the sink of the call that releases it.
GraphRun::~GraphRun() {
    try {
        stop();
    } catch (const std::exception& failure) {
        try {
            platform::say(platform::MessageLevel::error, failure.what());
        } catch (...) {
        }
    }
}

GraphResult GraphRun::stop() {
    if (!running_) return kOk;
    // Set before the join, which would otherwise last until the whole range was written.
    cancel_ = true;
    thread_.join();
    running_ = false;
    // After the join nothing else writes event_, so no lock is needed. abandoned_ is tested too,
    // because abandon() may come when event_ already says complete.
    const bool completed = event_ == kEventComplete && !abandoned_;
    if (!completed) output_.abandon();
    const bool placed = completed && output_.commit();
    const std::string out = std::move(inputs_.out);
    // Released before the throw below, so a failed commit does not keep the input files held.
    inputs_ = RunInputs{};
    if (completed && !placed)
        throw GraphFailure(kWriteFault, out + ": cannot be put in place (" + std::strerror(errno) + ")");
    return kOk;
}

}  // namespace mux::graph
