// convkit_ac3_*: an AC-3 stream's facts as `convkit ac3-info` reports them.
#include <cerrno>
#include <memory>
#include <string>
#include <system_error>

#include "ac3/stream_check.h"
#include "api/context.h"
#include "api/json_text.h"
#include "platform/file_kind.h"

struct convkit_ac3 {
    AC3_INFO info{};
    std::string json;
};

extern "C" {

convkit_status convkit_ac3_read(convkit_context* ctx, const char* path, convkit_ac3** ac3) {
    if (ac3 != nullptr) *ac3 = nullptr;
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (path == nullptr || ac3 == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no file name or no result");
        if (ctx->cancel_requested.exchange(false)) return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
        const std::string name = path;
        const platform::FileKind kind = platform::path_kind(path);
        if (kind == platform::FileKind::folder) return ctx->fail(CONVKIT_ERROR_OPEN, "'" + name + "' is a folder");
        if (kind == platform::FileKind::pipe)
            return ctx->fail(CONVKIT_ERROR_OPEN, "'" + name + "' is a pipe: a file that can be read again is needed");
        const ac3::StreamCheck check = ac3::check_stream(path);
        switch (check.kind) {
            case ac3::StreamKind::ac3: break;
            case ac3::StreamKind::enhanced_ac3:
                return ctx->fail(CONVKIT_ERROR_FORMAT, "'" + name + "' holds an E-AC-3 stream, which this tool does not read");
            case ac3::StreamKind::unopened: return ctx->fail(CONVKIT_ERROR_OPEN, "cannot open '" + name + "'");
            case ac3::StreamKind::none: return ctx->fail(CONVKIT_ERROR_FORMAT, "no AC-3 stream found in '" + name + "'");
        }
        auto result = std::make_unique<convkit_ac3>();
        result->info = check.info;
        api::JsonObject out;
        out.text("input", name);
        out.integer("bitrate_kbps", static_cast<std::int64_t>(check.info.bitrate));
        out.integer("channels", static_cast<std::int64_t>(check.info.channels));
        out.integer("samplerate_hz", static_cast<std::int64_t>(check.info.samplerate));
        out.texts("warnings", {});
        out.texts("messages", {});
        result->json = out.str();
        *ac3 = result.release();
        return CONVKIT_OK;
    });
}

void convkit_ac3_free(convkit_ac3* ac3) { delete ac3; }
int convkit_ac3_bitrate_kbps(const convkit_ac3* ac3) { return ac3 ? static_cast<int>(ac3->info.bitrate) : 0; }
int convkit_ac3_channels(const convkit_ac3* ac3) { return ac3 ? static_cast<int>(ac3->info.channels) : 0; }
int convkit_ac3_samplerate_hz(const convkit_ac3* ac3) { return ac3 ? static_cast<int>(ac3->info.samplerate) : 0; }
const char* convkit_ac3_json(const convkit_ac3* ac3) { return ac3 ? ac3->json.c_str() : ""; }

}  // extern "C"
