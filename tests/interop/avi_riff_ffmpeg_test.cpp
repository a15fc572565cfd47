// The portable AVI file service on files that ffmpeg writes, checked
// against the video packets that ffprobe reads from the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "avi/riff/riff_avi_file_service.h"
#include "support/avi_fixtures.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using avi::AviFile;
using avi::AviFileInfo;
using avi::AviStream;
using avi::KeyFrameSearch;
using avi::riff::RiffAviFileService;
using testing_support::run_tool;
using testing_support::TempDir;

namespace {

struct Packet {
    std::int64_t pts;
    std::int32_t size;
    bool key;
};

struct Probe {
    std::uint64_t rate_num = 0, rate_den = 0;  // r_frame_rate of the first video stream
    std::vector<Packet> packets;               // its packets, in order
};

std::string field(const std::string& line, const std::string& name) {
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t end = std::min(line.find('|', at), line.size());
        const std::string item = line.substr(at, end - at);
        if (item.compare(0, name.size() + 1, name + "=") == 0) return item.substr(name.size() + 1);
        at = end + 1;
    }
    return "";
}

Probe ffprobe(const std::string& path) {
    Probe probe;
    const auto streams = run_tool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                   "stream=r_frame_rate", "-of", "compact=p=0", path});
    EXPECT_EQ(streams.exit_status, 0) << streams.err;
    const std::string rate = field(streams.out.substr(0, streams.out.find('\n')), "r_frame_rate");
    std::sscanf(rate.c_str(), "%llu/%llu", reinterpret_cast<unsigned long long*>(&probe.rate_num),
                reinterpret_cast<unsigned long long*>(&probe.rate_den));
    const auto packets = run_tool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                   "packet=pts,size,flags", "-of", "compact=p=0", path});
    EXPECT_EQ(packets.exit_status, 0) << packets.err;
    std::istringstream lines(packets.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        probe.packets.push_back(Packet{std::stoll(field(line, "pts")), std::stoi(field(line, "size")),
                                       field(line, "flags").find('K') != std::string::npos});
    }
    return probe;
}

struct Frame {
    std::int32_t size;
    bool key;
};

struct Answers {
    AviFileInfo info;
    std::vector<Frame> frames;  // from frame_size and the key-frame searches
};

Answers ask_service(const std::string& path) {
    RiffAviFileService service;
    Answers answers;
    AviFile* file = nullptr;
    EXPECT_EQ(service.open_file(path.c_str(), &file), 0);
    if (file == nullptr) return answers;
    service.file_info(file, &answers.info);
    service.release_file(file);
    AviStream* stream = nullptr;
    EXPECT_EQ(service.open_video_stream(path.c_str(), &stream), 0);
    if (stream == nullptr) return answers;
    for (std::int32_t i = 0;; ++i) {
        std::int32_t bytes = 0;
        if (service.frame_size(stream, i, &bytes) != 0) break;
        answers.frames.push_back(Frame{bytes, service.find_key_frame(stream, i, KeyFrameSearch::at_or_after) == i});
    }
    service.release_stream(stream);
    return answers;
}

// ffprobe numbers a video packet by its frame position and leaves out the
// empty ones, which are frames of the stream all the same.
void expect_agreement(const std::string& path) {
    const Probe probe = ffprobe(path);
    const Answers answers = ask_service(path);
    ASSERT_FALSE(probe.packets.empty());
    ASSERT_GT(answers.info.dwScale, 0u);
    EXPECT_EQ(answers.info.dwRate / answers.info.dwScale, probe.rate_num / probe.rate_den);
    EXPECT_EQ(answers.info.dwLength, answers.frames.size());
    std::size_t next = 0;
    for (const Packet& packet : probe.packets) {
        ASSERT_GE(packet.pts, static_cast<std::int64_t>(next));
        ASSERT_LT(packet.pts, static_cast<std::int64_t>(answers.frames.size()));
        for (; next < static_cast<std::size_t>(packet.pts); ++next) {
            EXPECT_EQ(answers.frames[next].size, 0) << "frame " << next << " is not among ffprobe's packets";
        }
        EXPECT_EQ(answers.frames[next].size, packet.size) << "frame " << next;
        EXPECT_EQ(answers.frames[next].key, packet.key) << "frame " << next;
        ++next;
    }
    for (; next < answers.frames.size(); ++next) EXPECT_EQ(answers.frames[next].size, 0) << "frame " << next;
}

std::vector<std::string> encode(const std::string& rate, int gop, const std::string& audio, double seconds) {
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc=size=176x144:rate=" + rate};
    if (!audio.empty()) args.insert(args.end(), {"-f", "lavfi", "-i", "sine=sample_rate=48000"});
    args.insert(args.end(), {"-t", std::to_string(seconds), "-threads", "1", "-c:v", "mpeg4", "-vtag", "XVID",
                             "-g", std::to_string(gop)});
    if (audio.empty()) {
        args.push_back("-an");
    } else {
        args.insert(args.end(), {"-c:a", audio});
    }
    return args;
}

class AviRiffFfmpeg : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing_support::tool_available("ffmpeg") || !testing_support::tool_available("ffprobe")) {
            GTEST_SKIP() << "ffmpeg and ffprobe are needed";
        }
    }
    std::string make(const std::string& name, std::vector<std::string> args) {
        const std::string path = dir.file(name);
        args.push_back(path);
        const auto result = run_tool(args);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return path;
    }
    TempDir dir;
};

}  // namespace

TEST_F(AviRiffFfmpeg, Mpeg4AtSeveralRatesGopsAndAudioTracks) {
    struct Case {
        const char* rate;
        int gop;
        const char* audio;
    } cases[] = {
        {"25", 12, ""},
        {"25", 1, "libmp3lame"},
        {"30000/1001", 30, "libmp3lame"},
        {"24000/1001", 50, "ac3"},
        {"30000/1001", 250, "ac3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rate) + " -g " + std::to_string(c.gop) + " " + c.audio);
        expect_agreement(make("f.avi", encode(c.rate, c.gop, c.audio, 6)));
    }
}

TEST_F(AviRiffFfmpeg, MP3DropFramesAreEmptyFramesOfTheStream) {
    const std::string path = make("f.avi", encode("25", 12, "libmp3lame", 4));
    const Answers answers = ask_service(path);
    ASSERT_GT(answers.frames.size(), 2u);
    EXPECT_EQ(answers.frames[1].size, 0);
    EXPECT_GT(answers.frames.size(), ffprobe(path).packets.size());
    // Key frames beyond the first: a reader that trusts the chunk type over
    // idx1's flags, as AVIF_TRUSTCKTYPE invites, would find frame 0 only.
    std::size_t keys = 0;
    for (const Frame& f : answers.frames) keys += f.key;
    EXPECT_GT(keys, 5u);
}

TEST_F(AviRiffFfmpeg, CopyWithIdx1CutOff) {
    const std::string path = make("f.avi", encode("30000/1001", 15, "libmp3lame", 6));
    testing_support::Bytes bytes = testing_support::read_file(path);
    const std::string idx1 = "idx1";
    const auto at = std::search(bytes.begin(), bytes.end(), idx1.begin(), idx1.end());
    ASSERT_NE(at, bytes.end());
    bytes.erase(at, bytes.end());
    const std::string cut = dir.file("cut.avi");
    testing_support::write_file(cut, bytes);
    expect_agreement(cut);
    EXPECT_EQ(ask_service(cut).frames.size(), ask_service(path).frames.size());
}

TEST_F(AviRiffFfmpeg, PipedOutputWithUnfinishedHeaders) {
    std::vector<std::string> args = encode("25", 10, "libmp3lame", 6);
    args.insert(args.end(), {"-f", "avi", "-"});
    const auto result = run_tool(args);
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const std::string path = dir.file("piped.avi");
    testing_support::write_file(path, result.out);
    ASSERT_EQ(result.out.compare(4, 4, "\xff\xff\xff\xff"), 0);
    expect_agreement(path);
}

TEST_F(AviRiffFfmpeg, PastOneGiBWithAvixAndOpenDmlIndexes) {
    // Large noisy frames copied many times over: about 1.2 GiB in seconds.
    const std::string clip = make("clip.avi", {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                               "nullsrc=size=1280x720:rate=25,geq=random(1)*255:128:128", "-t", "2",
                                               "-c:v", "mpeg4", "-vtag", "XVID", "-q:v", "1", "-g", "7"});
    const std::string path = make("big.avi", {"ffmpeg", "-v", "error", "-y", "-stream_loop", "21", "-i", clip,
                                              "-c", "copy", "-vtag", "XVID"});
    ASSERT_GT(std::filesystem::file_size(path), 1ull << 30);
    std::filesystem::remove(clip);
    expect_agreement(path);
}

TEST_F(AviRiffFfmpeg, FixtureWriterFilesReadTheSameInFfprobe) {
    // The synthetic files of the unit tests, read by a reader nobody here
    // wrote: every non-empty frame where the fixture put it.
    for (const auto index : {testing_support::AviIndex::idx1_movi_relative, testing_support::AviIndex::idx1_absolute,
                             testing_support::AviIndex::opendml}) {
        testing_support::AviSpec spec;
        testing_support::AviStreamSpec video;
        video.frames = testing_support::frames_with_gop(40, 8, 0);
        for (std::size_t i = 0; i < 40; ++i) video.frames[i].size = static_cast<std::uint32_t>(i % 5 == 3 ? 0 : 200 + i);
        spec.streams = {video};
        spec.index = index;
        spec.riff_limit = 3000;
        const std::string path = dir.file("fixture.avi");
        testing_support::write_avi(path, spec);
        const Probe probe = ffprobe(path);
        std::vector<Packet> expected;
        for (std::size_t i = 0; i < 40; ++i) {
            const auto& f = spec.streams[0].frames[i];
            if (f.size > 0) expected.push_back(Packet{static_cast<std::int64_t>(i), static_cast<std::int32_t>(f.size), f.key});
        }
        ASSERT_EQ(probe.packets.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(probe.packets[i].pts, expected[i].pts);
            EXPECT_EQ(probe.packets[i].size, expected[i].size);
            EXPECT_EQ(probe.packets[i].key, expected[i].key);
        }
    }
}
