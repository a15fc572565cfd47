#include "mux/author/author_ogm.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "formats/reference_time.h"
#include "mux/input/audio_file_source.h"
#include "mux/input/avi_video_input.h"
#include "mux/input/merged_sources.h"
#include "mux/ogm/ogg_libraries.h"
#include "mux/ogm/ogm_writer.h"
#include "mux/part_file.h"
#include "platform/file_identity.h"
#include "platform/file_kind.h"
#include "platform/output_place.h"
#include "platform/safe_output.h"

namespace mux::graph {

using formats::text::Chapter;
using formats::text::Cue;

namespace {

bool fail(AuthorResult& result, const std::string& why) {
    result.error = why;
    return false;
}

// Each part written under its temporary name, none put in place before
// all are complete.
class SafeParts final : public PartOutputs {
public:
    explicit SafeParts(const std::vector<std::string>& names) : names_(names), outputs_(names.size()) {}

    std::FILE* open(std::size_t index, std::string& why) override {
        outputs_[index] = std::make_unique<platform::SafeOutput>();
        if (outputs_[index]->open(names_[index].c_str())) return outputs_[index]->file();
        why = names_[index] + ": cannot be written (" + std::strerror(errno) + ")";
        unopened_ = true;
        return nullptr;
    }
    bool unopened() const { return unopened_; }
    bool close(std::size_t index, std::string& why) override {
        if (outputs_[index]->finish()) return true;
        why = names_[index] + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    // Why writing failed, when the part being written could not be written:
    // which part, and the system's reason.
    std::string write_failure() const {
        for (std::size_t i = 0; i < outputs_.size(); ++i)
            if (outputs_[i] != nullptr && outputs_[i]->file() != nullptr && std::ferror(outputs_[i]->file()))
                return names_[i] + ": cannot be written (" + std::strerror(errno) + ")";
        return "";
    }
    // Puts every part in place, all or none; false (`why` says which) when
    // one cannot be.
    bool commit(std::string& why) {
        std::vector<platform::SafeOutput*> outputs;
        for (std::size_t i = 0; i < outputs_.size(); ++i) {
            if (outputs_[i] == nullptr) {
                why = names_[i] + ": was never begun; no part was put in place";
                return false;
            }
            outputs.push_back(outputs_[i].get());
        }
        std::size_t failed = 0;
        if (platform::SafeOutput::commit_together(outputs.data(), outputs.size(), failed)) return true;
        why = names_[failed] + ": cannot be put in place (" + std::strerror(errno) + "); no part was";
        return false;
    }

private:
    const std::vector<std::string>& names_;
    std::vector<std::unique_ptr<platform::SafeOutput>> outputs_;
    bool unopened_ = false;
};

// An output may not be an input, nor a folder; the parts of a split are
// files of their own, so a part's name must be a regular file or free, and
// no two of them, nor a part and OUT, may reach one file (through a link).
bool check_outputs(const AuthorJob& job, const std::vector<std::string>& names, AuthorResult& result) {
    std::vector<std::string> inputs = {job.avi, job.ogg};
    inputs.insert(inputs.end(), job.audio.begin(), job.audio.end());
    inputs.insert(inputs.end(), job.other_inputs.begin(), job.other_inputs.end());
    std::map<platform::FileDestination, std::string> reached;
    if (names.size() > 1) reached.emplace(platform::file_destination(platform::output_place(job.out.c_str()).path.c_str()), job.out);
    for (const std::string& name : names) {
        const platform::FileKind kind = platform::path_kind(name.c_str());
        if (kind == platform::FileKind::folder) return fail(result, "'" + name + "' is a folder");
        platform::FileIdentity identity;
        if (names.size() > 1 && kind != platform::FileKind::regular &&
            platform::identify_path(name.c_str(), identity) != platform::PathLookup::absent)
            return fail(result, "'" + name + "' is no regular file; a split writes its parts only as files of their own; nothing written");
        const platform::OutputPlace place = platform::output_place(name.c_str());
        if (place.refusal != 0)
            return fail(result, "'" + name + "' is a link that is not followed (" + std::strerror(place.refusal) +
                                    "): in a shared folder, it belongs to another user; nothing written");
        for (const std::string& input : inputs)
            if (!input.empty() && platform::same_file(place.path.c_str(), input.c_str()))
                return fail(result, "'" + name + "' is the input '" + input + "' itself; nothing written");
        const platform::FileDestination destination = platform::file_destination(place.path.c_str());
        if (!destination.known) continue;
        const auto [at, fresh] = reached.emplace(destination, name);
        if (!fresh)
            return fail(result, "'" + name + "' and '" + at->second + "' lead to one file; nothing written");
    }
    return true;
}

// The AVI's audio streams that the mux keeps, in stream order, and where
// the AVI says each begins; those of other codecs are left out with a
// warning.
bool avi_audio_streams(const AuthorJob& job, const formats::riff::AviHeaders& headers, AviAudioStreams& kept,
                       std::vector<std::int64_t>& starts, AuthorResult& result) {
    kept.avi = job.avi;
    if (!job.avi_audio) return true;
    for (std::size_t i = 0; i < headers.streams.size(); ++i) {
        if (!headers.streams[i].is_audio()) continue;
        AudioFileSource source;
        switch (source.open_avi_stream(job.avi.c_str(), i)) {
            case AudioFileSource::AviOpen::opened:
                kept.streams.push_back(i);
                starts.push_back(source.start_samples());
                break;
            case AudioFileSource::AviOpen::left_out:
                result.warnings.push_back(source.error());
                ++result.avi_audio_left_out;
                break;
            case AudioFileSource::AviOpen::failed: return fail(result, source.error());
        }
    }
    if (kept.streams.empty() && result.warnings.empty()) result.warnings.push_back("the AVI has no audio stream to keep");
    return true;
}

// Moves each part's start and end in a stream of whole frames to the start
// of the frame that plays at it, so that a frame goes whole into the part
// where it starts. PCM (block_align set) is cut at any sample.
void align_to_frames(std::vector<PartRange>& ranges, const std::vector<VorbisStream>& streams) {
    const auto aligned = [](std::int64_t sample, std::int64_t frame) {
        // Rounded up: the frame that starts before the sample stays in the part before.
        const std::int64_t quotient = sample / frame;
        return (quotient + (sample % frame > 0 ? 1 : 0)) * frame;
    };
    for (PartRange& range : ranges)
        for (std::size_t i = 0; i < streams.size(); ++i) {
            const std::int32_t frame = streams[i].frame_samples;
            if (frame <= 0 || streams[i].block_align > 0) continue;
            std::int64_t& begin = range.audio_begin[i];
            std::int64_t& end = range.audio_end[i];
            // A stream delayed past the part's start (begin below 0) is
            // moved, not cut: its frames stay whole as they are.
            if (begin > 0) begin = aligned(begin, frame);
            if (end > 0) end = aligned(end, frame);
        }
}

// Each part's comments: the tracks' tags, and the chapters within the part.
std::vector<PartTags> part_tags(const AuthorJob& job, const std::vector<Chapter>& chapters, const VideoFormat& format,
                                std::size_t tracks, const std::vector<PartRange>& ranges) {
    std::vector<PartTags> parts;
    for (const PartRange& range : ranges) {
        PartTags part;
        part.audio.resize(tracks);
        part.text.resize(job.subtitles.size());
        for (const TrackTag& tag : job.tags)
            (tag.track == 0        ? part.video
             : tag.track <= tracks ? part.audio[tag.track - 1]
                                   : part.text[tag.track - 1 - tracks])
                .push_back(tag.tag);
        const std::vector<CommentTag> tags =
            chapter_tags(chapters, frame_time(format, range.first_frame),
                         range.end_frame < 0 ? -1 : frame_time(format, range.end_frame));
        part.video.insert(part.video.end(), tags.begin(), tags.end());
        parts.push_back(std::move(part));
    }
    return parts;
}

// At most the bytes that the tags add to every part's headers, and each
// text stream's headers and last page.
std::uint64_t tag_bytes(const AuthorJob& job, const std::vector<Chapter>& chapters_kept) {
    std::uint64_t bytes = 0;
    for (const TrackTag& tag : job.tags) bytes += 5 + tag.tag.key.size() + tag.tag.value.size();
    bytes += 200 * job.subtitles.size();
    // Their lacing values, and the pages they and the chapters may add.
    std::uint64_t chapters = 32;
    for (const CommentTag& tag : chapter_tags(chapters_kept, 0, -1)) chapters += 5 + tag.key.size() + tag.value.size();
    return bytes + bytes / 255 + 1 + 27 * ((bytes + chapters) / (255 * 255) + 1);
}

// What the chapters and subtitles add to the part that holds them: a
// chapter's comments (numbered as in the whole film, which no part's
// numbers outrun) with their lacing values, and a subtitle's page.
void add_timed_bytes(const std::vector<Chapter>& chapters, const std::vector<std::vector<Cue>>& subtitles,
                     PartSizes& sizes) {
    const std::vector<CommentTag> tags = chapter_tags(chapters, 0, -1);
    std::vector<PartSizes::TimedBytes> items;
    for (std::size_t i = 0; i < chapters.size() && 2 * i + 1 < tags.size(); ++i) {
        const std::uint64_t bytes = 10 + tags[2 * i].key.size() + tags[2 * i].value.size() +
                                    tags[2 * i + 1].key.size() + tags[2 * i + 1].value.size();
        items.push_back({chapters[i].time, bytes + bytes / 255 + 1});
    }
    sizes.add_timed_bytes(std::move(items), true);
    for (const auto& cues : subtitles) {
        items.clear();
        for (const Cue& cue : cues) {
            // The flag byte and the duration in milliseconds (a cue cut at
            // the part's end takes no more), then the text.
            std::uint8_t prefix[8];
            const std::int64_t ms = std::max<std::int64_t>((cue.end - cue.start) / formats::kUnitsPerMs + 1, 1);
            const std::uint64_t packet = video_packet_prefix(true, ms, prefix) + cue.text.size();
            items.push_back({cue.start, packet + packet / 255 + 1 + 27 * (packet / (255 * 255) + 1)});
        }
        sizes.add_timed_bytes(std::move(items), false);
    }
}

// The samples each audio stream is delayed by.
std::vector<std::int64_t> audio_delays(const std::vector<long>& rates, const std::vector<TrackSync>& syncs) {
    std::vector<std::int64_t> delays(rates.size(), 0);
    for (const TrackSync& sync : syncs)
        // At most a day of a few MHz: well within 64 bits.
        if (sync.track > 0 && sync.track <= rates.size())
            delays[sync.track - 1] += sync.ms * static_cast<std::int64_t>(rates[sync.track - 1]) / 1000;
    return delays;
}

// Moves each delayed audio stream's samples in every part: a part then
// begins that many samples earlier in the stream (before its start: the
// stream begins later in the part); a part that ends before a stream
// begins holds none of it.
void delay_audio(std::vector<PartRange>& ranges, const std::vector<std::int64_t>& delays) {
    for (std::size_t s = 0; s < delays.size(); ++s) {
        if (delays[s] == 0) continue;
        for (PartRange& range : ranges) {
            range.audio_begin[s] -= delays[s];
            if (range.audio_end[s] < 0) continue;
            range.audio_end[s] -= delays[s];
            if (range.audio_end[s] <= 0) range.audio_begin[s] = range.audio_end[s] = 0;
        }
    }
}

// The cues of a delayed subtitle track moved; those that would end before
// the start are left out, one that would begin before it begins there.
void delay_subtitles(std::vector<std::vector<Cue>>& subtitles, std::size_t audio_tracks,
                     const std::vector<TrackSync>& syncs) {
    for (const TrackSync& sync : syncs) {
        if (sync.track <= audio_tracks || sync.track > audio_tracks + subtitles.size()) continue;
        std::vector<Cue>& cues = subtitles[sync.track - 1 - audio_tracks];
        std::vector<Cue> moved;
        for (Cue cue : cues) {
            cue.start += sync.ms * formats::kUnitsPerMs;
            cue.end += sync.ms * formats::kUnitsPerMs;
            if (cue.end <= 0) continue;
            cue.start = std::max<std::int64_t>(cue.start, 0);
            moved.push_back(std::move(cue));
        }
        cues = std::move(moved);
    }
}

std::string time_text(std::int64_t time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", formats::to_seconds(time));
    return text;
}

// Nothing is shown after the film's last frame: cues that start at or after
// its end are left out and one that runs past it is cut there; so are the
// chapters after it. A warning says what went.
void end_with_the_film(std::int64_t end, std::size_t audio_tracks, std::vector<std::vector<Cue>>& subtitles,
                       std::vector<Chapter>& chapters, std::vector<std::string>& warnings) {
    for (std::size_t t = 0; t < subtitles.size(); ++t) {
        std::vector<Cue>& cues = subtitles[t];
        const auto past = std::stable_partition(cues.begin(), cues.end(), [&](const Cue& cue) { return cue.start < end; });
        const std::size_t left_out = static_cast<std::size_t>(cues.end() - past);
        cues.erase(past, cues.end());
        for (Cue& cue : cues) cue.end = std::min(cue.end, end);
        if (left_out > 0)
            warnings.push_back("subtitle track " + std::to_string(audio_tracks + 1 + t) + ": " +
                               std::to_string(left_out) + (left_out == 1 ? " cue starts" : " cues start") +
                               " at or after the film's end (" + time_text(end) + ") and " +
                               (left_out == 1 ? "is" : "are") + " left out");
    }
    const auto past = std::stable_partition(chapters.begin(), chapters.end(),
                                            [&](const Chapter& chapter) { return chapter.time < end; });
    const std::size_t left_out = static_cast<std::size_t>(chapters.end() - past);
    chapters.erase(past, chapters.end());
    if (left_out > 0)
        warnings.push_back(std::to_string(left_out) + (left_out == 1 ? " chapter starts" : " chapters start") +
                           " at or after the film's end (" + time_text(end) + ") and " +
                           (left_out == 1 ? "is" : "are") + " left out");
}

// An audio track that no part holds a sample of is there, but empty: an
// input without a whole frame, or delayed past the film's end.
void note_empty_tracks(const std::vector<PartReport>& reports, std::vector<PlanNote>& notes) {
    for (std::size_t s = 0; !reports.empty() && s < reports.front().samples.size(); ++s) {
        std::int64_t samples = 0;
        for (const PartReport& report : reports) samples += report.samples[s];
        if (samples == 0)
            notes.push_back({"audio track " + std::to_string(s + 1) +
                             " is empty: its input holds no whole frame within the film's time"});
    }
}

}  // namespace

std::vector<std::string> authored_names(const std::string& out, std::size_t parts) {
    if (parts <= 1) return {out};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < parts; ++i) names.push_back(part_file_name(out.c_str(), static_cast<int>(i)));
    return names;
}

namespace {

// What a mux reads and plans before it writes, shared by the plan and the
// mux itself so that the one equals the other.
struct Prepared {
    explicit Prepared(platform::ModuleLoader& loader, const AuthorJob& job)
        : libraries(loader), video(job.avi.c_str()) {}
    OggLibraries libraries;
    AviVideoInput video;
    AviAudioStreams avi_audio;
    MergedSources audio;
    std::vector<VorbisStream> streams;
    std::vector<long> rates;
    std::vector<std::int64_t> delays;
    std::vector<std::vector<Cue>> subtitles;
    std::vector<Chapter> chapters;
    std::vector<PartRange> ranges;
    std::vector<std::string> names;
};

// `every_size`: the sizes are read through for any split, so that each
// planned part's most bytes are known.
bool prepare(const AuthorJob& job, bool every_size, Prepared& p, AuthorResult& result) {
    result = AuthorResult{};
    if (!p.libraries.ok()) return fail(result, p.libraries.error());
    const ogg::OggFunctionTable& lib = p.libraries.table();
    AviVideoInput& video = p.video;
    if (!video.ok()) return fail(result, "'" + job.avi + "' is not an AVI file with a video stream");
    if (video.frame_count() == 0) return fail(result, "'" + job.avi + "' has no video frames");

    // The audio's streams; a split by size reads their packets through
    // to plan it, and the parts are written from them read anew.
    std::vector<std::int64_t> avi_starts;
    if (!avi_audio_streams(job, video.headers(), p.avi_audio, avi_starts, result)) return false;
    result.avi_audio = p.avi_audio.streams.size();
    MergedSources& audio = p.audio;
    if (!audio.open(lib, job.ogg, job.audio, p.avi_audio)) return fail(result, audio.error());
    p.streams = audio.streams();
    std::vector<long>& rates = p.rates;
    for (const VorbisStream& stream : p.streams) rates.push_back(stream.rate);
    PartSizes sizes;
    const bool sized = job.split.kind == SplitRequest::Kind::size || job.split.kind == SplitRequest::Kind::parts;
    if ((sized || every_size) && !sizes.build(video, audio)) return fail(result, sizes.error());
    for (const TrackSync& sync : job.syncs)
        if (sync.track == 0 || sync.track > rates.size() + job.subtitles.size())
            return fail(result, "track " + std::to_string(sync.track) +
                                    " cannot be delayed: only audio and subtitle tracks can (1 to " +
                                    std::to_string(rates.size() + job.subtitles.size()) + ")");
    for (const TrackTag& tag : job.tags)
        if (tag.track > rates.size() + job.subtitles.size())
            return fail(result, "there is no track " + std::to_string(tag.track) + ": the output has the video (0), " +
                                    std::to_string(rates.size()) + " audio and " +
                                    std::to_string(job.subtitles.size()) + " subtitle tracks");
    p.delays = audio_delays(rates, job.syncs);
    // A start the AVI gives one of its streams delays it as a sync would.
    for (std::size_t i = 0; i < avi_starts.size(); ++i) p.delays[audio.avi_audio_first() + i] += avi_starts[i];
    p.subtitles = job.subtitles;
    delay_subtitles(p.subtitles, rates.size(), job.syncs);
    p.chapters = job.chapters;
    end_with_the_film(frame_time(video.format(), video.frame_count()), rates.size(), p.subtitles, p.chapters,
                      result.warnings);
    if (sized || every_size) {
        sizes.add_header_bytes(tag_bytes(job, p.chapters));
        add_timed_bytes(p.chapters, p.subtitles, sizes);
        sizes.set_delays(p.delays);
    }
    if (!plan_parts(job.split, video, rates, sized ? &sizes : nullptr, p.ranges, result.notes, result.error))
        return false;

    p.names = authored_names(job.out, p.ranges.size());
    if (!check_outputs(job, p.names, result)) return false;
    const std::vector<std::int32_t>& points = sizes.points();
    const auto point = [&](std::int32_t frame) {
        return static_cast<std::size_t>(std::lower_bound(points.begin(), points.end(), frame) - points.begin());
    };
    for (std::size_t i = 0; i < p.ranges.size(); ++i) {
        const PartRange& range = p.ranges[i];
        PlannedPart part;
        part.name = p.names[i];
        part.first_frame = range.first_frame;
        const std::int32_t end = range.end_frame < 0 ? video.frame_count() : range.end_frame;
        part.frames = end - range.first_frame;
        part.start = frame_time(video.format(), range.first_frame);
        part.end = frame_time(video.format(), end);
        const std::size_t from = point(range.first_frame), to = point(end);
        if ((sized || every_size) && to < points.size() && from < to) part.most_bytes = sizes.part_bytes(from, to);
        result.planned.push_back(std::move(part));
    }
    return true;
}

}  // namespace

bool plan_ogm(platform::ModuleLoader& loader, const AuthorJob& job, AuthorResult& result) {
    Prepared prepared(loader, job);
    return prepare(job, true, prepared, result);
}

bool author_ogm(platform::ModuleLoader& loader, const AuthorJob& job, AuthorResult& result) {
    Prepared p(loader, job);
    if (!prepare(job, false, p, result)) return false;
    const std::vector<std::string>& names = p.names;
    if (job.planned) job.planned(names);
    SafeParts outputs(names);
    std::vector<PartReport> reports;
    std::vector<PartRange>& ranges = p.ranges;
    delay_audio(ranges, p.delays);
    align_to_frames(ranges, p.streams);
    PartContent content{part_tags(job, p.chapters, p.video.format(), p.rates.size(), ranges), std::move(p.subtitles),
                        job.audio, job.avi, p.avi_audio.streams};
    WriteWatch watch;
    if (job.step) {
        const std::int64_t total = p.video.frame_count();
        watch = [&job, total](std::int64_t frames) { return job.step(frames, total); };
    }
    if (!write_parts(p.libraries.table(), p.video, job.ogg.c_str(), ranges, outputs, reports, content, watch)) {
        if (reports.back().stopped) {
            result.cancelled = true;
            return fail(result, "cancelled");
        }
        const std::string unwritable = outputs.write_failure();
        result.output_unopened = unwritable.empty() && outputs.unopened();
        return fail(result, !unwritable.empty() ? unwritable : reports.back().error);
    }
    if (!outputs.commit(result.error)) return false;
    for (std::size_t i = 0; i < names.size(); ++i) result.parts.push_back({names[i], reports[i]});
    note_empty_tracks(reports, result.notes);
    return true;
}

}  // namespace mux::graph
