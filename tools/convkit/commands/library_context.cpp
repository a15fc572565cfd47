/*
 * Puts one library context behind a command's calls and passes what comes back through its
 * callbacks on to the report and the progress line. Messages are reworded into the user's names as
 * they arrive, and the failure or warning texts are reworded the same way, so that either can be
 * matched against the stored messages and taken out. Names therefore have to be given before the
 * call whose messages mention them.
 */
#include "library_context.h"

#include <mutex>
#include <new>
#include <optional>

#include "interrupts.h"
#include "progress.h"

namespace cli {

LibraryContext::LibraryContext(Report& report) : report_(report), messages_(report), ctx_(convkit_context_new()) {
    if (ctx_ == nullptr) throw std::bad_alloc();
    convkit_set_message_sink(ctx_, receive, this);
    convkit_set_progress(ctx_, progress_step, this);
}

// Freed in the body, while the members that the callbacks reach through `this` still exist.
LibraryContext::~LibraryContext() { convkit_context_free(ctx_); }

void LibraryContext::name(const std::string& path, const std::string& word) {
    if (path != word) names_.emplace_back(path, word);
}

std::string LibraryContext::in_user_words(std::string text) const {
    for (const auto& [path, word] : names_) {
        // The quotes keep '/tmp/a' from matching inside '/tmp/ab'. The search goes on after the
        // replacement, so a word that itself contains the quoted path cannot loop forever.
        const std::string quoted = "'" + path + "'", replacement = "'" + word + "'";
        for (std::size_t at = text.find(quoted); at != std::string::npos;
             at = text.find(quoted, at + replacement.size()))
            text.replace(at, quoted.size(), replacement);
    }
    return text;
}

void LibraryContext::receive(void* user, convkit_level level, const char* text) {
    auto& context = *static_cast<LibraryContext*>(user);
    std::string words = context.in_user_words(text);
    if (level == CONVKIT_LEVEL_ERROR) {
        const std::lock_guard<std::mutex> lock(context.said_mutex_);
        context.last_said_error_ = words;
    }
    context.messages_.add(std::move(words));
}

int LibraryContext::progress_step(void* user, int64_t done, int64_t total) {
    auto& context = *static_cast<LibraryContext*>(user);
    if (context.progress_ == nullptr) return 0;
    // With a share of 1000, step 50 of 200 shows as 250 of 1000. A total of 0 skips the division
    // and goes through as given.
    if (context.share_of_ > 0 && total > 0)
        context.progress_->step(static_cast<std::int64_t>(static_cast<long double>(context.share_of_) * done / total),
                                context.share_of_);
    else context.progress_->step(done, total);
    return 0;
}

convkit_status LibraryContext::run_status(const char* label,
                                         const std::function<convkit_status(convkit_context*)>& call) {
    convkit_status status;
    {
        std::optional<Progress> line;
        if (label != nullptr) line.emplace(label, report_.quiet(), share_of_);
        // The line lives only in this block, so the pointer is cleared before the block ends.
        progress_ = line ? &*line : nullptr;
        const CancelOnInterrupt cancel(ctx_);
        {
            // An earlier call's error must not be matched against this one's failure.
            const std::lock_guard<std::mutex> lock(said_mutex_);
            last_said_error_.clear();
        }
        status = call(ctx_);
        progress_ = nullptr;
    }
    error_.clear();
    if (status != CONVKIT_OK) {
        error_ = in_user_words(convkit_last_error(ctx_));
        // The last error may carry the reason the library told the sink
        // before it, after ": "; the tool shows that reason where it came
        // and the failure in its own words.
        const std::lock_guard<std::mutex> lock(said_mutex_);
        // With "bad header" said and "bad header: cut failed" returned, "bad header" is kept.
        if (!last_said_error_.empty() && error_.size() > last_said_error_.size() + 2 &&
            error_.compare(0, last_said_error_.size() + 2, last_said_error_ + ": ") == 0)
            error_ = last_said_error_;
        messages_.take(error_);
    }
    return status;
}

void LibraryContext::run(const char* label, const std::function<convkit_status(convkit_context*)>& call) {
    if (run_status(label, call) != CONVKIT_OK) throw OperationFailed{error_};
}

void LibraryContext::warn(const std::string& text, const std::string& shown) {
    const std::string warning = in_user_words(text);
    messages_.take(warning);
    report_.warn(shown.empty() ? warning : shown);
}

}  // namespace cli
