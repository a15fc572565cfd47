// The commands that read an input file, given it through a pipe
// (`cat FILE | convkit COMMAND /dev/stdin ...`): each answers and writes as
// it does for the file itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ac3_fixtures.h"
#include "support/credits_fixtures.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::Bytes;
using testing_support::run_tool;

namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// `file` with the serial number and checksum of every Ogg page zeroed. The
// cutter draws the second half's serial number from the clock's seconds, so
// two cuts a second apart differ there and nowhere else; any other file
// passes unchanged.
Bytes without_ogg_serials(Bytes file) {
    std::size_t at = 0;
    while (at + 27 <= file.size() && std::equal(file.begin() + at, file.begin() + at + 4, "OggS")) {
        const std::size_t segments = file[at + 26];
        if (at + 27 + segments > file.size()) break;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += file[at + 27 + i];
        std::fill(file.begin() + at + 14, file.begin() + at + 18, 0);  // serial number
        std::fill(file.begin() + at + 22, file.begin() + at + 26, 0);  // checksum
        at += 27 + segments + body;
    }
    return file;
}

}  // namespace

TEST(PipeCli, InputsThatArePipes) {
    testing_support::TempDir dir;
    const std::string ac3 = dir.file("in.ac3"), log = dir.file("film.log"), ogg = dir.file("in.ogg");
    testing_support::write_file(ac3, testing_support::ac3_stream(testing_support::SyncframeFields{}, 12));
    testing_support::write_credits_log_file(log, {testing_support::block_runs({{70, 1000}, {30, 100}}), 10, 100});
    testing_support::write_file(ogg, testing_support::encode_vorbis({44100, 2, 0.3f, 44100, 1, 1}).bytes);
    struct Case {
        std::string input;
        std::vector<std::string> words;  // INPUT stands for the input's name
        std::vector<std::string> outputs;
    } cases[] = {
        {ac3, {"ac3-info", "INPUT"}, {}},
        {ac3, {"ac3-to-wav", "INPUT", "OUT1"}, {"OUT1"}},
        {log, {"credits", "INPUT", "--run-selector", "11"}, {}},
        {ogg, {"ogg-cut", "INPUT", "OUT1", "OUT2", "--at", "20000"}, {"OUT1", "OUT2"}},
        {CONVKIT_AVI_SAMPLE, {"avi-info", "INPUT"}, {}},
        {CONVKIT_AVI_SAMPLE, {"keyframe", "INPUT", "5"}, {}},
        {CONVKIT_AVI_SAMPLE, {"size-to-frame", "INPUT", "60kB", "32"}, {}},
        {CONVKIT_AVI_SAMPLE, {"mux", "INPUT", ogg, "OUT1"}, {"OUT1"}},
        {ogg, {"mux", CONVKIT_AVI_SAMPLE, "INPUT", "OUT1"}, {"OUT1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[0]);
        std::vector<Bytes> written[2];
        std::string reports[2];
        for (int piped = 0; piped < 2; ++piped) {
            const std::string name = piped ? "/dev/stdin" : c.input;
            std::vector<std::string> argv = {CONVKIT_TOOL};
            for (const auto& word : c.words)
                argv.push_back(word == "INPUT" ? name : word.rfind("OUT", 0) == 0 ? dir.file(word) : word);
            const Bytes bytes = testing_support::read_file(c.input);
            const auto r = piped ? run_tool(argv, std::string(bytes.begin(), bytes.end())) : run_tool(argv);
            ASSERT_EQ(r.exit_status, 0) << r.err;
            reports[piped] = replaced(r.out, name, "INPUT");
            for (const auto& output : c.outputs)
                written[piped].push_back(without_ogg_serials(testing_support::read_file(dir.file(output))));
        }
        EXPECT_EQ(reports[1], reports[0]);
        EXPECT_TRUE(written[1] == written[0]);
    }
    // An empty pipe is an input without a stream, and nothing is written.
    const auto r = run_tool({CONVKIT_TOOL, "ac3-to-wav", "/dev/stdin", dir.file("empty.wav")}, std::string());
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "convkit ac3-to-wav: no AC-3 stream found in '/dev/stdin'\n");
    EXPECT_FALSE(testing_support::file_exists(dir.file("empty.wav")));
}
