// convkit mux
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli.h"
#include "convkit/convkit_api.h"
#include "files.h"
#include "library_context.h"
#include "message.h"
#include "progress.h"
#include "units.h"

namespace cli {
namespace {

const OptionEntry kSplitAt{
    "split-at", ValueKind::list,
    {{"TIME", "split at the last key frame at or before TIME (seconds, m:ss or h:mm:ss.sss) and at the same "
              "instant in the audio. A time at or past the end writes OUT whole."},
     {"T1,T2,...", "split at each of the times: as many parts as splits plus one; a time past the end or landing "
                   "on a split already made splits nothing (a warning says so)."}}};
const OptionEntry kSplitAtFrame{
    "split-at-frame", ValueKind::list,
    {{"F1,F2,...", "the same at frame numbers (counted from 0); one frame splits at its start at the stream's "
                   "true frame rate, so size-to-frame's frame splits exactly there."}}};
const OptionEntry kSplitSize{
    "split-size", ValueKind::size,
    {{"SIZE", "as many parts as needed, each file at most SIZE bytes (700MiB, 4.7GB, 734003200) with every "
              "header and page counted, each as large as it can be. The sizes are planned from the AVI's index "
              "and the audio's packets before writing; the film is read once."}}};
const OptionEntry kParts{"parts", ValueKind::integer, {{"N", "N parts of about equal size."}}};
const OptionEntry kMaxParts{
    "max-parts", ValueKind::integer,
    {{"N", "no more than N parts: with times or frames the last part holds the rest; with --split-size a film "
           "that N parts of SIZE cannot hold is refused."}}};
const OptionEntry kAviAudio{
    "avi-audio", ValueKind::flag,
    {{"", "keep the AVI's own audio streams (MP3, AC-3, PCM) as OGM audio streams after OGG's Vorbis streams, "
          "in the AVI's order, before the --audio files; a stream of another codec is left out with a warning. "
          "A start the AVI gives a stream (strh dwStart) delays it."}}};
const OptionEntry kAudio{
    "audio", ValueKind::file,
    {{"FILE", "more audio after OGG's Vorbis streams and the AVI's (may be given more than once; tracks count in "
              "that order), its kind told by its first bytes: another Ogg file's Vorbis streams, taken as OGG's "
              "are, or a raw AC-3 file (.ac3, as a DVD rip gives it), an MP3 file or a WAVE file of PCM (8, 16, 24 "
              "or 32 bits) as an OGM audio stream (8-bit samples as 16-bit ones, 24- and 32-bit ones as 32-bit "
              "float, which players read; 32-bit ones keep 24 bits). AC-3 and MP3 frames are carried as they are "
              "(an MP3's ID3 and APE tags left out) and a split puts each whole into the part where it starts; "
              "PCM is split to the sample; a size split counts them all. A pipe (ffmpeg ... -f wav -) is copied "
              "to a file first; '-' is standard input."}},
    true};
const OptionEntry kSubtitles{
    "subtitles", ValueKind::file,
    {{"FILE", "a SubRip (.srt) file as a text stream after the audio (may be given more than once); 'auto': the "
              ".srt of the AVI's name beside it. A split puts each subtitle in the part where it starts, timed "
              "from that part's start and cut at its end. A block that is no cue (no time line, an end before "
              "its start) is left out with a warning naming its line; cues that start at or after the film's end "
              "are left out with a warning, and one that runs past it is cut there."}},
    true};
const OptionEntry kSubtitleCharset{
    "subtitle-charset", ValueKind::text,
    {{"CHARSET", "the subtitle files' character set when it is not UTF-8 (CP1252, ISO-8859-2, UTF-16...), as "
                 "iconv names it: given once, every file's; given once for each --subtitles, in the same order, "
                 "each file's own (UTF-8 for one that is). A file's byte order mark (UTF-8, UTF-16, UTF-32) "
                 "wins."}},
    true};
const OptionEntry kSync{
    "sync", ValueKind::list,
    {{"N=MS", "delay audio or subtitle track N by MS milliseconds, as ogmmerge's sync: positive, it starts "
              "later; negative, its first MS are cut off (audio to the sample)."}},
    true};
const OptionEntry kLanguage{"language", ValueKind::list,
                            {{"N=LANG", "the track's language (LANGUAGE=): eng, ger, pt-BR..."}}, true};
const OptionEntry kTitle{"title", ValueKind::list, {{"N=TEXT", "the track's name (TITLE=)"}}, true};
const OptionEntry kComment{"comment", ValueKind::text,
                           {{"TEXT", "a comment for the file (COMMENT=, with the video)"}}, true};
const OptionEntry kChapters{
    "chapters", ValueKind::file,
    {{"FILE", "chapters from an OGM chapter file: CHAPTER01=00:00:00.000 and CHAPTER01NAME=Opening lines, "
              "UTF-8; each part of a split gets those within it, timed from its start; those at or after the "
              "film's end are left out (a warning says so)."}}};

std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> items;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        items.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return items;
        from = comma + 1;
    }
}

// A split time in milliseconds, as the export takes it.
std::int64_t split_time_ms(const std::string& text) {
    const std::int64_t ms = static_cast<std::int64_t>(std::llround(parse_time(text) * 1000));
    if (ms <= 0 || ms > INT32_MAX)
        throw UsageError{
            compose("split time '{}' must lie after 0 and at most {}", text, format_time(INT32_MAX / 1000.0, 3))};
    return ms;
}

// The split the options ask for, as the interface's split calls take it.
struct SplitRequest {
    enum class Kind { none, times, frames, size, parts };
    Kind kind = Kind::none;
    std::vector<std::int64_t> times;   // milliseconds
    std::vector<std::int64_t> frames;  // from 0
    std::uint64_t size = 0;            // bytes a part holds at most
    int parts = 0;
    int max_parts = 0;  // 0: any
};

// A tag of a track's comments (LANGUAGE, TITLE, COMMENT).
struct Tag {
    std::string key, value;
};
struct TrackTag {
    std::size_t track;
    Tag tag;
};

// A track's delay.
struct TrackSync {
    std::size_t track;
    std::int64_t ms;
};

// The split the options ask for; none of them: no split.
SplitRequest split_request(const Arguments& args) {
    using Kind = SplitRequest::Kind;
    SplitRequest request;
    int kinds = 0;
    for (const OptionEntry* option : {&kSplitAt, &kSplitAtFrame, &kSplitSize, &kParts}) kinds += args.has(*option) ? 1 : 0;
    if (kinds > 1) throw UsageError{"--split-at, --split-at-frame, --split-size and --parts exclude each other"};
    if (const auto times = args.value(kSplitAt)) {
        request.kind = Kind::times;
        for (const std::string& time : split_list(*times)) request.times.push_back(split_time_ms(time));
    } else if (const auto frames = args.value(kSplitAtFrame)) {
        request.kind = Kind::frames;
        for (const std::string& frame : split_list(*frames))
            request.frames.push_back(parse_integer(frame, 1, INT32_MAX, "frame"));
    } else if (const auto size = args.size(kSplitSize)) {
        request.kind = Kind::size;
        request.size = static_cast<std::uint64_t>(*size);
        if (request.size == 0) throw UsageError{"a part of 0 bytes holds nothing"};
    } else if (const auto parts = args.integer(kParts, 1, 100000, "parts")) {
        request.kind = Kind::parts;
        request.parts = static_cast<int>(*parts);
    }
    if (const auto most = args.integer(kMaxParts, 1, 100000, "parts")) request.max_parts = static_cast<int>(*most);
    return request;
}

// "N=TEXT": a track number of the output and a text for it, valid UTF-8.
TrackTag track_tag(const std::string& option, const std::string& given, const char* key) {
    const std::size_t equals = given.find('=');
    if (equals == std::string::npos || equals + 1 == given.size())
        throw UsageError{compose("--{} takes N=TEXT (a track number, 0 the video): '{}'", option, given)};
    TrackTag tag;
    tag.track = static_cast<std::size_t>(parse_integer(given.substr(0, equals), 0, 1000, "track number"));
    tag.tag = {key, given.substr(equals + 1)};
    if (valid_utf8(tag.tag.value) != tag.tag.value) throw UsageError{compose("--{}: the text is not UTF-8", option)};
    return tag;
}

// The comments the options ask for: a language and a title per track, a
// comment for the file, which stands in the video's comments.
std::vector<TrackTag> track_tags(const Arguments& args) {
    std::vector<TrackTag> tags;
    for (const std::string& given : args.values(kLanguage)) {
        tags.push_back(track_tag("language", given, "LANGUAGE"));
        for (const char c : tags.back().tag.value)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
                throw UsageError{
                    compose("--language: '{}' is no language code (eng, de, pt-BR…)", tags.back().tag.value)};
    }
    for (const std::string& given : args.values(kTitle)) tags.push_back(track_tag("title", given, "TITLE"));
    for (const std::string& comment : args.values(kComment)) {
        if (valid_utf8(comment) != comment) throw UsageError{"--comment: the text is not UTF-8"};
        tags.push_back({0, {"COMMENT", comment}});
    }
    return tags;
}

// The tracks' delays: "N=MS", a track number and milliseconds.
std::vector<TrackSync> track_syncs(const Arguments& args) {
    std::vector<TrackSync> syncs;
    for (const std::string& given : args.values(kSync)) {
        const std::size_t equals = given.find('=');
        if (equals == std::string::npos)
            throw UsageError{compose("--sync takes N=MS (a track number and milliseconds): '{}'", given)};
        syncs.push_back({static_cast<std::size_t>(parse_integer(given.substr(0, equals), 0, 1000, "track number")),
                         parse_integer(given.substr(equals + 1), -86400000, 86400000, "delay in milliseconds")});
    }
    return syncs;
}

// What a mux's options ask for, each read once; AVI OGG OUT or AVI OUT
// is told by the positional words.
struct MuxOptions {
    SplitRequest split;  // Kind::none: no split
    std::vector<TrackTag> tags;
    std::vector<TrackSync> syncs;
    std::vector<std::string> audio;  // as given; "-" is standard input
    bool avi_audio = false;
    std::vector<std::string> subtitles;         // as given; "auto" is the AVI's own .srt
    std::vector<std::string> subtitle_charsets;  // none, one for all, or one for each of `subtitles`
    std::optional<std::string> chapters;
};

// `has_ogg`: the command line names an OGG between AVI and OUT.
MuxOptions mux_options(const Arguments& args, bool has_ogg) {
    MuxOptions options;
    options.audio = args.values(kAudio);
    options.avi_audio = args.has(kAviAudio);
    if (!has_ogg && options.audio.empty() && !options.avi_audio)
        throw UsageError{"a mux of two files, AVI OUT, takes its audio from --audio FILE or the AVI's own "
                         "(--avi-audio); name the Ogg file between them (AVI OGG OUT), or give --audio"};
    options.split = split_request(args);
    options.tags = track_tags(args);
    options.syncs = track_syncs(args);
    options.subtitles = args.values(kSubtitles);
    options.subtitle_charsets = args.values(kSubtitleCharset);
    if (options.subtitle_charsets.size() > 1 && options.subtitle_charsets.size() != options.subtitles.size())
        throw UsageError{
            compose("--subtitle-charset is given once for every subtitle file or once for each, in the order of "
                    "--subtitles: {} --subtitles, {} --subtitle-charset",
                    options.subtitles.size(), options.subtitle_charsets.size())};
    options.chapters = args.value(kChapters);
    return options;
}

// A call of the interface on `lib` that must succeed: its error as the
// tool's failure, UsageError when `usage` is its status, and the tool's own
// words for memory that runs out.
void require(LibraryContext& lib, const std::function<convkit_status(convkit_context*)>& call,
             convkit_status usage = CONVKIT_OK) {
    const convkit_status status = lib.run_status(nullptr, call);
    if (status == CONVKIT_OK) return;
    if (status == CONVKIT_ERROR_MEMORY) throw std::bad_alloc();
    if (usage != CONVKIT_OK && status == usage) throw UsageError{lib.error()};
    throw OperationFailed{lib.error()};
}

// The mux through the C interface: the job built from the options, then
// written in one pass, every part put in place only once all are complete.
void run_library_mux(const std::string& avi_name, const std::optional<std::string>& ogg_name, const std::string& out,
                      const std::string& out_word, const std::string& avi_path, const std::string& ogg_path,
                      const MuxOptions& options, const std::vector<std::string>& audio_paths, Report& report) {
    using Kind = SplitRequest::Kind;
    LibraryContext lib(report);
    lib.name(avi_path, avi_name);
    if (ogg_name) lib.name(ogg_path, *ogg_name);
    for (std::size_t i = 0; i < audio_paths.size(); ++i) lib.name(audio_paths[i], options.audio[i]);
    lib.name(out, out_word);
    convkit_mux_job* made = nullptr;
    require(lib, [&](convkit_context* ctx) {
        return convkit_mux_job_new(ctx, avi_path.c_str(), ogg_name ? ogg_path.c_str() : nullptr, out.c_str(), &made);
    });
    const std::unique_ptr<convkit_mux_job, void (*)(convkit_mux_job*)> owned(made, convkit_mux_job_free);
    convkit_mux_job* job = owned.get();
    const SplitRequest& split = options.split;
    const std::vector<int64_t> points(split.kind == Kind::times ? split.times : split.frames);
    require(lib, [&](convkit_context* ctx) {
        switch (split.kind) {
            case Kind::times: return convkit_mux_job_split_at_times(ctx, job, points.data(), points.size());
            case Kind::frames: return convkit_mux_job_split_at_frames(ctx, job, points.data(), points.size());
            case Kind::size: return convkit_mux_job_split_by_size(ctx, job, split.size);
            case Kind::parts: return convkit_mux_job_split_into_parts(ctx, job, split.parts);
            case Kind::none: break;
        }
        return CONVKIT_OK;
    });
    require(lib, [&](convkit_context* ctx) { return convkit_mux_job_set_max_parts(ctx, job, split.max_parts); });
    for (const TrackTag& tag : options.tags)
        require(lib, [&](convkit_context* ctx) {
            const char* value = tag.tag.value.c_str();
            if (tag.tag.key == "LANGUAGE") return convkit_mux_job_set_language(ctx, job, tag.track, value);
            if (tag.tag.key == "TITLE") return convkit_mux_job_set_title(ctx, job, tag.track, value);
            return convkit_mux_job_add_comment(ctx, job, value);
        });
    for (const TrackSync& sync : options.syncs)
        require(lib, [&](convkit_context* ctx) { return convkit_mux_job_set_sync(ctx, job, sync.track, sync.ms); });
    if (options.chapters)
        require(lib, [&](convkit_context* ctx) { return convkit_mux_job_read_chapters(ctx, job, options.chapters->c_str()); });
    // "auto" is the SRT file of the AVI's base name beside it, which a
    // player would show with it; none there, a warning says so.
    // --subtitle-charset given once is every file's character set; given
    // more often, each is the one of the --subtitles file in the same place.
    const std::vector<std::string>& charsets = options.subtitle_charsets;
    for (std::size_t i = 0; i < options.subtitles.size(); ++i) {
        std::string name = options.subtitles[i];
        const std::string* charset = charsets.empty() ? nullptr : &charsets[charsets.size() == 1 ? 0 : i];
        if (name == "auto") {
            const std::filesystem::path beside = std::filesystem::path(avi_name).replace_extension(".srt");
            std::error_code error;
            if (!std::filesystem::is_regular_file(beside, error)) {
                report.warn(compose("no subtitle file '{}' beside the AVI", beside.string()));
                continue;
            }
            name = beside.string();
        }
        require(
            lib,
            [&](convkit_context* ctx) {
                return convkit_mux_job_add_subtitles(ctx, job, name.c_str(), charset ? charset->c_str() : nullptr);
            },
            CONVKIT_ERROR_ARGUMENT);
    }
    for (const std::string& audio : audio_paths)
        require(lib, [&](convkit_context* ctx) { return convkit_mux_job_add_audio(ctx, job, audio.c_str()); });
    require(lib, [&](convkit_context* ctx) { return convkit_mux_job_keep_avi_audio(ctx, job, options.avi_audio); });

    // Every part is written under a temporary name of its own until all
    // are complete, and all then take their names at once; an interrupt
    // cancels the run, which leaves every file as it was. The run counts
    // video frames; the line shows them as a share of the inputs' bytes.
    std::int64_t input_bytes = size_or_zero(avi_path) + (ogg_name ? size_or_zero(ogg_path) : 0);
    for (const std::string& audio : audio_paths) input_bytes += size_or_zero(audio);
    lib.steps_as_share_of(input_bytes);
    convkit_mux* done = nullptr;
    const convkit_status status =
        lib.run_status("muxing", [&](convkit_context* ctx) { return convkit_mux_run(ctx, job, &done); });
    if (status == CONVKIT_ERROR_MEMORY) throw std::bad_alloc();
    if (status != CONVKIT_OK) throw OperationFailed{lib.error()};
    const Handle<convkit_mux, convkit_mux_free> result(done);
    for (std::size_t i = 0; i < convkit_mux_warning_count(result.get()); ++i)
        lib.warn(convkit_mux_warning(result.get(), i));
    report.add("input", avi_name);
    if (ogg_name) report.add("ogg", *ogg_name);
    else report.add_null("ogg");
    // The export's one split is at a time or a frame; many split points, or
    // a size, have no one time or frame that stands for them.
    double split_at = 0;
    add_time(report, "split_at",
             convkit_mux_split_at(result.get(), &split_at) ? std::optional<double>(split_at) : std::nullopt);
    int64_t split_frame = 0;
    if (convkit_mux_split_at_frame(result.get(), &split_frame)) report.add("split_at_frame", split_frame);
    else report.add_null("split_at_frame");
    const std::size_t parts = convkit_mux_output_count(result.get());
    report.add_flag("split", parts > 1);
    std::vector<std::string> left_out;
    for (std::size_t i = 0; i < convkit_mux_left_out_count(result.get()); ++i)
        left_out.push_back(convkit_mux_left_out(result.get(), i));
    report.add_list("left_out_streams", left_out);
    std::vector<Report> written;
    for (std::size_t i = 0; i < parts; ++i) {
        convkit_mux_part part{};
        convkit_mux_output(result.get(), i, &part);
        Report output;
        output.add("file", parts == 1 ? out_word : std::string(part.name));
        // A device or standard output is not read back.
        if (part.size_bytes < 0) {
            for (const char* key : {"size_bytes", "frame_count", "duration_seconds", "duration_time", "audio_stream_count"})
                output.add_null(key);
        } else {
            output.add("size_bytes", static_cast<std::int64_t>(part.size_bytes));
            output.add("frame_count", static_cast<std::int64_t>(part.frame_count));
            add_time(output, "duration", part.duration_seconds);
            output.add("audio_stream_count", static_cast<std::int64_t>(part.audio_stream_count));
        }
        written.push_back(std::move(output));
    }
    report.add_objects("outputs", written);
}

// Whether the Ogg file `name` holds Vorbis audio and no OGM stream: an
// audio file, not a mux's output. Asked on a context of its own, which
// says nothing of what it reads.
bool holds_ogg_audio(const std::string& name) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error)) return false;
    convkit_context* ctx = convkit_context_new();
    if (ctx == nullptr) throw std::bad_alloc();
    convkit_media* read = nullptr;
    const convkit_status status = convkit_media_read(ctx, name.c_str(), &read);
    convkit_context_free(ctx);
    if (status == CONVKIT_ERROR_MEMORY) throw std::bad_alloc();
    if (status != CONVKIT_OK) return false;
    const Handle<convkit_media, convkit_media_free> media(read);
    if (std::string(convkit_media_format(media.get())) != "ogg") return false;
    for (std::size_t i = 0; i < convkit_media_stream_count(media.get()); ++i) {
        convkit_stream_facts stream{};
        if (convkit_media_stream(media.get(), i, &stream) == CONVKIT_OK && std::string(stream.codec) == "vorbis")
            return true;
    }
    return false;
}

// The export's one split at a frame is where that frame begins, in
// milliseconds of 32 bits: a frame past them is a usage error, said in the
// tool's words before anything is read further. An AVI whose rate cannot be
// read is left to the mux's own refusal.
void require_split_frame_in_range(const std::string& avi_path, std::int64_t frame, const std::string& given) {
    convkit_context* ctx = convkit_context_new();  // without a sink: nothing of the read is said
    if (ctx == nullptr) throw std::bad_alloc();
    convkit_avi* read = nullptr;
    const convkit_status status = convkit_avi_read(ctx, avi_path.c_str(), &read);
    convkit_context_free(ctx);
    if (status == CONVKIT_ERROR_MEMORY) throw std::bad_alloc();
    if (status != CONVKIT_OK) return;
    const Handle<convkit_avi, convkit_avi_free> avi(read);
    double fps = 0;
    if (convkit_avi_frame_rate(avi.get(), &fps) && fps > 0 &&
        std::ceil(static_cast<double>(frame) * 1000 / fps) > static_cast<double>(INT32_MAX))
        throw UsageError{compose("frame {} begins after {}, the latest split the library takes", given,
                                 format_time(INT32_MAX / 1000.0, 3))};
}

void run_mux(const Arguments& args, Report& report) {
    // AVI OGG OUT, or AVI OUT with the audio all from --audio: the count
    // of names says which.
    const bool has_ogg = args.positional.size() == 3;
    const std::string avi_name = args.positional[0], ogg_name = has_ogg ? args.positional[1] : "",
                      out_word = args.positional.back(), out = output_path(out_word);
    // The whole command line is read before any input is opened or copied.
    const MuxOptions options = mux_options(args, has_ogg);
    // "-" is standard input among the audio files too, when no other input is.
    int from_stdin = avi_name == "-" || ogg_name == "-";
    for (const std::string& given : options.audio)
        if (given == "-" && ++from_stdin > 1) throw UsageError{"only one input can come from standard input"};
    if (options.split.kind != SplitRequest::Kind::none && is_standard_output(out))
        throw UsageError{"a split writes files named after OUT, which cannot be standard output then"};
    if (!has_ogg) {
        // AVI OGG with OUT forgotten would write over the audio: an Ogg
        // file of audio alone (no OGM video stream) is no output to replace.
        if (holds_ogg_audio(out))
            throw UsageError{
                compose("'{}' is an Ogg audio file, which a mux of AVI OUT would replace; name it before OUT (AVI OGG "
                        "OUT), or another OUT",
                        out_word)};
    }
    // Each audio file is read more than once (its headers, a size split's
    // plan, the mux): a pipe is copied to a file first.
    std::vector<std::unique_ptr<SeekableInput>> audio_inputs;
    std::vector<std::string> audio_paths;
    for (const std::string& given : options.audio) {
        audio_inputs.push_back(std::make_unique<SeekableInput>(given, audio_input()));
        audio_paths.push_back(audio_inputs.back()->path());
    }
    const SeekableInput avi(avi_name, avi_input());
    std::optional<SeekableInput> ogg;
    if (has_ogg) ogg.emplace(ogg_name, ogg_input());
    const SplitRequest& split = options.split;
    const bool exported = has_ogg && split.max_parts == 0 && options.tags.empty() && !options.chapters &&
                          options.subtitles.empty() && options.syncs.empty() && options.audio.empty() &&
                          !options.avi_audio;
    if (exported && split.kind == SplitRequest::Kind::frames && split.frames.size() == 1)
        require_split_frame_in_range(avi.path(), split.frames.front(), args.value(kSplitAtFrame).value_or(""));
    run_library_mux(avi_name, has_ogg ? std::optional<std::string>(ogg_name) : std::nullopt, out, out_word, avi.path(),
                    ogg ? ogg->path() : "", options, audio_paths, report);
}

}  // namespace

Command mux_command() {
    return {"mux",
            "AVI [OGG] OUT [--split-at T1,T2,...|--split-at-frame F1,F2,...|--split-size SIZE|--parts N] [--max-parts N] "
            "[--language N=LANG] [--title N=TEXT] [--comment TEXT] [--chapters FILE] [--subtitles FILE|auto] "
            "[--subtitle-charset CHARSET] [--sync N=MS] [--avi-audio] [--audio FILE]",
            "mux an AVI's video and Ogg Vorbis streams in an Ogg media file",
            {{"OUT gets the AVI's video packets as they are stored (MPEG-4 Part 2 such as XviD and DivX, or "
              "MS-MPEG-4 v3) and every Vorbis stream of OGG, each decoding to the input's samples. The AVI's "
              "other streams (an MP3 track) are left out unless --avi-audio keeps them, and so are OGG's streams "
              "of other codecs (Theora, Opus, FLAC), named under left_out_streams. With two names, AVI OUT, "
              "there is no OGG: the audio is all from --audio files and the AVI's own (two names without --audio "
              "or --avi-audio are refused, and so is an OUT that is an Ogg audio file, which OGG with OUT "
              "forgotten would be)."},
             {"A split writes parts instead, named after OUT with the part's number before its extension "
              "(film.ogm: film0.ogm, film1.ogm, film2.ogm...). Every part begins at a key frame and at time 0, "
              "its audio cut at the same instant to the sample, so that the parts played one after another give "
              "the whole film."},
             {&kSplitAt, &kSplitAtFrame, &kSplitSize, &kParts, &kMaxParts},
             {&kAviAudio, &kAudio, &kSubtitles, &kSubtitleCharset},
             {&kSync},
             {"Tags, in each stream's comment header as ogmmerge writes them (ffprobe and mkvmerge show them); N "
              "counts the output's tracks, 0 the video, 1 the first audio stream: OGG's Vorbis streams, then the "
              "AVI's kept audio, then the --audio files, then the subtitles (each may be given more than once):"},
             {&kLanguage, &kTitle, &kComment, &kChapters},
             {"A file of an output's name is replaced; a failed mux leaves it as it was, and the parts of a split "
              "are put in place together once all are written."}},
            {&kSplitAt, &kSplitAtFrame, &kSplitSize, &kParts, &kMaxParts, &kLanguage, &kTitle, &kComment, &kChapters,
             &kSubtitles, &kAudio, &kAviAudio, &kSubtitleCharset, &kSync},
            2, 3, run_mux,
            {{"convkit mux film.avi film.ogg film.ogm --subtitles film.srt",
              "the film's video, audio and SubRip subtitles in one Ogg media file"},
             {"convkit mux film.avi film.ogg film.ogm --split-size 700MiB",
              "parts of at most 700 MiB each: film0.ogm, film1.ogm..."},
             {"convkit mux --avi-audio film.avi film.ogg film.ogm --audio c.wav",
              "the AVI's own MP3 track kept beside the Vorbis one, and a WAVE file's PCM"}},
            {{0, 1}, {2}, {}, false, true}};
}

}  // namespace cli
