// convkit_codecs_*: the installed video compressors as `convkit codecs`
// lists them.
#include <memory>
#include <string>
#include <vector>

#include "api/context.h"
#include "api/json_text.h"
#include "codecs/codec_lists.h"

// The result of convkit_codecs_list. It owns the names and the JSON, so the pointers from
// convkit_codecs_name and convkit_codecs_json are good until convkit_codecs_free.
struct convkit_codecs {
    std::vector<std::string> names;
    std::string json;
};

extern "C" {

convkit_status convkit_codecs_list(convkit_context* ctx, int graph, convkit_codecs** codecs) {
    if (codecs != nullptr) *codecs = nullptr;
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (codecs == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no result");
        if (ctx->cancel_requested.exchange(false)) return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
        auto result = std::make_unique<convkit_codecs>();
        // Any value of `graph` but 0 asks for the graph list. An empty list is no failure: the
        // call succeeds with a count of 0.
        result->names = codecs::compressor_names(graph != 0);
        const auto count = static_cast<std::int64_t>(result->names.size());
        api::JsonObject out;
        out.raw("graph", graph != 0 ? "true" : "false");
        // "count" is schema 1.0's first name for it, kept beside the name every count has.
        out.integer("count", count);
        out.integer("compressor_count", count);
        out.texts("compressors", result->names);
        out.texts("warnings", {});
        out.texts("messages", {});
        result->json = out.str();
        *codecs = result.release();
        return CONVKIT_OK;
    });
}

void convkit_codecs_free(convkit_codecs* codecs) { delete codecs; }
size_t convkit_codecs_count(const convkit_codecs* codecs) { return codecs ? codecs->names.size() : 0; }
// Valid indices run from 0 to the count less one: with three names, 2 gives the last and 3 gives
// null. A null list gives null too.
const char* convkit_codecs_name(const convkit_codecs* codecs, size_t index) {
    return codecs && index < codecs->names.size() ? codecs->names[index].c_str() : nullptr;
}
const char* convkit_codecs_json(const convkit_codecs* codecs) { return codecs ? codecs->json.c_str() : ""; }

}  // extern "C"
