// A stretch in which several files take their names, which no interrupt
// may cut in two. While one lasts, SIGINT, SIGTERM and SIGHUP wait in the
// thread that commits (POSIX), and a program that acts on interrupts in a
// thread of its own holds them off with hold_commits() before it removes
// anything: it then sees every file of the commit under its old name or
// every one under its new name.
#ifndef CONVKIT_PLATFORM_COMMIT_SECTION_H
#define CONVKIT_PLATFORM_COMMIT_SECTION_H

#include <memory>

namespace platform {

class CommitSection {
public:
    CommitSection();
    ~CommitSection();
    CommitSection(const CommitSection&) = delete;
    CommitSection& operator=(const CommitSection&) = delete;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

// Waits until no commit is under way and keeps any other from beginning,
// for good: for a program about to end on an interrupt.
void hold_commits();

}  // namespace platform

#endif
