// convkit codecs [--graph]
#include <string>
#include <vector>

#include "cli.h"
#include "convkit/convkit_api.h"
#include "library_context.h"

namespace cli {
namespace {

// The paragraph of the help tells what it does.
const OptionEntry kGraph{"graph", ValueKind::flag, {}};

// Holds the parsed options, so that run_codecs works with a plain value and not with the option
// entry.
struct CodecsOptions {
    bool graph = false;
};

CodecsOptions codecs_options(const Arguments& args) { return {args.has(kGraph)}; }

// Fetches the list for the chosen source and copies the names out, so the report is written from
// strings of its own.
void run_codecs(const Arguments& args, Report& report) {
    const bool graph = codecs_options(args).graph;
    LibraryContext library(report);
    convkit_codecs* list = nullptr;
    library.run(nullptr, [&](convkit_context* ctx) { return convkit_codecs_list(ctx, graph, &list); });
    // Frees the list at the end of the function, after the loop below has read its last name.
    const Handle<convkit_codecs, convkit_codecs_free> owned_list(list);
    std::vector<std::string> names;
    for (std::size_t at = 0; at < convkit_codecs_count(list); ++at) names.push_back(convkit_codecs_name(list, at));
    report.add_flag("graph", graph);
    // "count" is schema 1.0's first name for it, kept beside the name every count has.
    report.add("count", static_cast<std::int64_t>(names.size()));
    // Both counts come from the size of the vector reported below, so they match the list's
    // length; with no compressor they are 0.
    report.add("compressor_count", static_cast<std::int64_t>(names.size()));
    report.add_list("compressors", names);
}

}  // namespace

// Takes no positional arguments, hence 0, 0 and the empty last braces. kGraph has no help rows of
// its own, so the paragraph must go on describing --graph.
Command codecs_command() {
    return {"codecs", "[--graph]", "list the installed video compressors",
            {{"Without options: the descriptions of the compressors that open for compression "
              "(GetCodecs). With --graph: the friendly names of the media-graph service's "
              "video-compressor category (GetCodecInfo). On POSIX both come from the video "
              "encoders of the installed libavcodec; --graph lists every one of them, the "
              "plain list those that AVI can carry, that compress and that can run on this "
              "machine, well-known codecs first, then alphabetically."}},
            {&kGraph}, 0, 0, run_codecs,
            {{"convkit codecs", "the compressors a host can make an AVI file with"},
             {"convkit --json codecs --graph | jq -r '.compressors[]'", "every video encoder, one a line"}},
            {}};
}

}  // namespace cli
