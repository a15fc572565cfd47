#include "credits/picture/picture_credits.h"

#include <algorithm>
#include <cmath>

#include "credits/picture/picture_features.h"

namespace credits {
namespace {

struct Record {
    PictureSample sample;
    bool faint = false;
    std::vector<std::uint16_t> row_ink;
};

struct Run {
    std::size_t first = 0;  // records of the first and last text pictures
    std::size_t last = 0;
    double coverage = 0;    // text pictures among the run's pictures
    double seconds = 0;
};

// A dark picture between two pictures of text: black between cards, a line
// still below the picture's edge.
bool dark_gap(const Record& record) {
    return record.sample.dark_fraction >= 0.85;
}

// The last run of text pictures lasting `shortest` seconds or more, text
// pictures joined across up to a second of anything and up to five seconds of
// dark pictures.
std::optional<Run> last_run(const std::vector<Record>& records, double frame_seconds, double shortest) {
    std::optional<Run> found;
    std::size_t i = 0;
    while (i < records.size()) {
        if (!records[i].sample.text) {
            ++i;
            continue;
        }
        Run run;
        run.first = run.last = i;
        std::size_t texts = 1;
        bool all_dark = true;
        std::size_t j = i + 1;
        for (; j < records.size(); ++j) {
            if (records[j].sample.text) {
                const double gap = records[j].sample.seconds - records[run.last].sample.seconds;
                if (gap > 5.0 || (gap > 1.0 + frame_seconds && !all_dark)) break;
                run.last = j;
                ++texts;
                all_dark = true;
            } else {
                all_dark = all_dark && dark_gap(records[j]);
                if (records[j].sample.seconds - records[run.last].sample.seconds > 5.0) break;
            }
        }
        run.seconds = records[run.last].sample.seconds - records[run.first].sample.seconds + frame_seconds;
        run.coverage = static_cast<double>(texts) / static_cast<double>(run.last - run.first + 1);
        if (run.seconds >= shortest && run.coverage >= 0.5) found = run;
        i = run.last + 1;
    }
    return found;
}

// Text fading in or rising into view is faint before it counts as text: the
// run's ends move out over up to two seconds of faint pictures.
void widen_run(const std::vector<Record>& records, Run& run) {
    const double start = records[run.first].sample.seconds;
    while (run.first > 0 && records[run.first - 1].faint && start - records[run.first - 1].sample.seconds <= 2.0)
        --run.first;
    const double end = records[run.last].sample.seconds;
    while (run.last + 1 < records.size() && records[run.last + 1].faint &&
           records[run.last + 1].sample.seconds - end <= 2.0)
        ++run.last;
}

// Rolling text moves up between pictures a tenth of a second apart; cards
// stand. The step is short because credits repeat their lines' spacing: over
// half a second a roll may move its text most of a line's spacing, and a
// shift down to the next line matches as well.
CreditsKind run_kind(const std::vector<Record>& records, const Run& run, double fps) {
    const std::size_t step = static_cast<std::size_t>(std::max(1.0, std::round(fps / 10)));
    int pairs = 0, rising = 0, falling = 0, standing = 0;
    for (std::size_t i = run.first; i + step <= run.last; i += step) {
        const Record& a = records[i];
        const Record& b = records[i + step];
        if (!a.sample.text || !b.sample.text) continue;
        const int reach = static_cast<int>(a.row_ink.size() / 8);
        const int shift = profile_shift(a.row_ink, b.row_ink, reach);
        ++pairs;
        if (shift < 0) ++rising;
        else if (shift > 0) ++falling;
        else ++standing;
    }
    if (pairs < 4) return CreditsKind::unknown;
    if (rising >= pairs * 0.4 && falling <= pairs * 0.1) return CreditsKind::rolling;
    if (standing >= pairs * 0.7) return CreditsKind::cards;
    return CreditsKind::unknown;
}

}  // namespace

const char* credits_kind_name(CreditsKind kind) {
    switch (kind) {
        case CreditsKind::rolling: return "rolling";
        case CreditsKind::cards: return "cards";
        case CreditsKind::unknown: break;
    }
    return "unknown";
}

PictureCredits find_credits_in_pictures(FilmFrames& film, const PictureSearch& search) {
    const FilmFacts facts = film.facts();
    PictureCredits result;
    if (!(facts.fps > 0) || !(facts.duration_seconds > 0)) return result;
    const double frame_seconds = 1.0 / facts.fps;
    std::vector<Record> records;
    std::optional<Run> run;
    double to = facts.duration_seconds + 1.0;  // past the end: the last picture whatever the stream's rounding
    double from = to;
    // The pictures of the windows read when no run is found: the most the
    // search reads but for credits longer than the search itself.
    const double windows = std::ceil((search.longest_search_seconds + 1.0) / search.window_seconds);
    const std::int64_t most = std::max<std::int64_t>(
        1, std::min(facts.frame_count,
                    static_cast<std::int64_t>(std::llround(windows * search.window_seconds * facts.fps))));
    std::int64_t read_so_far = 0;
    while (from > 0) {
        from = std::max(0.0, from - search.window_seconds);
        std::vector<Record> window;
        const bool read = film.read(from, to, [&](std::int64_t frame, const Picture& picture) {
            const PictureFeatures features = measure_picture(picture);
            Record record;
            record.sample.frame = frame;
            record.sample.seconds = static_cast<double>(frame) * frame_seconds;
            record.sample.dark_fraction = features.dark_fraction;
            record.sample.text_ink = features.text_ink;
            record.sample.text = features.text;
            record.faint = features.faint_text;
            record.row_ink = features.row_ink;
            window.push_back(std::move(record));
            ++read_so_far;
            if (search.step && !search.step(std::min(read_so_far, most), most)) result.cancelled = true;
            return !result.cancelled;
        });
        if (result.cancelled) return result;
        result.read_failed = result.read_failed || !read;
        // A reader may hand over a picture twice where a seek lands inside
        // the previous window; the later window's own pictures win.
        if (!records.empty())
            while (!window.empty() && window.back().sample.frame >= records.front().sample.frame) window.pop_back();
        records.insert(records.begin(), std::make_move_iterator(window.begin()), std::make_move_iterator(window.end()));
        to = from;
        result.searched_from_seconds = from;
        run = last_run(records, frame_seconds, search.shortest_credits_seconds);
        if (run && run->first > 0 &&
            records[run->first].sample.seconds - records.front().sample.seconds >= search.film_before_seconds)
            break;
        if (!run && facts.duration_seconds - from >= search.longest_search_seconds) break;
    }
    // A search that stops sooner, having found its run, is done all the same.
    if (search.step && read_so_far < most && !search.step(most, most)) {
        result.cancelled = true;
        return result;
    }
    result.pictures_read = static_cast<std::int64_t>(records.size());
    if (run) {
        const CreditsKind kind = run_kind(records, *run, facts.fps);
        const double coverage = run->coverage;
        widen_run(records, *run);
        result.found = true;
        result.first_frame = records[run->first].sample.frame;
        result.last_frame = records[run->last].sample.frame;
        result.first_seconds = records[run->first].sample.seconds;
        result.last_seconds = records[run->last].sample.seconds;
        result.kind = kind;
        result.confidence = coverage * (0.5 + 0.5 * std::min(1.0, run->seconds / 20.0));
    }
    result.samples.reserve(records.size());
    for (const Record& record : records) result.samples.push_back(record.sample);
    return result;
}

std::optional<Picture> picture_at(FilmFrames& film, std::int64_t frame) {
    const FilmFacts facts = film.facts();
    if (!(facts.fps > 0) || frame < 0) return std::nullopt;
    const double at = static_cast<double>(frame) / facts.fps;
    std::optional<Picture> found;
    film.read(std::max(0.0, at - 0.5 / facts.fps), at + 0.5 / facts.fps, [&](std::int64_t read, const Picture& picture) {
        if (read != frame) return true;
        found = picture;
        return false;
    });
    return found;
}

}  // namespace credits
