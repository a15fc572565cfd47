// The state behind a convkit_context: the caller's sink and the last error.
#ifndef CONVKIT_API_CONTEXT_H
#define CONVKIT_API_CONTEXT_H

#include <atomic>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <cstdint>

#include "convkit/convkit_api.h"
#include "platform/file_names.h"
#include "platform/messages.h"

namespace api {

// Hands the library's diagnostics to the caller's callback, or drops them,
// keeping the first error of the running call: the reason of a failure
// whose own words only say that the library has told why.
class CallbackSink : public platform::MessageSink {
public:
    void message(platform::MessageLevel level, std::string_view text) override;
    // Forgets the first error, as a call begins.
    void begin();
    std::string first_error();

    convkit_message_fn fn = nullptr;
    void* user = nullptr;

private:
    // A mux's graph speaks from a thread of its own.
    std::mutex mutex_;
    std::optional<std::string> first_error_;
};

// How an output that fails is classed, by every call alike (the header's
// rule): one that cannot be opened is CONVKIT_ERROR_OPEN; one whose bytes
// cannot then be written, flushed or put in place (a full disk, a device
// that takes none, a file size limit) is CONVKIT_ERROR_INTERNAL, no fault
// of an input's format.
enum class OutputFault { unopened, unwritten };
constexpr convkit_status output_status(OutputFault fault) {
    return fault == OutputFault::unopened ? CONVKIT_ERROR_OPEN : CONVKIT_ERROR_INTERNAL;
}
// Whether the library's words `text` are those its writers give an output
// whose bytes could not be written ("NAME: cannot be written (REASON)").
bool says_unwritten(std::string_view text);

}  // namespace api

struct convkit_context {
    api::CallbackSink sink;
    convkit_progress_fn progress = nullptr;
    void* progress_user = nullptr;
    // Set by convkit_cancel on any thread; spent by the call it stops.
    std::atomic<bool> cancel_requested{false};
    convkit_status status = CONVKIT_OK;
    std::string error;

    // Runs one call: its diagnostics go to the sink, never to standard
    // error, its names are UTF-8, and nothing it throws crosses into C.
    template <typename Call>
    convkit_status run(Call&& call) {
        status = CONVKIT_OK;
        error.clear();
        sink.begin();
        platform::MessageScope scope(&sink);
        platform::NameFormScope names(platform::NameForm::utf8);
        try {
            status = call();
            // What a sink's own call on this context left is not this call's.
            if (status == CONVKIT_OK) error.clear();
            return status;
        } catch (const std::bad_alloc&) {
            return fail(CONVKIT_ERROR_MEMORY, "Out of memory");
        } catch (const std::exception& failure) {
            return fail(CONVKIT_ERROR_INTERNAL, failure.what());
        } catch (...) {
            return fail(CONVKIT_ERROR_INTERNAL, "unexpected failure");
        }
    }

    // A step of the running call: false when it is to stop, because the
    // progress callback said so or convkit_cancel was called.
    bool step(std::int64_t done, std::int64_t total);

    // CONVKIT_OK when `name` is a file that can be read again (no folder, no
    // pipe) and opens; else the failure, recorded, in the tool's words.
    convkit_status require_readable(const std::string& name);

    // Records a failure and hands its message to the sink as an error.
    convkit_status fail(convkit_status code, std::string message) noexcept;
    // The same for a failure whose `message` says only that the library's
    // messages tell why: the sink receives `message`, and the last error
    // carries the first error the library reported in the call after ": ",
    // for a caller that reads nothing else.
    convkit_status fail_told(convkit_status code, std::string message) noexcept;
};

// A figure a result may lack, into `out` as the caller's type: 1 when it
// is there (and `out` given), else 0 and `out` untouched.
template <typename T, typename Out>
int optional_figure(const std::optional<T>& value, Out* out) {
    if (!value || out == nullptr) return 0;
    *out = static_cast<Out>(*value);
    return 1;
}

#endif
