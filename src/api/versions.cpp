// convkit_versions_*: the library's version and licence and the libraries it
// loads at run time, as `convkit --version` reports them.
#include <memory>
#include <string>
#include <vector>

#include "api/context.h"
#include "api/json_text.h"
#include "convkit/convkit.h"
#include "library/runtime_libraries.h"
#include "library/version_text.h"

// The accessors for names, findings and JSON return pointers into this object, so those end with
// convkit_versions_free and callers must copy what they want to keep.
struct convkit_versions {
    std::vector<library::FoundLibrary> libraries;
    std::string json;
};

extern "C" {

// *versions is nulled before the checks, so after a failure the caller holds null, which
// convkit_versions_free accepts. A null ctx is refused outside run, as there is no context to
// record a message in.
convkit_status convkit_versions_read(convkit_context* ctx, convkit_versions** versions) {
    if (versions != nullptr) *versions = nullptr;
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (versions == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no result");
        // exchange clears the request as it reads it, so one cancel stops one call and the next
        // goes ahead.
        if (ctx->cancel_requested.exchange(false)) return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
        auto result = std::make_unique<convkit_versions>();
        result->libraries = library::runtime_libraries(platform::default_module_loader());
        api::JsonObject out;
        out.text("version", std::string(get_version()));
        out.text("licence", std::string(CONVKIT_LICENCE));
        for (const library::FoundLibrary& found : result->libraries) out.text(found.name, found.found);
        out.texts("warnings", {});
        out.texts("messages", {});
        // Stored rather than built on demand, so that convkit_versions_json can return a pointer
        // that outlives its call.
        result->json = out.str();
        *versions = result.release();
        return CONVKIT_OK;
    });
}

void convkit_versions_free(convkit_versions* versions) { delete versions; }
const char* convkit_versions_library(const convkit_versions* versions) { return versions ? get_version() : ""; }
const char* convkit_versions_licence(const convkit_versions* versions) { return versions ? CONVKIT_LICENCE : ""; }
size_t convkit_versions_count(const convkit_versions* versions) { return versions ? versions->libraries.size() : 0; }
// An index at or past convkit_versions_count gives null, not the empty string that a null handle
// gives for version, licence or JSON.
const char* convkit_versions_name(const convkit_versions* versions, size_t index) {
    return versions && index < versions->libraries.size() ? versions->libraries[index].name.c_str() : nullptr;
}
const char* convkit_versions_found(const convkit_versions* versions, size_t index) {
    return versions && index < versions->libraries.size() ? versions->libraries[index].found.c_str() : nullptr;
}
const char* convkit_versions_json(const convkit_versions* versions) { return versions ? versions->json.c_str() : ""; }

}  // extern "C"
