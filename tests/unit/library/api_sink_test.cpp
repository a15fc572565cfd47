// A sink that calls into the library, on the very context whose call is
// telling it something (to read a file's facts as the message comes, say):
// the call that called it still answers with its own outcome.
#include <gtest/gtest.h>

#include <string>

#include "convkit/convkit_api.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

struct Reentry {
    convkit_context* ctx;
    std::string path;  // what the sink reads on `ctx`
    int messages = 0;
    bool inside = false;
};

void read_from_sink(void* user, convkit_level, const char*) {
    Reentry& reentry = *static_cast<Reentry*>(user);
    // Not again for the messages of its own read, which would never end.
    if (reentry.inside) return;
    ++reentry.messages;
    reentry.inside = true;
    convkit_media* media = nullptr;
    convkit_media_read(reentry.ctx, reentry.path.c_str(), &media);
    convkit_media_free(media);
    reentry.inside = false;
}

}  // namespace

TEST(ApiSink, ACallIntoTheLibraryFromTheSinkLeavesTheCallersOutcome) {
    const std::string samples = CONVKIT_SAMPLES_DIR;
    testing_support::TempDir dir;
    const std::string missing = dir.file("missing.avi"), tones = dir.file("tones.ogg"),
                      short_avi = dir.file("short.avi");
    testing_support::write_file(tones, testing_support::read_file(samples + "tones.ogg"));
    testing_support::Bytes film = testing_support::read_file(samples + "film.avi");
    film.resize(film.size() / 2);
    testing_support::write_file(short_avi, film);
    struct Case {
        const char* name;
        std::string sink_reads;  // a file whose read succeeds, or fails
        convkit_status (*call)(convkit_context*, const std::string&, const std::string&, const std::string&);
        convkit_status status;
        std::string error;
    };
    const auto read = [](convkit_context* ctx, const std::string& path, const std::string&, const std::string&) {
        convkit_media* media = nullptr;
        const convkit_status status = convkit_media_read(ctx, path.c_str(), &media);
        convkit_media_free(media);
        return status;
    };
    const auto cut_into_itself = [](convkit_context* ctx, const std::string&, const std::string& tones,
                                    const std::string& second) {
        return convkit_ogg_cut(ctx, tones.c_str(), tones.c_str(), second.c_str(), 20000, nullptr);
    };
    const Case cases[] = {
        {"a failed read, the sink's read succeeding", samples + "film.avi", read, CONVKIT_ERROR_OPEN,
         "cannot open '" + missing + "': No such file or directory"},
        {"a failed cut, the sink's read succeeding", samples + "film.avi", cut_into_itself, CONVKIT_ERROR_ARGUMENT,
         "'" + tones + "' is the input '" + tones + "' itself; nothing written"},
        // A warning of a read that succeeds, the sink's read failing.
        {"a read with a warning, the sink's read failing", missing, read, CONVKIT_OK, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        convkit_context* ctx = convkit_context_new();
        Reentry reentry{ctx, c.sink_reads};
        convkit_set_message_sink(ctx, read_from_sink, &reentry);
        const std::string input = c.status == CONVKIT_OK ? short_avi : missing;
        EXPECT_EQ(c.call(ctx, input, tones, dir.file("second.ogg")), c.status);
        EXPECT_GT(reentry.messages, 0);
        EXPECT_EQ(convkit_last_status(ctx), c.status);
        EXPECT_EQ(convkit_last_error(ctx), c.error);
        convkit_context_free(ctx);
    }
}
