// convkit_check_output: the refusals that every writing call makes before
// it reads anything, for a caller that asks before it begins.
#include <cerrno>
#include <string>
#include <system_error>

#include "api/context.h"
#include "platform/file_kind.h"
#include "platform/output_check.h"

extern "C" {

convkit_status convkit_check_output(convkit_context* ctx, const char* name) {
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (name == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no file name");
        if (const auto refusal = platform::output_refusal(name)) return ctx->fail(CONVKIT_ERROR_OPEN, *refusal);
        // Every writing call refuses a folder too, only later: it is no name a file can take.
        if (platform::path_kind(name) == platform::FileKind::folder)
            return ctx->fail(CONVKIT_ERROR_OPEN,
                             "cannot write '" + std::string(name) + "': " + std::generic_category().message(EISDIR));
        return CONVKIT_OK;
    });
}

}  // extern "C"
