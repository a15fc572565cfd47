#include <mutex>

#include "platform/commit_section.h"

namespace platform {

std::recursive_mutex& commit_mutex();

// A console's Ctrl-C ends a Windows process from a thread of its own; the
// host that handles it holds commits off as the POSIX tool does.
struct CommitSection::Held {};

CommitSection::CommitSection() { commit_mutex().lock(); }

CommitSection::~CommitSection() { commit_mutex().unlock(); }

}  // namespace platform
