// convkit_check_output: the refusals that every writing call makes before
// it reads anything, for a caller that asks before it begins.
#include <string>

#include "api/context.h"
#include "platform/output_check.h"

extern "C" {

convkit_status convkit_check_output(convkit_context* ctx, const char* name) {
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (name == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no file name");
        if (const auto refusal = platform::output_refusal(name)) return ctx->fail(CONVKIT_ERROR_OPEN, *refusal);
        return CONVKIT_OK;
    });
}

}  // extern "C"
