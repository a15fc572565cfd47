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

namespace cli {

// From construction to destruction, the messages of the library's calls,
// which the C interface's sink hands to add() (LibraryContext sets it);
// they then go to the report, in the order they came.
class LibraryMessages final {
public:
    explicit LibraryMessages(Report& report);
    ~LibraryMessages();
    LibraryMessages(const LibraryMessages&) = delete;
    LibraryMessages& operator=(const LibraryMessages&) = delete;

    void add(const std::string& text);
    // Takes the last message equal to `text` out again: one the tool
    // reports in a place of its own (a call's warning, its error).
    void take(const std::string& text);

private:
    Report& report_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace cli

#endif
