// The exports are called through a C interface, where an exception that
// leaves one ends the host. Each export runs its work through guard_export.
#ifndef CONVKIT_PLATFORM_EXPORT_GUARD_H
#define CONVKIT_PLATFORM_EXPORT_GUARD_H

#include <cstdio>
#include <new>

namespace platform {

// The result of work(), or `failure` when it throws. When what it throws is
// an allocation failure, `out_of_memory` (if given) goes to standard error.
template <typename Result, typename Work>
Result guard_export(Result failure, Work&& work, const char* out_of_memory = nullptr) noexcept {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        if (out_of_memory != nullptr) std::fputs(out_of_memory, stderr);
    } catch (...) {
    }
    return failure;
}

// For an export with no result: whatever work() throws ends the call.
template <typename Work>
void guard_export(Work&& work) noexcept {
    try {
        work();
    } catch (...) {
    }
}

}  // namespace platform

#endif
