// The report's shapes as lines and as JSON: a value that does not apply, an
// array of objects, a nested object, and a report of one record per file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cli.h"
#include "units.h"

namespace {

std::string printed(const cli::Report& report, bool json) {
    testing::internal::CaptureStdout();
    report.print(json, stdout);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(ToolReport, NullsObjectsAndRecords) {
    cli::Report stream, error, first, second, all;
    stream.add("codec", std::string("vorbis"));
    stream.add_null("width");
    first.add("input", std::string("a.ogg"));
    cli::add_time(first, "duration", 3723.5);
    cli::add_time(first, "cut", std::nullopt);
    first.add_objects("streams", {stream, stream});
    first.add_list("warnings", {});
    error.add("message", std::string("cannot open 'b'"));
    second.add("input", std::string("b"));
    second.add_object("error", error);
    all.add_record(first);
    all.add_record(second);
    EXPECT_EQ(printed(all, true),
              "[{\"input\": \"a.ogg\", \"duration_seconds\": 3723.500, \"duration_time\": \"1:02:03.500\", "
              "\"cut_seconds\": null, \"cut_time\": null, "
              "\"streams\": [{\"codec\": \"vorbis\", \"width\": null}, {\"codec\": \"vorbis\", \"width\": null}], "
              "\"warnings\": []}, {\"input\": \"b\", \"error\": {\"message\": \"cannot open 'b'\"}}]\n");
    EXPECT_EQ(printed(all, false),
              "input: a.ogg\nduration_seconds: 3723.500\nduration_time: 1:02:03.500\ncut_seconds: N/A\ncut_time: N/A\n"
              "streams[0].codec: vorbis\nstreams[0].width: N/A\nstreams[1].codec: vorbis\nstreams[1].width: N/A\n"
              "\ninput: b\nerror.message: cannot open 'b'\n");
    // No JSON number for what is not one.
    cli::Report odd;
    odd.add("rate", std::nan(""), 3);
    EXPECT_EQ(printed(odd, true), "{\"rate\": null, \"warnings\": [], \"messages\": []}\n");
}
