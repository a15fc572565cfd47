// SIGINT, SIGTERM and SIGHUP end a run with nothing of it left behind.
//
// A thread of its own waits for them (every other thread has them
// blocked, so no handler runs amid a library call), cancels the library
// calls under way (convkit_cancel; a cancelled call leaves every file as it
// was) and waits a moment for them to return, stops the process's other
// threads where they stand (a call blocked on a pipe that no one reads
// among them), runs the actions registered at that
// moment (removing the copy of a piped input, wiping the progress line), and
// ends the process by the same signal, which a shell
// reports as 130, 143 or 129 and which stops a script's loop as Ctrl-C
// should. A signal ignored when the tool starts (nohup, a background job of
// a script) stays ignored.
#ifndef CONVKIT_TOOL_INTERRUPTS_H
#define CONVKIT_TOOL_INTERRUPTS_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct convkit_context;

namespace cli {

// Starts the watch; call it first, before any other thread starts.
void watch_interrupts();

// From construction to destruction, an interrupt runs `action`. An
// interrupt that comes while another thread constructs or destroys one
// waits until that is done.
class OnInterrupt {
public:
    explicit OnInterrupt(std::function<void()> action);
    ~OnInterrupt();
    OnInterrupt(const OnInterrupt&) = delete;
    OnInterrupt& operator=(const OnInterrupt&) = delete;

    // Holds interrupts off while `step` runs, so that a file created and
    // registered in it is never left between the two.
    static void without_interrupts(const std::function<void()>& step);

private:
    std::uint64_t id_;
};

// From construction to destruction, an interrupt cancels the library call
// made on `ctx` (convkit_cancel) and waits for it to return before it acts.
// Constructed right before the call and destroyed right after it: the
// destruction of one during an interrupt waits for the end of the process,
// so that the thread that made the call never goes on to report a run
// that the interrupt ends.
class CancelOnInterrupt {
public:
    explicit CancelOnInterrupt(convkit_context* ctx);
    ~CancelOnInterrupt();
    CancelOnInterrupt(const CancelOnInterrupt&) = delete;
    CancelOnInterrupt& operator=(const CancelOnInterrupt&) = delete;

private:
    std::uint64_t id_;
    std::atomic<bool> returned_{false};
};

}  // namespace cli

#endif
