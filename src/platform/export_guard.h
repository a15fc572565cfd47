// The exports are called through a C interface, where an exception that
// leaves one ends the host. Each export runs its work through guard_export,
// which is also where the call's messages find their sink
// (platform/messages.h) and its names their form: the system's, also when
// a host calls an export from inside a call of the C interface (a sink).
#ifndef CONVKIT_PLATFORM_EXPORT_GUARD_H
#define CONVKIT_PLATFORM_EXPORT_GUARD_H

#include <new>

#include "platform/file_names.h"
#include "platform/messages.h"

namespace platform {

// The result of work(), or `failure` when it throws. When what it throws is
// an allocation failure, `out_of_memory` (if given: a line without its
// break) is the call's error message.
template <typename Result, typename Work>
Result guard_export(Result failure, Work&& work, const char* out_of_memory = nullptr) noexcept {
    const ExportMessages messages;
    const NameFormScope names(NameForm::system);
    try {
        return work();
    } catch (const std::bad_alloc&) {
        // A sink that cannot take the message for want of memory loses
        // it; nothing leaves the export.
        if (out_of_memory != nullptr) {
            try {
                say(MessageLevel::error, out_of_memory);
            } catch (...) {
            }
        }
    } catch (...) {
    }
    return failure;
}

// For an export with no result: whatever work() throws ends the call.
template <typename Work>
void guard_export(Work&& work) noexcept {
    const ExportMessages messages;
    const NameFormScope names(NameForm::system);
    try {
        work();
    } catch (...) {
    }
}

}  // namespace platform

#endif
