// convkit_library_version and convkit_filesize_*: what `convkit version`
// and `convkit filesize` answer, the fourteen exports' own figures.
#include <memory>
#include <string>

#include "api/context.h"
#include "api/json_text.h"
#include "convkit/convkit.h"
#include "platform/file_kind.h"

struct convkit_filesize {
    std::int64_t bytes = 0;
    std::string json;
};

namespace {

const std::string& version_json() {
    static const std::string json = [] {
        api::JsonObject out;
        out.text("version", std::string(get_version()));
        out.texts("warnings", {});
        out.texts("messages", {});
        return out.str();
    }();
    return json;
}

}  // namespace

extern "C" {

const char* convkit_library_version(void) { return get_version(); }

const char* convkit_library_version_json(void) { return version_json().c_str(); }

convkit_status convkit_filesize_read(convkit_context* ctx, const char* path, convkit_filesize** size) {
    if (size != nullptr) *size = nullptr;
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (path == nullptr || size == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no file name or no result");
        if (ctx->cancel_requested.exchange(false)) return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
        const std::string name = path;
        // A pipe has no size, and a FIFO is not even opened: that would wait
        // for a writer, or let one that waits write into a pipe closed at once.
        if (platform::path_kind(path) == platform::FileKind::pipe)
            return ctx->fail(CONVKIT_ERROR_OPEN, "'" + name + "' is a pipe, which has no size");
        // A folder opens and has a size of its own on POSIX: no answer to give.
        if (ctx->require_readable(name) != CONVKIT_OK) return ctx->status;
        long bytes = 0;
        std::string copy = name;
        if (getfilesize(copy.data(), &bytes) != 0) return ctx->fail(CONVKIT_ERROR_OPEN, "cannot open '" + name + "'");
        auto result = std::make_unique<convkit_filesize>();
        result->bytes = bytes;
        api::JsonObject out;
        out.text("input", name);
        out.integer("size_bytes", result->bytes);
        out.texts("warnings", {});
        out.texts("messages", {});
        result->json = out.str();
        *size = result.release();
        return CONVKIT_OK;
    });
}

void convkit_filesize_free(convkit_filesize* size) { delete size; }
int64_t convkit_filesize_bytes(const convkit_filesize* size) { return size ? size->bytes : -1; }
const char* convkit_filesize_json(const convkit_filesize* size) { return size ? size->json.c_str() : ""; }

}  // extern "C"
