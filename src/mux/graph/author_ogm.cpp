#include "mux/graph/author_ogm.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "mux/graph/audio_file_source.h"
#include "mux/graph/avi_video_input.h"
#include "mux/graph/ogg_libraries.h"
#include "mux/graph/ogg_source.h"
#include "mux/part_file.h"
#include "platform/file_identity.h"
#include "platform/safe_output.h"

namespace mux::graph {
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
        return nullptr;
    }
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
    // Puts every part in place; false (`why` says which) when one cannot be.
    bool commit(std::string& why) {
        for (std::size_t i = 0; i < outputs_.size(); ++i)
            if (!outputs_[i]->commit()) {
                why = names_[i] + ": cannot be put in place (" + std::strerror(errno) + ")";
                return false;
            }
        return true;
    }

private:
    const std::vector<std::string>& names_;
    std::vector<std::unique_ptr<platform::SafeOutput>> outputs_;
};

// An output may not be an input, nor a folder; the parts of a split are
// files of their own, so a part's name must be a regular file or free.
bool check_outputs(const AuthorJob& job, const std::vector<std::string>& names, AuthorResult& result) {
    for (const std::string& name : names) {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(name, error);
        if (std::filesystem::is_directory(status)) return fail(result, "'" + name + "' is a folder");
        if (names.size() > 1 && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
            return fail(result, "'" + name + "' is no regular file; a split writes its parts only as files of their own; nothing written");
        std::vector<std::string> inputs = {job.avi, job.ogg};
        inputs.insert(inputs.end(), job.audio.begin(), job.audio.end());
        for (const std::string& input : inputs)
            if (platform::same_file(name.c_str(), input.c_str()))
                return fail(result, "'" + name + "' is the input '" + input + "' itself; nothing written");
    }
    return true;
}

bool audio_rates(const ogg::OggFunctionTable& lib, const std::string& path, std::vector<long>& rates,
                 std::string& error) {
    OggSource source(lib);
    if (!source.open(path.c_str())) {
        error = source.error();
        return false;
    }
    for (const VorbisStream& stream : source.streams()) rates.push_back(stream.rate);
    return true;
}

// What a stream of whole frames needs of the plan: its rate, its frame (1
// for PCM, which parts cut at any sample) and where it begins.
struct FramedStreams {
    std::vector<long> rates;
    std::vector<std::int32_t> frame_samples;
    std::vector<std::int64_t> start_samples;
    void add(const AudioFileSource& source) {
        rates.push_back(source.stream().rate);
        frame_samples.push_back(source.stream().block_align > 0 ? 1 : source.stream().frame_samples);
        start_samples.push_back(source.start_samples());
    }
};

// The AVI's audio streams that the mux keeps, in stream order; those of
// other codecs are left out with a warning.
bool avi_audio_streams(const AuthorJob& job, const formats::riff::AviHeaders& headers, std::vector<std::size_t>& kept,
                       FramedStreams& framed, AuthorResult& result) {
    if (!job.avi_audio) return true;
    for (std::size_t i = 0; i < headers.streams.size(); ++i) {
        if (!headers.streams[i].is_audio()) continue;
        AudioFileSource source;
        switch (source.open_avi_stream(job.avi.c_str(), i, 0)) {
            case AudioFileSource::AviOpen::opened:
                kept.push_back(i);
                framed.add(source);
                break;
            case AudioFileSource::AviOpen::left_out:
                result.warnings.push_back(source.error());
                ++result.avi_audio_left_out;
                break;
            case AudioFileSource::AviOpen::failed: return fail(result, source.error());
        }
    }
    if (kept.empty() && result.warnings.empty()) result.warnings.push_back("the AVI has no audio stream to keep");
    return true;
}

// The audio files' streams.
bool audio_files(const AuthorJob& job, FramedStreams& framed, std::string& error) {
    for (const std::string& path : job.audio) {
        AudioFileSource file;
        if (!file.open(path.c_str(), 0)) {
            error = file.error();
            return false;
        }
        framed.add(file);
    }
    return true;
}

// Moves each part's start and end in a stream of whole frames to the start
// of the frame that plays at it, so that a frame goes whole into the part
// where it starts. `first` is the index of the first such stream.
void align_to_frames(std::vector<PartRange>& ranges, std::size_t first, const std::vector<std::int32_t>& frame_samples) {
    const auto aligned = [](std::int64_t sample, std::int64_t frame) {
        // Rounded up: the frame that starts before the sample stays in the part before.
        const std::int64_t quotient = sample / frame;
        return (quotient + (sample % frame > 0 ? 1 : 0)) * frame;
    };
    for (PartRange& range : ranges)
        for (std::size_t i = 0; i < frame_samples.size(); ++i) {
            std::int64_t& begin = range.audio_begin[first + i];
            std::int64_t& end = range.audio_end[first + i];
            // A stream delayed past the part's start (begin below 0) is
            // moved, not cut: its frames stay whole as they are.
            if (begin > 0) begin = aligned(begin, frame_samples[i]);
            if (end > 0) end = aligned(end, frame_samples[i]);
        }
}

// Each part's comments: the tracks' tags, and the chapters within the part.
std::vector<PartTags> part_tags(const AuthorJob& job, const VideoFormat& format, std::size_t tracks,
                                const std::vector<PartRange>& ranges) {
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
        const std::vector<CommentTag> chapters =
            chapter_tags(job.chapters, frame_time(format, range.first_frame),
                         range.end_frame < 0 ? -1 : frame_time(format, range.end_frame));
        part.video.insert(part.video.end(), chapters.begin(), chapters.end());
        parts.push_back(std::move(part));
    }
    return parts;
}

// At most the bytes that the tags and chapters add to a part's headers.
std::uint64_t tag_bytes(const AuthorJob& job) {
    std::uint64_t bytes = 0;
    for (const TrackTag& tag : job.tags) bytes += 5 + tag.tag.key.size() + tag.tag.value.size();
    for (const CommentTag& tag : chapter_tags(job.chapters, 0, -1)) bytes += 5 + tag.key.size() + tag.value.size();
    bytes += 32;  // the chapter a part may begin with, besides its own
    // Every subtitle, each on a page of its own, and each text stream's
    // headers and last page.
    for (const auto& cues : job.subtitles) {
        bytes += 200;
        for (const Cue& cue : cues) bytes += 27 + 1 + 9 + cue.text.size() + cue.text.size() / 255 + 1;
    }
    // Their lacing values, and the pages they may add.
    return bytes + bytes / 255 + 1 + 27 * (bytes / (255 * 255) + 1);
}

// Moves each delayed audio stream's samples in every part: a part then
// begins that many samples earlier in the stream (before its start: the
// stream begins later in the part); a part that ends before a stream
// begins holds none of it. `starts` are the samples before the streams
// from `first` on begin, as their input says.
void delay_audio(std::vector<PartRange>& ranges, const std::vector<long>& rates, const std::vector<TrackSync>& syncs,
                 std::size_t first, const std::vector<std::int64_t>& starts) {
    std::vector<std::int64_t> delays(rates.size(), 0);
    for (std::size_t i = 0; i < starts.size(); ++i) delays[first + i] = starts[i];
    for (const TrackSync& sync : syncs)
        // At most a day of a few MHz: well within 64 bits.
        if (sync.track > 0 && sync.track <= rates.size())
            delays[sync.track - 1] += sync.ms * static_cast<std::int64_t>(rates[sync.track - 1]) / 1000;
    for (std::size_t s = 0; s < delays.size(); ++s) {
        const std::int64_t delay = delays[s];
        if (delay == 0) continue;
        for (PartRange& range : ranges) {
            range.audio_begin[s] -= delay;
            if (range.audio_end[s] < 0) continue;
            range.audio_end[s] -= delay;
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
            cue.start += sync.ms * 10000;
            cue.end += sync.ms * 10000;
            if (cue.end <= 0) continue;
            cue.start = std::max<std::int64_t>(cue.start, 0);
            moved.push_back(std::move(cue));
        }
        cues = std::move(moved);
    }
}

}  // namespace

std::vector<std::string> authored_names(const std::string& out, std::size_t parts) {
    if (parts <= 1) return {out};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < parts; ++i) names.push_back(part_file_name(out.c_str(), static_cast<int>(i)));
    return names;
}

bool author_ogm(platform::ModuleLoader& loader, const AuthorJob& job, AuthorResult& result) {
    result = AuthorResult{};
    OggLibraries libraries(loader);
    if (!libraries.ok()) return fail(result, libraries.error());
    const ogg::OggFunctionTable& lib = libraries.table();
    AviVideoInput video(job.avi.c_str());
    if (!video.ok()) return fail(result, "'" + job.avi + "' is not an AVI file with a video stream");
    if (video.frame_count() == 0) return fail(result, "'" + job.avi + "' has no video frames");

    std::vector<long> rates;
    PartSizes sizes;
    const bool sized = job.split.kind == SplitRequest::Kind::size || job.split.kind == SplitRequest::Kind::parts;
    if (sized ? !sizes.build(lib, video, job.ogg.c_str()) : !audio_rates(lib, job.ogg, rates, result.error))
        return fail(result, sized ? sizes.error() : result.error);
    if (sized) rates = sizes.rates();
    if (sized && !job.audio.empty())
        return fail(result, "a split by size or into equal parts takes no audio files yet; split at times or frames");
    const std::size_t first_file = rates.size();
    FramedStreams framed;
    std::vector<std::size_t> avi_audio;
    if (!avi_audio_streams(job, video.headers(), avi_audio, framed, result)) return false;
    if (sized && !avi_audio.empty())
        return fail(result, "a split by size or into equal parts takes no AVI audio yet; split at times or frames");
    if (!audio_files(job, framed, result.error)) return false;
    rates.insert(rates.end(), framed.rates.begin(), framed.rates.end());
    result.avi_audio = avi_audio.size();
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
    if (sized) sizes.add_header_bytes(tag_bytes(job));
    std::vector<PartRange> ranges;
    if (!plan_parts(job.split, video, rates, sized ? &sizes : nullptr, ranges, result.notes, result.error))
        return false;

    const std::vector<std::string> names = authored_names(job.out, ranges.size());
    if (!check_outputs(job, names, result)) return false;
    SafeParts outputs(names);
    std::vector<PartReport> reports;
    delay_audio(ranges, rates, job.syncs, first_file, framed.start_samples);
    align_to_frames(ranges, first_file, framed.frame_samples);
    PartContent content{part_tags(job, video.format(), rates.size(), ranges), job.subtitles, job.audio, job.avi,
                        avi_audio};
    delay_subtitles(content.subtitles, rates.size(), job.syncs);
    if (!write_parts(lib, video, job.ogg.c_str(), ranges, outputs, reports, content)) {
        const std::string unwritable = outputs.write_failure();
        return fail(result, !unwritable.empty() ? unwritable : reports.back().error);
    }
    if (!outputs.commit(result.error)) return false;
    for (std::size_t i = 0; i < names.size(); ++i) result.parts.push_back({names[i], reports[i]});
    return true;
}

}  // namespace mux::graph
