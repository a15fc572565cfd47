/*
 * Turns a split request into consecutive part ranges. Whatever the kind of request, plan_parts
 * first gathers the frames to split at in one ordered set, then cuts the material at them in a
 * single pass. Times and frames reach the set through plan_split_at_frame; sizes and shares are
 * worked out on the split points of PartSizes by size_points and share_points, which return
 * indexes that are turned into frames afterwards.
 */
#include "mux/parts/split_planner.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "formats/reference_time.h"

namespace mux::graph {
namespace {

std::string seconds_text(std::int64_t time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", formats::to_seconds(time));
    return text;
}

// The split points (indexes into sizes.points()) where each part of a size
// split ends: as far as each part stays within `size`.
bool size_points(PartSizes& sizes, std::uint64_t size, std::int32_t max_parts, std::vector<std::size_t>& ends,
                 std::string& error) {
    const std::size_t last = sizes.points().size() - 1;
    std::size_t from = 0;
    while (from < last) {
        // The part beginning at `from` is the last one allowed, so it has to take all that is
        // left; no end is added for it, as the end of the video is implied.
        if (max_parts > 0 && ends.size() + 1 == static_cast<std::size_t>(max_parts)) {
            if (sizes.part_bytes(from, last) > size) {
                error = std::to_string(max_parts) + " parts of at most " + std::to_string(size) +
                        " bytes cannot hold the material";
                return false;
            }
            break;
        }
        // Passing this test also makes from + 1 an end that fits, which the search below relies
        // on.
        if (sizes.part_bytes(from, from + 1) > size) {
            error = "a part of frames " + std::to_string(sizes.points()[from]) + " to " +
                    std::to_string(sizes.points()[from + 1] - 1) + " takes more than " + std::to_string(size) +
                    " bytes, and a part can only begin at a key frame";
            return false;
        }
        // part_bytes grows with the part's end: the last end that fits.
        std::size_t low = from + 1, high = last;
        // `low` is an end that fits throughout. The middle is rounded up so that low = mid moves
        // on: with low 3 and high 4, rounding down would give 3 again and never finish.
        while (low < high) {
            const std::size_t mid = low + (high - low + 1) / 2;
            if (sizes.part_bytes(from, mid) <= size)
                low = mid;
            else
                high = mid - 1;
        }
        if (low == last) break;
        ends.push_back(low);
        from = low;
    }
    return true;
}

// The split points nearest to `parts` equal shares of the whole.
std::vector<std::size_t> share_points(PartSizes& sizes, std::int32_t parts) {
    const std::size_t last = sizes.points().size() - 1;
    const double whole = static_cast<double>(sizes.bytes_before(last));
    std::vector<std::size_t> ends;
    std::size_t at = 1;
    // With 0, 20, 45, 70 and 100 bytes before the five points and three parts, the targets are
    // 33.3 and 66.7: 45 is nearer the first than 20, and 70 is taken for the second. `at` moves on
    // after each share, so no part is empty, and too few points give fewer parts.
    for (std::int32_t share = 1; share < parts && at < last; ++share) {
        const double target = whole * share / parts;
        while (at + 1 < last && static_cast<double>(sizes.bytes_before(at + 1)) <= target) ++at;
        if (at + 1 < last && target - static_cast<double>(sizes.bytes_before(at)) >
                                 static_cast<double>(sizes.bytes_before(at + 1)) - target)
            ++at;
        if (ends.empty() || at > ends.back()) ends.push_back(at);
        ++at;
    }
    return ends;
}

}  // namespace

bool plan_parts(const SplitRequest& request, const VideoInput& video, const std::vector<long>& rates,
                PartSizes* sizes, std::vector<PartRange>& parts, std::vector<PlanNote>& notes, std::string& error) {
    const std::int32_t count = video.frame_count();
    // A set, so that requests may come in any order and two that land on one key frame split once.
    std::set<std::int32_t> frames;
    const auto at_frame = [&](std::int32_t asked, const std::string& what) {
        SplitPlan plan;
        // The end is tested here because plan_split_at_frame would hold a later frame to the last
        // one and split there.
        if (asked >= count || !plan_split_at_frame(video, rates, asked, plan)) {
            notes.push_back({what + " is at or past the end of the video, or it has no key frame to split at: "
                                    "no split there"});
            return;
        }
        if (!frames.insert(plan.frame).second)
            notes.push_back({what + " lands on the split at frame " + std::to_string(plan.frame) + " already made"});
    };
    const VideoFormat& format = video.format();
    switch (request.kind) {
        case SplitRequest::Kind::none: break;
        case SplitRequest::Kind::times:
            for (std::int64_t time : request.times)
                at_frame(std::min(frame_shown_at(format, time), count), "the time " + seconds_text(time));
            break;
        case SplitRequest::Kind::frames:
            for (std::int32_t frame : request.frames) at_frame(frame, "frame " + std::to_string(frame));
            break;
        case SplitRequest::Kind::size:
        case SplitRequest::Kind::parts: {
            // With fewer than two points there is no segment to measure, and the material stays
            // one part.
            if (sizes == nullptr || sizes->points().size() < 2) break;
            std::vector<std::size_t> ends;
            if (request.kind == SplitRequest::Kind::size) {
                if (!size_points(*sizes, request.size, request.max_parts, ends, error)) return false;
            } else {
                ends = share_points(*sizes, request.parts);
            }
            for (std::size_t end : ends) frames.insert(sizes->points()[end]);
            break;
        }
    }
    std::vector<std::int32_t> splits(frames.begin(), frames.end());
    // Five splits under a limit of 3 keep the first two. A size request does not come here with
    // too many, as size_points stops at the limit itself.
    if (request.max_parts > 0 && splits.size() + 1 > static_cast<std::size_t>(request.max_parts)) {
        notes.push_back({"only " + std::to_string(request.max_parts) + " parts are made; the last holds the rest"});
        splits.resize(static_cast<std::size_t>(request.max_parts) - 1);
    }
    parts.assign(1, whole_range(rates.size()));
    // Each split closes the part made last and opens one from the same frame and samples, so
    // neighbours meet without gap or overlap: splits at 100 and 250 give frames 0 to 99, 100 to
    // 249, and 250 to the end.
    for (std::int32_t frame : splits) {
        SplitPlan plan;
        plan.frame = frame;
        for (long rate : rates) plan.samples.push_back(frame_start_sample(format, frame, rate));
        parts.back().end_frame = frame;
        parts.back().audio_end = plan.samples;
        parts.push_back(part_from(plan));
    }
    return true;
}

}  // namespace mux::graph
