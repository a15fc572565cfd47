// convkit_mux_plan_job, convkit_mux_run: OGM authoring as `convkit mux`
// makes it, over mux::graph::author_ogm, with the tool's refusals of inputs
// it cannot mux, the caller's progress and cancellation, and the tool's
// record.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/context.h"
#include "api/json_text.h"
#include "api/mux_job.h"
#include "avi/avi_file_service.h"
#include "avi/video_check.h"
#include "avi/video_rate.h"
#include "formats/ogg/page_reader.h"
#include "formats/reference_time.h"
#include "formats/riff/avi_headers.h"
#include "formats/riff/riff_file.h"
#include "info/avi_media.h"
#include "info/ogg_streams.h"
#include "info/ogm_facts.h"
#include "mux/combine.h"
#include "mux/graph/engine_media_graph.h"
#include "mux/filter_names.h"
#include "mux/graph/avi_splitter.h"
#include "mux/part_file.h"
#include "platform/file_identity.h"
#include "platform/file_kind.h"
#include "platform/output_check.h"
#include "platform/output_place.h"
#include "platform/module_loader.h"

struct convkit_mux_plan {
    std::vector<mux::graph::PlannedPart> parts;
    std::vector<std::string> notes;
};

struct convkit_mux {
    std::optional<double> split_at;  // the export's split
    std::optional<std::int64_t> split_at_frame;
    std::vector<convkit_mux_part> parts;
    std::vector<std::string> names;
    std::vector<std::string> left_out;
    std::vector<std::string> warnings;
    std::string json;
};

namespace {

using Kind = mux::graph::SplitRequest::Kind;

struct Refusal {
    convkit_status status;
    std::string message;
};

// The AVI's first video stream must hold a codec that one of the two DivX
// decoders plays, the ones the muxer takes out of the AVI's playback graph.
// The count of the AVI's other streams, which the mux leaves out unless it
// keeps their audio.
std::size_t require_muxable_video(convkit_context* ctx, const std::string& name, std::int64_t& frames) {
    if (const convkit_status status = ctx->require_readable(name); status != CONVKIT_OK) throw Refusal{status, ctx->error};
    formats::riff::RiffFile file(name.c_str());
    formats::riff::AviHeaders headers;
    if (!file.is_open() || !formats::riff::read_avi_headers(file, headers))
        throw Refusal{CONVKIT_ERROR_FORMAT, "'" + name + "' is not an AVI file"};
    const int video = headers.first_video_stream();
    if (video < 0) throw Refusal{CONVKIT_ERROR_FORMAT, "'" + name + "' has no video stream"};
    const formats::riff::StreamHeader& timing = headers.streams[static_cast<std::size_t>(video)].header;
    if (timing.dwRate == 0 || timing.dwScale == 0)
        throw Refusal{CONVKIT_ERROR_FORMAT, "the video of '" + name + "' has no frame rate (its stream header gives rate " +
                                                std::to_string(timing.dwRate) + " and scale " +
                                                std::to_string(timing.dwScale) +
                                                "), so its frames have no times to mux them at"};
    const std::uint32_t fourcc = headers.streams[static_cast<std::size_t>(video)].compression();
    const std::u16string decoder = mux::graph::video_decoder_name(fourcc);
    if (decoder != mux::kDivxDecoder && decoder != mux::kDivxDvdDecompressor)
        throw Refusal{CONVKIT_ERROR_FORMAT,
                      "the video of '" + name + "' is " +
                          (fourcc == 0 ? std::string("uncompressed") : mux::graph::fourcc_text(fourcc)) +
                          ", which cannot be muxed; muxable are MPEG-4 Part 2 (XVID, DIVX, DX50, FMP4, MP4V…) and "
                          "MS-MPEG-4 v3 (DIV3, MP43…)"};
    frames = avi::check_video(avi::default_file_service(), name.c_str()).frames_present;
    if (frames == 0) throw Refusal{CONVKIT_ERROR_FORMAT, "'" + name + "' has no video frames"};
    // The muxer takes out "DivX Decoder Filter" before the other one: a
    // later MPEG-4 Part 2 video's decoder would go, and the first video's
    // output would stay taken.
    if (decoder != mux::kDivxDecoder)
        for (std::size_t i = static_cast<std::size_t>(video) + 1; i < headers.streams.size(); ++i)
            if (headers.streams[i].is_video() &&
                mux::graph::video_decoder_name(headers.streams[i].compression()) == mux::kDivxDecoder)
                throw Refusal{CONVKIT_ERROR_FORMAT,
                              "the first video of '" + name + "' is MS-MPEG-4 v3 and a later one MPEG-4 Part 2 (" +
                                  mux::graph::fourcc_text(headers.streams[i].compression()) +
                                  "), which the muxer's graph cannot tell apart; remux the AVI with its first video "
                                  "only"};
    return headers.streams.size() - 1;
}

// The Ogg file must hold a Vorbis stream; the codecs of its other streams,
// which the mux leaves out. `accepted` ends the refusal of a file of no
// Vorbis stream.
std::vector<std::string> require_vorbis(convkit_context* ctx, const std::string& name,
                                        const std::string& accepted = "only Vorbis streams can be muxed") {
    if (const convkit_status status = ctx->require_readable(name); status != CONVKIT_OK) throw Refusal{status, ctx->error};
    if (!formats::ogg::begins_as_ogg(name)) throw Refusal{CONVKIT_ERROR_FORMAT, "'" + name + "' is not an Ogg file"};
    const std::vector<std::string> codecs = info::stream_codecs(name);
    std::vector<std::string> others;
    for (const std::string& codec : codecs)
        if (codec != "vorbis") others.push_back(codec);
    if (!codecs.empty() && others.size() == codecs.size())
        throw Refusal{CONVKIT_ERROR_FORMAT,
                      "'" + name + "' holds no Vorbis stream (only " + others.front() + "); " + accepted};
    return others;
}

// OUT, and the first two parts' names of a split, none of which may be a
// folder or an input, nor (for a split, which writes files of its own and
// renames them) a device or a pipe, and each written as the other writing
// calls write (platform/output_check); the run checks every part's name
// again once the split is planned.
void check_outputs(const mux::graph::AuthorJob& job) {
    std::vector<std::string> outputs = {job.out};
    if (job.split.kind != Kind::none)
        for (int part = 0; part < 2; ++part) outputs.push_back(mux::part_file_name(job.out.c_str(), part));
    std::vector<std::string> inputs = {job.avi, job.ogg};
    inputs.insert(inputs.end(), job.audio.begin(), job.audio.end());
    inputs.insert(inputs.end(), job.other_inputs.begin(), job.other_inputs.end());
    for (std::size_t at = 0; at < outputs.size(); ++at) {
        const std::string& output = outputs[at];
        const platform::FileKind kind = platform::path_kind(output.c_str());
        if (kind == platform::FileKind::folder) throw Refusal{CONVKIT_ERROR_OPEN, "'" + output + "' is a folder"};
        platform::FileIdentity identity;
        if (outputs.size() > 1 && kind != platform::FileKind::regular &&
            platform::identify_path(output.c_str(), identity) == platform::PathLookup::found)
            throw Refusal{CONVKIT_ERROR_OPEN, "'" + output +
                                                  "' is no regular file; a split writes its parts only as files of "
                                                  "their own; nothing written"};
        const std::string reached = platform::output_place(output.c_str()).path;
        for (const std::string& input : inputs)
            if (!input.empty())
                if (const auto refusal = platform::output_is_input(output, input))
                    throw Refusal{CONVKIT_ERROR_ARGUMENT, *refusal};
        // A split leaves OUT alone, and writes no part over OUT or another part.
        for (std::size_t before = 0; before < at; ++before)
            if (platform::same_file(reached.c_str(), platform::output_place(outputs[before].c_str()).path.c_str()))
                throw Refusal{CONVKIT_ERROR_ARGUMENT,
                              "'" + output + "' and '" + outputs[before] + "' lead to one file; nothing written"};
        // OUT of a split is never written.
        if (outputs.size() == 1 || at > 0)
            if (const auto refusal = platform::output_refusal(output)) throw Refusal{CONVKIT_ERROR_OPEN, *refusal};
    }
}

// What the inputs hold that the mux leaves out, found by the checks.
struct Checked {
    std::size_t avi_left_out = 0;
    std::int64_t video_frames = 0;      // the AVI's video frames, which a run's progress counts
    std::vector<std::string> left_out;  // codecs of the Ogg files' other streams
};

// The tool's checks of the inputs, in its order: the audio files, the AVI,
// the Ogg file.
Checked check_inputs(convkit_context* ctx, const convkit_mux_job& job) {
    const mux::graph::AuthorJob& a = job.job;
    if (!job.has_ogg && a.audio.empty() && !a.avi_audio)
        throw Refusal{CONVKIT_ERROR_ARGUMENT, "a mux without an Ogg file takes its audio from audio files or the AVI's own"};
    Checked checked;
    std::vector<std::string> audio_left_out;
    for (const std::string& name : a.audio) {
        if (const convkit_status status = ctx->require_readable(name); status != CONVKIT_OK)
            throw Refusal{status, ctx->error};
        if (!formats::ogg::begins_as_ogg(name)) continue;
        const std::vector<std::string> others =
            require_vorbis(ctx, name, "--audio takes Ogg Vorbis, AC-3, MP3 and WAVE files");
        audio_left_out.insert(audio_left_out.end(), others.begin(), others.end());
    }
    checked.avi_left_out = require_muxable_video(ctx, a.avi, checked.video_frames);
    if (job.has_ogg) checked.left_out = require_vorbis(ctx, a.ogg);
    check_outputs(a);
    checked.left_out.insert(checked.left_out.end(), audio_left_out.begin(), audio_left_out.end());
    return checked;
}

// The job the tool hands to the export's own mux: an Ogg file, no more than
// one split time or frame, nothing else asked. Its record says where the
// split was asked for.
bool export_shaped(const convkit_mux_job& job) {
    const mux::graph::AuthorJob& a = job.job;
    const mux::graph::SplitRequest& split = a.split;
    const bool one_split = (split.kind == Kind::times && split.times.size() == 1) ||
                           (split.kind == Kind::frames && split.frames.size() == 1);
    return job.has_ogg && (split.kind == Kind::none || (one_split && split.max_parts == 0)) && a.tags.empty() &&
           a.chapters.empty() && a.subtitles.empty() && a.syncs.empty() && a.audio.empty() && !a.avi_audio &&
           a.other_inputs.empty();
}

std::string left_out_text(std::size_t avi_left_out, const std::vector<std::string>& left_out, bool avi) {
    if (avi)
        return "the AVI's " + std::to_string(avi_left_out) + " stream" + (avi_left_out == 1 ? "" : "s") +
               " beside its video " + (avi_left_out == 1 ? "is" : "are") +
               " left out (--avi-audio keeps MP3, AC-3 and PCM audio)";
    // Each codec named once, with its count: a file may begin thousands of streams.
    std::vector<std::pair<std::string, std::size_t>> codecs;
    for (const std::string& codec : left_out) {
        auto same = std::find_if(codecs.begin(), codecs.end(), [&](const auto& c) { return c.first == codec; });
        if (same == codecs.end()) codecs.emplace_back(codec, 1);
        else ++same->second;
    }
    std::string names;
    for (const auto& [codec, count] : codecs)
        names += (names.empty() ? "" : ", ") + codec + (count == 1 ? "" : " (" + std::to_string(count) + ")");
    return "only the Ogg files' Vorbis streams are muxed; left out: " + names;
}

// Why the export's mux failed, in the tool's words. Its own refusals come
// before the graph is built or run, so nothing has been said of them; the
// graph's failures it has described to the sink.
bool graph_told(mux::GraphResult result) {
    switch (result) {
        case mux::kInvalidArgument:
        case mux::kNameNotConvertible:
        case mux::kPartNotWritten:
        case mux::kOutputNotAFile:
        case mux::kPointer: return false;
        default: return true;
    }
}

std::string failure_text(mux::GraphResult result) {
    switch (result) {
        case mux::kInvalidArgument: return "an output would be one of the inputs";
        case mux::kNameNotConvertible:
            return "a name is too long for the file system (a part's name is a byte longer than OUT's)";
        case mux::kPartNotWritten: return "a part cannot be written beside its name (is the folder writable?)";
        case mux::kOutputNotAFile: return "a split writes its parts only as regular files of their own";
        case mux::kPointer: return "a name is missing";
        default: break;
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
    const std::string text =
        result == mux::kAbort ? "the graph gave up before its streams ended" : std::string("code ") + code;
    return text + " (the library's messages say why)";
}

double seconds(std::int64_t time) { return formats::to_seconds(time); }

convkit_mux_part planned_part(const mux::graph::PlannedPart& planned) {
    convkit_mux_part part{};
    part.name = planned.name.c_str();
    part.first_frame = planned.first_frame;
    part.frame_count = planned.frames;
    part.start_seconds = seconds(planned.start);
    part.end_seconds = seconds(planned.end);
    part.most_bytes = static_cast<std::int64_t>(planned.most_bytes);
    return part;
}

}  // namespace

extern "C" {

convkit_status convkit_mux_plan_job(convkit_context* ctx, const convkit_mux_job* job, convkit_mux_plan** plan) {
    if (plan != nullptr) *plan = nullptr;
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (job == nullptr || plan == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no mux job");
        if (ctx->cancel_requested.exchange(false)) return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
        Checked checked;
        try {
            checked = check_inputs(ctx, *job);
        } catch (const Refusal& refusal) {
            if (ctx->status == refusal.status && ctx->error == refusal.message) return refusal.status;
            return ctx->fail(refusal.status, refusal.message);
        }
        mux::graph::AuthorResult result;
        if (!mux::graph::plan_ogm(platform::default_module_loader(), job->job, result))
            return ctx->fail(CONVKIT_ERROR_FORMAT, "the mux failed: " + result.error);
        auto made = std::make_unique<convkit_mux_plan>();
        made->parts = std::move(result.planned);
        for (const mux::graph::PlanNote& note : result.notes) made->notes.push_back(note.text);
        made->notes.insert(made->notes.end(), result.warnings.begin(), result.warnings.end());
        *plan = made.release();
        return CONVKIT_OK;
    });
}

void convkit_mux_plan_free(convkit_mux_plan* plan) { delete plan; }
size_t convkit_mux_plan_part_count(const convkit_mux_plan* plan) { return plan ? plan->parts.size() : 0; }

convkit_status convkit_mux_plan_part(const convkit_mux_plan* plan, size_t index, convkit_mux_part* part) {
    if (plan == nullptr || part == nullptr || index >= plan->parts.size()) return CONVKIT_ERROR_ARGUMENT;
    *part = planned_part(plan->parts[index]);
    return CONVKIT_OK;
}

size_t convkit_mux_plan_note_count(const convkit_mux_plan* plan) { return plan ? plan->notes.size() : 0; }
const char* convkit_mux_plan_note(const convkit_mux_plan* plan, size_t index) {
    return plan && index < plan->notes.size() ? plan->notes[index].c_str() : nullptr;
}

convkit_status convkit_mux_run(convkit_context* ctx, const convkit_mux_job* job, convkit_mux** mux) {
    if (mux != nullptr) *mux = nullptr;
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (job == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no mux job");
        if (ctx->cancel_requested.exchange(false)) return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
        const mux::graph::AuthorJob& asked = job->job;
        auto answer = std::make_unique<convkit_mux>();
        answer->warnings = job->warnings;
        const auto warn = [&](const std::string& text) {
            answer->warnings.push_back(text);
            ctx->sink.message(platform::MessageLevel::warning, text);
        };
        if (asked.split.kind == Kind::none && asked.split.max_parts > 0)
            warn("--max-parts changes nothing without a split (--split-at, --split-at-frame, --split-size or --parts)");
        Checked checked;
        std::int64_t split_ms = 0;  // the export's split: none, or one time
        try {
            checked = check_inputs(ctx, *job);
            // The export's split is in milliseconds; a frame's where it begins
            // at the true rate, rounded up, so that it lands on that frame.
            if (export_shaped(*job) && asked.split.kind == Kind::times)
                split_ms = asked.split.times.front() / formats::kUnitsPerMs;
            if (export_shaped(*job) && asked.split.kind == Kind::frames) {
                const std::optional<avi::VideoRate> rate = avi::read_video_rate(asked.avi);
                if (!rate) throw Refusal{CONVKIT_ERROR_FORMAT, "'" + asked.avi + "' gives its video no frame rate"};
                split_ms = rate->frame_start_ms(asked.split.frames.front());
                if (split_ms > INT32_MAX)
                    throw Refusal{CONVKIT_ERROR_ARGUMENT,
                                  "frame " + std::to_string(asked.split.frames.front()) +
                                      " begins after 596:31:23.647, the latest split the muxer takes"};
            }
        } catch (const Refusal& refusal) {
            if (ctx->status == refusal.status && ctx->error == refusal.message) return refusal.status;
            return ctx->fail(refusal.status, refusal.message);
        }
        // The muxer reads the AVI's frames from its index, as info counts them.
        if (std::string warning = info::short_index_warning(asked.avi); !warning.empty()) warn(warning);
        std::vector<std::string> outputs;  // each output's record
        // A device or standard output has no figures, as one that would not
        // be read back.
        const auto unread = [&](const std::string& name) {
            warn("'" + name + "' is no file, so what it holds is not read back");
            api::JsonObject output;
            output.text("file", name);
            output.integer("size_bytes", std::nullopt);
            output.integer("frame_count", std::nullopt);
            output.time("duration", std::nullopt);
            output.integer("audio_stream_count", std::nullopt);
            outputs.push_back(output.str());
        };
        const auto figures = [&](const std::string& name, convkit_mux_part& part) {
            api::JsonObject output;
            output.text("file", name);
            output.integer("size_bytes", part.size_bytes);
            output.integer("frame_count", part.frame_count);
            output.time("duration", part.duration_seconds);
            output.integer("audio_stream_count", part.audio_stream_count);
            outputs.push_back(output.str());
        };
        if (export_shaped(*job)) {
            // The export's own mux, over the engine that the export runs
            // here (its bytes, its temporary names, its words), watched
            // between slices of its wait: each video frame written is a
            // step, and a stop abandons the run, every file as it was.
            const std::int64_t total = checked.video_frames;
            std::int64_t delivered = 0;
            bool stopped = false;
            const auto watch = [&](std::int64_t frames) {
                while (delivered < std::min(frames, total))
                    if (!ctx->step(++delivered, total)) return !(stopped = true);
                return true;
            };
            const std::unique_ptr<mux::MediaGraph> engine =
                mux::graph::make_engine_media_graph(platform::default_module_loader());
            const mux::GraphResult result =
                mux::combine_avi_ogg(*engine, asked.avi.c_str(), asked.ogg.c_str(), asked.out.c_str(),
                                     static_cast<std::int32_t>(split_ms), watch);
            if (stopped) {
                ctx->cancel_requested.store(false);
                return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
            }
            if (mux::failed(result)) {
                // The graph's own words say only that it gave up; what it
                // said first is why.
                if (!graph_told(result)) return ctx->fail(CONVKIT_ERROR_FORMAT, "the mux failed: " + failure_text(result));
                const convkit_status code = api::says_unwritten(ctx->sink.first_error())
                                                ? api::output_status(api::OutputFault::unwritten)
                                                : CONVKIT_ERROR_FORMAT;
                return ctx->fail_told(code, "the mux failed: " + failure_text(result));
            }
            const std::size_t avi_left_out = checked.avi_left_out;
            if (avi_left_out > 0) warn(left_out_text(avi_left_out, {}, true));
            if (!checked.left_out.empty()) warn(left_out_text(0, checked.left_out, false));
            answer->left_out = checked.left_out;
            answer->names = result == 1 ? std::vector<std::string>{mux::part_file_name(asked.out.c_str(), 0),
                                                                   mux::part_file_name(asked.out.c_str(), 1)}
                                        : std::vector<std::string>{asked.out};
            // The parts' frames and times as the plan has them, which is
            // what the export writes.
            mux::graph::AuthorResult planned;
            const bool plan_known = mux::graph::plan_ogm(platform::default_module_loader(), asked, planned) &&
                                    planned.planned.size() == answer->names.size();
            for (std::size_t i = 0; i < answer->names.size(); ++i) {
                const std::string& name = answer->names[i];
                convkit_mux_part part = plan_known ? planned_part(planned.planned[i]) : convkit_mux_part{};
                part.size_bytes = -1;
                info::OgmFacts facts;
                if (platform::path_kind(name.c_str()) != platform::FileKind::regular) {
                    unread(name);
                } else if (!info::read_ogm_facts(name, facts)) {
                    return ctx->fail(CONVKIT_ERROR_FORMAT, "the output '" + name + "' cannot be read back");
                } else {
                    part.size_bytes = facts.bytes;
                    part.frame_count = facts.frames;
                    part.duration_seconds = facts.seconds();
                    part.audio_stream_count = static_cast<std::int64_t>(facts.audio.size());
                    figures(name, part);
                }
                answer->parts.push_back(part);
            }
        } else {
            mux::graph::AuthorJob run = asked;
            run.step = [&](std::int64_t done, std::int64_t total) { return ctx->step(done, total); };
            mux::graph::AuthorResult result;
            const bool written = mux::graph::author_ogm(platform::default_module_loader(), run, result);
            if (result.cancelled) {
                ctx->cancel_requested.store(false);
                return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
            }
            for (const mux::graph::PlanNote& note : result.notes) warn(note.text);
            if (!written)
                return ctx->fail(result.output_unopened ? api::output_status(api::OutputFault::unopened)
                                 : api::says_unwritten(result.error) ? api::output_status(api::OutputFault::unwritten)
                                                                     : CONVKIT_ERROR_FORMAT,
                                 "the mux failed: " + result.error);
            if (asked.split.kind == Kind::parts && result.parts.size() < static_cast<std::size_t>(asked.split.parts))
                warn("--parts " + std::to_string(asked.split.parts) + " made " + std::to_string(result.parts.size()) +
                     " part" + (result.parts.size() == 1 ? "" : "s") +
                     ": each part begins at a key frame of its own, and the video has no more to begin at");
            for (const std::string& warning : result.warnings) warn(warning);
            // The AVI's audio streams left out are named above, each with its reason.
            const std::size_t avi_left_out =
                checked.avi_left_out - std::min(checked.avi_left_out, result.avi_audio + result.avi_audio_left_out);
            if (avi_left_out > 0) warn(left_out_text(avi_left_out, {}, true));
            if (!checked.left_out.empty()) warn(left_out_text(0, checked.left_out, false));
            answer->left_out = checked.left_out;
            // What each output holds, as its writer counted it (the bytes, the
            // frames, each stream's length, all that a reader of its pages
            // finds).
            for (std::size_t i = 0; i < result.parts.size(); ++i) {
                const mux::graph::AuthoredPart& written_part = result.parts[i];
                answer->names.push_back(written_part.name);
                convkit_mux_part part = planned_part(result.planned[i]);
                part.size_bytes = -1;
                if (platform::path_kind(written_part.name.c_str()) != platform::FileKind::regular) {
                    unread(written_part.name);
                } else {
                    const mux::graph::PartReport& counted = written_part.report;
                    part.size_bytes = static_cast<std::int64_t>(counted.bytes);
                    part.frame_count = counted.frames;
                    part.duration_seconds = counted.seconds();
                    part.audio_stream_count = static_cast<std::int64_t>(counted.samples.size());
                    figures(written_part.name, part);
                }
                answer->parts.push_back(part);
            }
        }
        for (std::size_t i = 0; i < answer->parts.size(); ++i) answer->parts[i].name = answer->names[i].c_str();
        api::JsonObject out;
        out.text("input", asked.avi);
        out.text("ogg", job->has_ogg ? std::optional<std::string>(asked.ogg) : std::nullopt);
        if (split_ms > 0) answer->split_at = static_cast<double>(split_ms) / 1000;
        if (export_shaped(*job) && asked.split.kind == Kind::frames) answer->split_at_frame = asked.split.frames.front();
        out.time("split_at", answer->split_at);
        out.integer("split_at_frame", answer->split_at_frame);
        out.raw("split", answer->parts.size() > 1 ? "true" : "false");
        out.texts("left_out_streams", answer->left_out);
        std::string list = "[";
        for (std::size_t i = 0; i < outputs.size(); ++i) list += (i ? ", " : "") + outputs[i];
        out.raw("outputs", list + "]");
        out.texts("warnings", answer->warnings);
        out.texts("messages", {});
        answer->json = out.str();
        if (mux != nullptr) *mux = answer.release();
        return CONVKIT_OK;
    });
}

void convkit_mux_free(convkit_mux* mux) { delete mux; }
size_t convkit_mux_output_count(const convkit_mux* mux) { return mux ? mux->parts.size() : 0; }

convkit_status convkit_mux_output(const convkit_mux* mux, size_t index, convkit_mux_part* part) {
    if (mux == nullptr || part == nullptr || index >= mux->parts.size()) return CONVKIT_ERROR_ARGUMENT;
    *part = mux->parts[index];
    return CONVKIT_OK;
}

size_t convkit_mux_left_out_count(const convkit_mux* mux) { return mux ? mux->left_out.size() : 0; }
const char* convkit_mux_left_out(const convkit_mux* mux, size_t index) {
    return mux && index < mux->left_out.size() ? mux->left_out[index].c_str() : nullptr;
}
size_t convkit_mux_warning_count(const convkit_mux* mux) { return mux ? mux->warnings.size() : 0; }
const char* convkit_mux_warning(const convkit_mux* mux, size_t index) {
    return mux && index < mux->warnings.size() ? mux->warnings[index].c_str() : nullptr;
}
int convkit_mux_split_at(const convkit_mux* mux, double* seconds) {
    return mux ? optional_figure(mux->split_at, seconds) : 0;
}
int convkit_mux_split_at_frame(const convkit_mux* mux, int64_t* frame) {
    return mux ? optional_figure(mux->split_at_frame, frame) : 0;
}
const char* convkit_mux_json(const convkit_mux* mux) { return mux ? mux->json.c_str() : ""; }

}  // extern "C"
