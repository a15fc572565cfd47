// The tool's side of the C interface: one convkit_context for a command's
// calls, whose messages go to the report, whose steps feed the progress
// line and whose call an interrupt cancels.
#ifndef CONVKIT_TOOL_LIBRARY_CONTEXT_H
#define CONVKIT_TOOL_LIBRARY_CONTEXT_H

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "cli.h"
#include "convkit/convkit_api.h"
#include "library_messages.h"

namespace cli {

class Progress;

// A result handle of the interface, freed with its free function however
// the command ends (a report that runs out of memory throws).
template <typename T, void (*Free)(T*)>
struct HandleFree {
    void operator()(T* handle) const { Free(handle); }
};
template <typename T, void (*Free)(T*)>
using Handle = std::unique_ptr<T, HandleFree<T, Free>>;

class LibraryContext {
public:
    // The library's messages reach `report` when the context goes.
    explicit LibraryContext(Report& report);
    ~LibraryContext();
    LibraryContext(const LibraryContext&) = delete;
    LibraryContext& operator=(const LibraryContext&) = delete;

    // The library is handed `path` for what the user wrote as `word` (the
    // copy of a pipe, /dev/stdout for "-"): the messages and the failures
    // the tool shows name the word, quoted as the library quotes names.
    void name(const std::string& path, const std::string& word);

    // Runs `call`, one call of the interface made on the context it is
    // given. With a `label` ("cutting") the progress line shows its steps;
    // an interrupt cancels it. Throws OperationFailed with the call's error,
    // taken out of the library's messages, when it fails.
    void run(const char* label, const std::function<convkit_status(convkit_context*)>& call);
    // The same, returning the status instead of throwing; error() then
    // holds the failure's message, taken out of the library's messages.
    convkit_status run_status(const char* label, const std::function<convkit_status(convkit_context*)>& call);
    const std::string& error() const { return error_; }

    // The steps of the calls from now on shown as that share of `bytes`
    // (a mux counts video frames; the tool's progress counts the inputs'
    // bytes); 0: as the library gives them.
    void steps_as_share_of(std::int64_t bytes) { share_of_ = bytes; }

    // A warning that the call's result holds (in the library's words): the
    // report has it as the run's warning, not among the library's messages,
    // worded as `shown` where that is given.
    void warn(const std::string& text, const std::string& shown = "");

    // `text` naming the user's words instead of the paths the library had.
    std::string in_user_words(std::string text) const;

private:
    static void receive(void* user, convkit_level level, const char* text);
    static int progress_step(void* user, int64_t done, int64_t total);

    Report& report_;
    LibraryMessages messages_;
    std::vector<std::pair<std::string, std::string>> names_;  // path, word
    Progress* progress_ = nullptr;  // the running call's line, if it has one
    std::int64_t share_of_ = 0;
    std::string error_;
    std::mutex said_mutex_;  // a mux's graph speaks from a thread of its own
    std::string last_said_error_;  // the call's last error to the sink, in the user's words
    convkit_context* ctx_;
};

}  // namespace cli

#endif
