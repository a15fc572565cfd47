// What the library says during a call (the cutter's and the muxer's
// diagnostics), taken into the report instead of shown as it comes: the
// report shows it as the library's, or puts it in the JSON object, and a
// quiet run drops it.
#ifndef CONVKIT_TOOL_LIBRARY_MESSAGES_H
#define CONVKIT_TOOL_LIBRARY_MESSAGES_H

#include <mutex>
#include <string>
#include <vector>

#include "cli.h"
#include "platform/messages.h"

namespace cli {

// From construction to destruction, the messages of the library's calls;
// they then go to the report, in the order they came. The C interface's
// calls hand theirs to add() (LibraryContext sets the sink); the calls the
// tool makes past the interface reach it as this thread's sink.
class LibraryMessages final : public platform::MessageSink {
public:
    explicit LibraryMessages(Report& report);
    ~LibraryMessages() override;
    LibraryMessages(const LibraryMessages&) = delete;
    LibraryMessages& operator=(const LibraryMessages&) = delete;

    void message(platform::MessageLevel level, std::string_view text) override;
    void add(const std::string& text);
    // Takes the last message equal to `text` out again: one the tool
    // reports in a place of its own (a call's warning, its error).
    void take(const std::string& text);

private:
    Report& report_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
    platform::MessageScope scope_;  // last: set once the sink is whole
};

}  // namespace cli

#endif
