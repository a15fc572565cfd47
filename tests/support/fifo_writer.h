// A FIFO with a writer waiting for a reader: a child process blocked in
// open(O_WRONLY), as a shell's `producer > fifo` is. A reader that opens the
// FIFO releases it, and a reader that then closes without reading kills it
// with SIGPIPE; a reader that never opens the FIFO leaves it waiting.
#ifndef CONVKIT_TESTS_SUPPORT_FIFO_WRITER_H
#define CONVKIT_TESTS_SUPPORT_FIFO_WRITER_H

#include <sys/types.h>

#include <string>

namespace testing_support {

class FifoWriter {
public:
    // Makes the FIFO `path` and starts the writer, which writes `data` once
    // a reader has opened it.
    FifoWriter(const std::string& path, const std::string& data);
    ~FifoWriter();
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

    // Whether the writer is still waiting (not ended, not killed).
    bool still_waiting();

private:
    pid_t child_ = -1;
};

// Ends the test process when `seconds` pass before disarm_watchdog(): a
// call that waits for a writer fails its test instead of hanging the run.
void arm_watchdog(unsigned seconds);
void disarm_watchdog();

}  // namespace testing_support

#endif
