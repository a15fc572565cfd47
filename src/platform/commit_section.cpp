#include "platform/commit_section.h"

#include <mutex>

namespace platform {

// Never destroyed: an interrupt may hold it while the process exits.
std::recursive_mutex& commit_mutex() {
    static std::recursive_mutex* const mutex = new std::recursive_mutex;
    return *mutex;
}

void hold_commits() { commit_mutex().lock(); }

}  // namespace platform
