// convkit_ac3_*: an AC-3 stream's facts as `convkit ac3-info` reports them;
// convkit_wav_*: its WAVE wrap as `convkit ac3-to-wav` writes it.
#include <memory>
#include <string>

#include "ac3/add_wave_header.h"
#include "ac3/stream_check.h"
#include "api/context.h"
#include "api/json_text.h"
#include "platform/file_kind.h"
#include "platform/output_check.h"

// The result of convkit_ac3_read, owned by the caller until convkit_ac3_free. The JSON is built
// once during the read, so the pointer convkit_ac3_json gives out stays good for as long as the
// result does.
struct convkit_ac3 {
    AC3_INFO info{};
    std::string json;
};

// The result of convkit_ac3_to_wav. The figures come from the header the wrap returned, not from
// the caller's arguments, so they show the values after any narrowing to the header's fields.
struct convkit_wav {
    ac3::WaveFigures figures;
    std::string json;
};

namespace {

// The stream's facts as GetAc3Info gives them, or the failure recorded in
// the tool's words, saying what the file holds instead where that can be told.
convkit_status probe(convkit_context* ctx, const std::string& name, AC3_INFO& info) {
    // Folders and pipes are turned away before check_stream opens the name, so each gets its own
    // words instead of a general "cannot open" or "no stream".
    const platform::FileKind kind = platform::path_kind(name.c_str());
    if (kind == platform::FileKind::folder) return ctx->fail(CONVKIT_ERROR_OPEN, "'" + name + "' is a folder");
    if (kind == platform::FileKind::pipe)
        return ctx->fail(CONVKIT_ERROR_OPEN, "'" + name + "' is a pipe: a file that can be read again is needed");
    const ac3::StreamCheck check = ac3::check_stream(name.c_str());
    switch (check.kind) {
        case ac3::StreamKind::ac3: break;
        case ac3::StreamKind::enhanced_ac3:
            return ctx->fail(CONVKIT_ERROR_FORMAT, "'" + name + "' holds an E-AC-3 stream, which this tool does not read");
        case ac3::StreamKind::unopened: return ctx->fail(CONVKIT_ERROR_OPEN, "cannot open '" + name + "'");
        case ac3::StreamKind::none: return ctx->fail(CONVKIT_ERROR_FORMAT, "no AC-3 stream found in '" + name + "'");
    }
    // Reached for StreamKind::ac3 alone: on a failure the caller's `info` stays as it was.
    info = check.info;
    return CONVKIT_OK;
}

// The plain function that WrapWatch carries; `user` is the context put beside it in
// convkit_ac3_to_wav. False stops the wrap, either at the progress callback's word or because of
// convkit_cancel.
bool wrap_step(void* user, std::int64_t done, std::int64_t total) {
    return static_cast<convkit_context*>(user)->step(done, total);
}

// Classes a wrap's outcome for the C caller. The two output faults go through api::output_status,
// so that an unopened output is an open error and an unwritten one an internal error, as in the
// other calls.
convkit_status wrap_status(ac3::WrapOutcome outcome) {
    switch (outcome) {
        case ac3::WrapOutcome::written: return CONVKIT_OK;
        case ac3::WrapOutcome::source_unopened: return CONVKIT_ERROR_OPEN;
        case ac3::WrapOutcome::output_unopened: return api::output_status(api::OutputFault::unopened);
        case ac3::WrapOutcome::output_is_source: return CONVKIT_ERROR_ARGUMENT;
        case ac3::WrapOutcome::no_memory: return CONVKIT_ERROR_MEMORY;
        case ac3::WrapOutcome::cancelled: return CONVKIT_ERROR_CANCELLED;
        case ac3::WrapOutcome::write_failed: return api::output_status(api::OutputFault::unwritten);
        case ac3::WrapOutcome::read_failed:
        case ac3::WrapOutcome::source_changed: break;
    }
    // A failed read, a source that changed under the wrap and a value outside the switch all end
    // here: neither the arguments nor the format is to blame.
    return CONVKIT_ERROR_INTERNAL;
}

}  // namespace

extern "C" {

convkit_status convkit_ac3_read(convkit_context* ctx, const char* path, convkit_ac3** ac3) {
    // Cleared before the first check, so that a caller who frees the result after a failure frees
    // null.
    if (ac3 != nullptr) *ac3 = nullptr;
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (path == nullptr || ac3 == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no file name or no result");
        // A cancel that came before the call is spent here: exchange() takes the flag down, and
        // the next call starts afresh.
        if (ctx->cancel_requested.exchange(false)) return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
        const std::string name = path;
        AC3_INFO info{};
        // probe() fails through ctx->fail, which has stored the same code in ctx->status.
        if (probe(ctx, name, info) != CONVKIT_OK) return ctx->status;
        auto result = std::make_unique<convkit_ac3>();
        result->info = info;
        api::JsonObject out;
        out.text("input", name);
        out.integer("bitrate_kbps", static_cast<std::int64_t>(info.bitrate));
        out.integer("channels", static_cast<std::int64_t>(info.channels));
        out.integer("samplerate_hz", static_cast<std::int64_t>(info.samplerate));
        // Both lists are written even though they are empty, as in the JSON of the other results.
        out.texts("warnings", {});
        out.texts("messages", {});
        result->json = out.str();
        *ac3 = result.release();
        return CONVKIT_OK;
    });
}

// The functions from here on accept null: freeing it does nothing, the figures are 0 and the JSON
// is an empty string.
void convkit_ac3_free(convkit_ac3* ac3) { delete ac3; }
int convkit_ac3_bitrate_kbps(const convkit_ac3* ac3) { return ac3 ? static_cast<int>(ac3->info.bitrate) : 0; }
int convkit_ac3_channels(const convkit_ac3* ac3) { return ac3 ? static_cast<int>(ac3->info.channels) : 0; }
int convkit_ac3_samplerate_hz(const convkit_ac3* ac3) { return ac3 ? static_cast<int>(ac3->info.samplerate) : 0; }
const char* convkit_ac3_json(const convkit_ac3* ac3) { return ac3 ? ac3->json.c_str() : ""; }

int convkit_ac3_head_holds_stream(const void* head, size_t size) {
    // A null head is accepted with size 0, as an empty head; with a size above 0 there would be
    // bytes to read behind it.
    if (head == nullptr && size > 0) return 0;
    try {
        return ac3::head_holds_stream(static_cast<const std::uint8_t*>(head), size) ? 1 : 0;
    } catch (...) {
        // No exception may cross into C. The answer on one is "maybe", so that a file is not ruled
        // out because of it.
        return 1;  // the probe decides, on the whole stream
    }
}

convkit_status convkit_ac3_to_wav(convkit_context* ctx, const char* source, const char* output, int bitrate_kbps,
                                  int channels, convkit_wav** wav) {
    if (wav != nullptr) *wav = nullptr;
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (source == nullptr || output == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no file name");
        // Negative means "not given". With both negative the source is probed; one alone is
        // refused, so 448 with -1 channels is an error and not a half probe.
        const bool given = bitrate_kbps >= 0 || channels >= 0;
        // The header keeps the channel count in 16 bits: 65536 would be written as 0.
        if (given && (bitrate_kbps < 0 || channels < 0 || channels > 65535))
            return ctx->fail(CONVKIT_ERROR_ARGUMENT, "the bit rate and the channel count go together, the count up to "
                                                     "65535 (without both, the source is probed)");
        if (ctx->cancel_requested.exchange(false)) return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
        const std::string name = source, output_name = output;
        // Asked before the source is read, so that a hopeless output costs no probe.
        if (const auto refusal = platform::output_refusal(output_name)) return ctx->fail(CONVKIT_ERROR_OPEN, *refusal);
        AC3_INFO info{};
        if (given) {
            info.bitrate = bitrate_kbps;
            info.channels = channels;
            // With the figures given, the source is only shown to open and to be no folder or
            // pipe; its content is not looked at for a stream.
            if (ctx->require_readable(name) != CONVKIT_OK) return ctx->status;
        } else if (probe(ctx, name, info) != CONVKIT_OK) {
            // Probed before OUTPUT is touched: the library would wrap a file
            // without a stream all the same.
            return ctx->status;
        }
        const ac3::WrapWatch watch{wrap_step, ctx};
        // `info` holds either the caller's figures or the probed ones. 448 kbit/s gives 448 / 8 *
        // 1000 = 56000 bytes a second in the header.
        const ac3::WrapResult wrap = ac3::add_wave_header(source, output, &info, &watch);
        if (wrap.outcome != ac3::WrapOutcome::written)
            return ctx->fail(wrap_status(wrap.outcome), ac3::wrap_failure(wrap, name, output_name));
        auto result = std::make_unique<convkit_wav>();
        result->figures = ac3::wave_figures(wrap.header);
        api::JsonObject out;
        out.text("input", name);
        out.text("output", output_name);
        out.integer("channels", result->figures.channels);
        out.integer("bytes_per_second", result->figures.bytes_per_second);
        out.integer("data_size_bytes", result->figures.data_size_bytes);
        out.texts("warnings", {});
        out.texts("messages", {});
        result->json = out.str();
        // The result is optional here, unlike in convkit_ac3_read: without `wav` the file is still
        // written, and the unique_ptr frees the result on return.
        if (wav != nullptr) *wav = result.release();
        return CONVKIT_OK;
    });
}

void convkit_wav_free(convkit_wav* wav) { delete wav; }
int64_t convkit_wav_channels(const convkit_wav* wav) { return wav ? wav->figures.channels : 0; }
int64_t convkit_wav_bytes_per_second(const convkit_wav* wav) { return wav ? wav->figures.bytes_per_second : 0; }
int64_t convkit_wav_data_size(const convkit_wav* wav) { return wav ? wav->figures.data_size_bytes : 0; }
const char* convkit_wav_json(const convkit_wav* wav) { return wav ? wav->json.c_str() : ""; }

}  // extern "C"
