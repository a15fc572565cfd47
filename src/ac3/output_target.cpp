/*
 * Looks the output name up first and compares its file identity with the open source's only when
 * something exists there.
 */
#include "ac3/output_target.h"

#include "platform/file_identity.h"

namespace ac3 {

OutputTarget classify_output(std::FILE* source, const char* output) {
    platform::FileIdentity out, in;
    switch (platform::identify_path(output, out)) {
        case platform::PathLookup::absent: return OutputTarget::absent;
        case platform::PathLookup::unknown: return OutputTarget::other;
        case platform::PathLookup::found: break;
    }
    // Without the source's identity a match cannot be shown, so the answer is `other`.
    if (!platform::identify_stream(source, in)) return OutputTarget::other;
    return in == out ? OutputTarget::source_itself : OutputTarget::other;
}

}  // namespace ac3
