/*
 * Keeps what a call leaves on its context: the caller's callbacks, the cancel flag, and the last
 * status and error text. Failures pass through fail(), which tells the sink first and then
 * records; fail_told() adds the first error the sink has kept since begin(). Long work asks step()
 * whether to go on.
 */
#include "api/context.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "platform/file_kind.h"

namespace api {

void CallbackSink::message(platform::MessageLevel level, std::string_view text) {
    if (level == platform::MessageLevel::error) {
        // The lock covers the stored error alone and is released before the callback runs, so a
        // callback that comes back into the sink does not deadlock.
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!first_error_) first_error_.emplace(text);
    }
    if (fn == nullptr) return;
    const convkit_level levels[] = {CONVKIT_LEVEL_ERROR, CONVKIT_LEVEL_WARNING, CONVKIT_LEVEL_INFO};
    // The callback reads a C string: the view need not end in one.
    const std::string line(text);
    // The level's number is the index, so the table must keep the order of platform::MessageLevel.
    fn(user, levels[static_cast<int>(level)], line.c_str());
}

void CallbackSink::begin() {
    const std::lock_guard<std::mutex> lock(mutex_);
    first_error_.reset();
}

std::string CallbackSink::first_error() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return first_error_.value_or("");
}

bool says_unwritten(std::string_view text) { return text.find(": cannot be written (") != std::string_view::npos; }

}  // namespace api

convkit_status convkit_context::fail(convkit_status code, std::string message) noexcept {
    try {
        // A stop the caller asked for is no diagnostic. The sink may call
        // into the library on this context: the failure is recorded after it.
        if (code != CONVKIT_ERROR_CANCELLED) sink.message(platform::MessageLevel::error, message);
        error = std::move(message);
    } catch (...) {
        error.clear();
    }
    // Set even when the message could not be stored: the code survives with an empty text.
    status = code;
    return code;
}

convkit_status convkit_context::fail_told(convkit_status code, std::string message) noexcept {
    std::string reason;
    try {
        // Taken before fail(), which sends `message` through the same sink as an error and would
        // make it the first one if there were none.
        reason = sink.first_error();
    } catch (...) {
    }
    fail(code, message);
    if (!reason.empty() && status == code) {
        try {
            error = std::move(message) + ": " + reason;
        } catch (...) {
        }
    }
    return code;
}

convkit_status convkit_context::require_readable(const std::string& name) {
    const platform::FileKind kind = platform::path_kind(name.c_str());
    if (kind == platform::FileKind::folder) return fail(CONVKIT_ERROR_OPEN, "'" + name + "' is a folder");
    if (kind == platform::FileKind::pipe)
        return fail(CONVKIT_ERROR_OPEN, "'" + name + "' is a pipe: a file that can be read again is needed");
    std::FILE* probe = platform::open_for_reading(name.c_str(), "rb");
    if (probe == nullptr) {
        // Saved at once, since building the message may change errno.
        const int error = errno;
        return fail(CONVKIT_ERROR_OPEN, "cannot open '" + name + "': " + std::generic_category().message(error));
    }
    std::fclose(probe);
    return CONVKIT_OK;
}

bool convkit_context::step(std::int64_t done, std::int64_t total) {
    // A callback result other than 0 means stop. The cancel flag is only read here, not taken
    // down.
    if (progress != nullptr && progress(progress_user, done, total) != 0) return false;
    return !cancel_requested.load();
}

extern "C" {

int convkit_api_version(void) { return 10000; }

// Null when memory runs out, since no exception may reach a C caller.
convkit_context* convkit_context_new(void) { return new (std::nothrow) convkit_context; }

void convkit_context_free(convkit_context* ctx) { delete ctx; }

void convkit_set_message_sink(convkit_context* ctx, convkit_message_fn fn, void* user) {
    if (ctx == nullptr) return;
    ctx->sink.fn = fn;
    ctx->sink.user = user;
}

void convkit_set_progress(convkit_context* ctx, convkit_progress_fn fn, void* user) {
    if (ctx == nullptr) return;
    ctx->progress = fn;
    ctx->progress_user = user;
}

void convkit_cancel(convkit_context* ctx) {
    if (ctx != nullptr) ctx->cancel_requested.store(true);
}

// The text belongs to the context and changes with its next call: a caller who needs it longer
// must copy it.
const char* convkit_last_error(const convkit_context* ctx) { return ctx == nullptr ? "" : ctx->error.c_str(); }

convkit_status convkit_last_status(const convkit_context* ctx) { return ctx == nullptr ? CONVKIT_OK : ctx->status; }

}  // extern "C"
