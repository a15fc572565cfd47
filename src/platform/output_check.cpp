#include "platform/output_check.h"

#include <cerrno>
#include <cstring>

#include "platform/commit_section.h"
#include "platform/file_identity.h"
#include "platform/output_place.h"
#include "platform/safe_output.h"

namespace platform {

std::optional<std::string> output_refusal(const std::string& name) {
    const OutputPlace place = output_place(name.c_str());
    if (place.refusal == EACCES)
        return "'" + name +
               "' is a link in a shared folder (sticky, writable by all) that belongs neither to you nor to the "
               "folder's owner, and is not followed; nothing written";
    if (place.refusal != 0) return "'" + name + "': " + std::strerror(place.refusal);
    if (place.direct) return std::nullopt;
    bool reserved = false;
    int error = 0;
    {
        // The trial file made and removed again within one section, so
        // that a program ending on an interrupt never finds it made but
        // not yet removed.
        const CommitSection section;
        SafeOutput trial;
        reserved = trial.reserve(name.c_str());
        error = errno;
    }
    FileIdentity identity;
    if (reserved || identify_path(place.path.c_str(), identity) != PathLookup::found) return std::nullopt;
    if (error == EACCES || error == EPERM || error == EROFS)
        return "'" + name + "' is not replaced: no file can be made in its folder (" + std::strerror(error) +
               ") to write it under until it is complete, so a failure would destroy it; to write over it in place "
               "on purpose, name a descriptor of the shell's instead: /dev/fd/3 3>'" +
               name + "'";
    return std::nullopt;
}

std::optional<std::string> output_is_input(const std::string& output, const std::string& input) {
    if (input.empty() || !same_file(output_place(output.c_str()).path.c_str(), input.c_str())) return std::nullopt;
    return "'" + output + "' is the input '" + input + "' itself; nothing written";
}

}  // namespace platform
