// convkit_media_*: what `convkit info` reports of a file, as values and as
// the tool's JSON record.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/context.h"
#include "api/json_text.h"
#include "info/avi_media.h"
#include "info/media_facts.h"
#include "info/ogg_media.h"

// Reads an AVI or Ogg file's facts once and keeps them in a handle, from which the C accessors
// answer without opening the file again. convkit_media_read tries the two readers in turn, passes
// their warnings to the context's sink, builds the JSON record and hands the handle over last. The
// strings that the accessors return point into the handle, so they end with convkit_media_free.
struct convkit_media {
    std::string input;
    info::MediaFacts facts;
    std::string json;
};

namespace {

// Width and height are written separately here, so one can appear without the other;
// convkit_media_stream gives them only as a pair.
std::string stream_json(const info::StreamFacts& stream, std::size_t index) {
    api::JsonObject out;
    out.integer("index", static_cast<std::int64_t>(index));
    out.text("kind", stream.kind);
    out.text("codec", stream.codec);
    out.integer("frame_count", stream.frame_count);
    out.integer("packet_count", stream.packet_count);
    out.time("duration", stream.seconds);
    out.number("frame_rate", stream.frame_rate, 6);
    out.integer("width", stream.width);
    out.integer("height", stream.height);
    out.integer("channels", stream.channels);
    out.integer("samplerate_hz", stream.samplerate_hz);
    out.integer("size_bytes", stream.size_bytes);
    out.number("bitrate_kbps", stream.bitrate_kbps(), 3);
    out.text("language", stream.language);
    out.text("title", stream.title);
    return out.str();
}

std::string media_json(const convkit_media& media) {
    const info::MediaFacts& facts = media.facts;
    api::JsonObject out;
    out.text("input", media.input);
    out.text("format", facts.format);
    out.integer("size_bytes", facts.size_bytes);
    const std::optional<double> seconds = facts.seconds();
    out.time("duration", seconds);
    // 1,500,000 bytes over 10 seconds give 12,000,000 bits, so 1200 kbps. An unknown or zero
    // duration gives no value instead of a division by zero.
    out.number("bitrate_kbps",
               seconds && *seconds > 0 ? std::optional<double>(facts.size_bytes * 8.0 / *seconds / 1000)
                                       : std::nullopt,
               3);
    std::string streams = "[";
    for (std::size_t i = 0; i < facts.streams.size(); ++i) streams += (i ? ", " : "") + stream_json(facts.streams[i], i);
    streams += "]";
    out.raw("streams", streams);
    out.texts("warnings", facts.warnings);
    // Nothing in info calls the exports, which alone write messages.
    out.texts("messages", {});
    return out.str();
}

// Splits an optional into the flag and value of a C struct: 25 gives 1 and 25, an empty one 0 and
// 0, so nothing the caller left there remains. T is deduced from both arguments, so the field must
// have exactly the optional's type.
template <typename T>
void figure(const std::optional<T>& value, int& has, T& out) {
    has = value.has_value();
    out = value.value_or(T{});
}

}  // namespace

extern "C" {

convkit_status convkit_media_read(convkit_context* ctx, const char* path, convkit_media** media) {
    if (media != nullptr) *media = nullptr;
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (path == nullptr || media == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no file name or no result");
        // The exchange reads and clears the request in one step, so it stops this call and not the
        // next one as well.
        if (ctx->cancel_requested.exchange(false)) return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
        const std::string name = path;
        if (ctx->require_readable(name) != CONVKIT_OK) return ctx->status;
        auto result = std::make_unique<convkit_media>();
        result->input = name;
        // The Ogg reader runs only when the AVI reader returns false, and on the same facts, so it
        // starts with whatever the first one left there.
        if (!info::read_avi_media(name, result->facts) && !info::read_ogg_media(name, result->facts))
            return ctx->fail(CONVKIT_ERROR_FORMAT, "'" + name + "' is neither an AVI nor an Ogg file");
        // The sink's text names the file; the record's warnings stay as the reader wrote them.
        for (const std::string& warning : result->facts.warnings)
            ctx->sink.message(platform::MessageLevel::warning, "'" + name + "': " + warning);
        // The unique_ptr still owns the handle here, so an exception while the record is built
        // frees it and leaves the caller's pointer null.
        result->json = media_json(*result);
        *media = result.release();
        return CONVKIT_OK;
    });
}

void convkit_media_free(convkit_media* media) { delete media; }

const char* convkit_media_format(const convkit_media* media) { return media ? media->facts.format.c_str() : ""; }

int64_t convkit_media_size_bytes(const convkit_media* media) { return media ? media->facts.size_bytes : 0; }

// Returns 1 and writes seconds only when the duration is known; on 0 the caller's value is
// untouched.
int convkit_media_duration(const convkit_media* media, double* seconds) {
    if (media == nullptr || seconds == nullptr) return 0;
    const std::optional<double> value = media->facts.seconds();
    if (!value) return 0;
    *seconds = *value;
    return 1;
}

size_t convkit_media_stream_count(const convkit_media* media) { return media ? media->facts.streams.size() : 0; }

size_t convkit_media_warning_count(const convkit_media* media) { return media ? media->facts.warnings.size() : 0; }

const char* convkit_media_warning(const convkit_media* media, size_t index) {
    if (media == nullptr || index >= media->facts.warnings.size()) return nullptr;
    return media->facts.warnings[index].c_str();
}

convkit_status convkit_media_stream(const convkit_media* media, size_t index, convkit_stream_facts* facts) {
    if (media == nullptr || facts == nullptr || index >= media->facts.streams.size()) return CONVKIT_ERROR_ARGUMENT;
    const info::StreamFacts& stream = media->facts.streams[index];
    facts->kind = stream.kind.c_str();
    facts->codec = stream.codec.c_str();
    figure(stream.frame_count, facts->has_frame_count, facts->frame_count);
    figure(stream.packet_count, facts->has_packet_count, facts->packet_count);
    figure(stream.seconds, facts->has_seconds, facts->seconds);
    figure(stream.frame_rate, facts->has_frame_rate, facts->frame_rate);
    // One flag covers both: a width of 640 without a height gives has_size 0 and 0 by 0.
    facts->has_size = stream.width.has_value() && stream.height.has_value();
    facts->width = facts->has_size ? *stream.width : 0;
    facts->height = facts->has_size ? *stream.height : 0;
    figure(stream.channels, facts->has_channels, facts->channels);
    figure(stream.samplerate_hz, facts->has_samplerate, facts->samplerate_hz);
    figure(stream.size_bytes, facts->has_size_bytes, facts->size_bytes);
    // Null means that the stream gives no language, while a present but empty one comes back as
    // "".
    facts->language = stream.language ? stream.language->c_str() : nullptr;
    facts->title = stream.title ? stream.title->c_str() : nullptr;
    facts->link = stream.link;
    return CONVKIT_OK;
}

// A null handle gives an empty string, which is not a JSON record.
const char* convkit_media_json(const convkit_media* media) { return media ? media->json.c_str() : ""; }

}  // extern "C"
