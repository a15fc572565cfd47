// What the library says during a call (the cutter's and the muxer's
// diagnostics), taken into the report instead of shown as it comes: the
// report shows it as the library's, or puts it in the JSON object, and a
// quiet run drops it.
#ifndef CONVKIT_TOOL_LIBRARY_MESSAGES_H
#define CONVKIT_TOOL_LIBRARY_MESSAGES_H

#include <mutex>
#include <string>

#include "cli.h"
#include "platform/messages.h"

namespace cli {

// From construction to destruction, the sink of the library's calls made
// on this thread (and of the threads their work goes on); the messages
// then go to the report, in the order they came.
class LibraryMessages final : public platform::MessageSink {
public:
    explicit LibraryMessages(Report& report);
    ~LibraryMessages() override;
    LibraryMessages(const LibraryMessages&) = delete;
    LibraryMessages& operator=(const LibraryMessages&) = delete;

    void message(platform::MessageLevel level, std::string_view text) override;

private:
    Report& report_;
    std::mutex mutex_;
    std::string text_;  // each message and its line break
    platform::MessageScope scope_;  // last: set once the sink is whole
};

}  // namespace cli

#endif
