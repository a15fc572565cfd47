/*
 * Reads the versions through a context of its own and prints them by way of a local Report, which
 * gives lines or one JSON object.
 */
#include "library_versions.h"

#include <cstdio>
#include <string>

#include "cli.h"
#include "convkit/convkit_api.h"

namespace cli {

bool print_version(bool json) {
    convkit_context* ctx = convkit_context_new();
    convkit_versions* versions = nullptr;
    if (ctx == nullptr || convkit_versions_read(ctx, &versions) != CONVKIT_OK) {
        std::fprintf(stderr, "convkit: %s\n", ctx != nullptr ? convkit_last_error(ctx) : "out of memory");
        convkit_context_free(ctx);
        return false;
    }
    Report report;
    // The text form prints this line at once, ahead of the report's "key: value" lines, while JSON
    // needs the version as a key inside the object.
    if (json) report.add("version", std::string(convkit_versions_library(versions)));
    else std::printf("convkit %s\n", convkit_versions_library(versions));
    report.add("licence", std::string(convkit_versions_licence(versions)));
    for (std::size_t at = 0; at < convkit_versions_count(versions); ++at)
        report.add(convkit_versions_name(versions, at), std::string(convkit_versions_found(versions, at)));
    report.print(json, stdout);
    convkit_versions_free(versions);
    convkit_context_free(ctx);
    return true;
}

}  // namespace cli
