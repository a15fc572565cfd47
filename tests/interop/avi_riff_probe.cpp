/*
 * Compares two readings of one AVI file: the text that ffprobe, ffmpeg and md5sum print, and what
 * the project's own AVI service and RIFF readers return. The tools run as child processes, and
 * their output is split into lines and then into named values, which become packet lists. The
 * project's side fills lists of the same shape, so that most checks come down to comparing two
 * vectors in order. The check of the first video stream ends by running the check of chunk offsets
 * on the same path, while the check of frame contents stands apart and is called on its own. Empty
 * chunks are dropped or expected to have size 0, because ffprobe reports no packet for them.
 */
#include "avi_riff_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <sstream>

#include "avi/riff/riff_avi_file_service.h"
#include "formats/riff/avi_headers.h"
#include "formats/riff/frame_reader.h"
#include "formats/riff/movi_walk.h"
#include "formats/riff/stream_index.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using avi::AviFile;
using avi::AviStream;
using avi::KeyFrameSearch;
using avi::RiffAviFileService;
using testing_support::run_tool;

namespace avi_interop {

namespace {

// Walks the items between '|' marks and returns what follows "name=" in the first that matches, or
// "" when none does. For "pts=3|size=120|flags=K__" and "size", the item at 0 fails, the next
// starts at 6 and gives "120". Callers that turn the result into a number get an exception from
// std::stoi and its kin when the field is missing.
std::string field(const std::string& line, const std::string& name) {
    for (std::size_t at = 0; at < line.size();) {
        // The last item has no '|' after it: find then gives npos, and min cuts that to the line's
        // end, so the next start lies past the line and the loop stops.
        const std::size_t end = std::min(line.find('|', at), line.size());
        const std::string item = line.substr(at, end - at);
        // The '=' is part of the comparison, so a longer name that merely begins with `name` does
        // not match.
        if (item.compare(0, name.size() + 1, name + "=") == 0) return item.substr(name.size() + 1);
        at = end + 1;
    }
    return "";
}

}  // namespace

Probe ffprobe(const std::string& path) {
    Probe probe;
    const auto streams = run_tool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                   "stream=r_frame_rate", "-of", "compact=p=0", path});
    EXPECT_EQ(streams.exit_status, 0) << streams.err;
    // Only the first line is parsed; should there be no newline, substr takes the whole output.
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

// Opens the path twice, once as a file for its header facts and once as a video stream for its
// frames, and releases each handle after use. If either open yields null, the answers gathered so
// far are returned.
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
    // The loop runs until frame_size refuses an index, not up to the header's length, so the
    // caller can check dwLength against an independent count.
    for (std::int32_t i = 0;; ++i) {
        std::int32_t bytes = 0;
        if (service.frame_size(stream, i, &bytes) != 0) break;
        // A frame counts as key when a forward search that starts on it finds the frame itself.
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
    // Both sides divide as integers, so a rate of 30000/1001 is compared as 29 and the fraction is
    // ignored.
    EXPECT_EQ(answers.info.dwRate / answers.info.dwScale, probe.rate_num / probe.rate_den);
    EXPECT_EQ(answers.info.dwLength, answers.frames.size());
    // `next` is the first frame not yet accounted for. With packets at pts 0 and 3, frame 0 is
    // compared and `next` becomes 1; frames 1 and 2 must then be empty, frame 3 is compared, and
    // `next` becomes 4.
    std::size_t next = 0;
    for (const Packet& packet : probe.packets) {
        // Fails on a repeated or backward pts. This and the next assertion leave the function
        // before a bad pts can index `frames`.
        ASSERT_GE(packet.pts, static_cast<std::int64_t>(next));
        ASSERT_LT(packet.pts, static_cast<std::int64_t>(answers.frames.size()));
        for (; next < static_cast<std::size_t>(packet.pts); ++next) {
            EXPECT_EQ(answers.frames[next].size, 0) << "frame " << next << " is not among ffprobe's packets";
        }
        EXPECT_EQ(answers.frames[next].size, packet.size) << "frame " << next;
        EXPECT_EQ(answers.frames[next].key, packet.key) << "frame " << next;
        ++next;
    }
    // Frames after the last packet must be empty too.
    for (; next < answers.frames.size(); ++next) EXPECT_EQ(answers.frames[next].size, 0) << "frame " << next;
    expect_streams_agree(path);
}

namespace {

// (stream, data offset, size) of every packet ffprobe reads, by offset.
using Placed = std::vector<std::tuple<std::size_t, std::int64_t, std::uint32_t>>;

Placed ffprobe_placed(const std::string& path) {
    const auto result = run_tool({"ffprobe", "-v", "error", "-show_entries", "packet=stream_index,pos,size", "-of",
                                  "compact=p=0", path});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    Placed placed;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        placed.emplace_back(std::stoul(field(line, "stream_index")), std::stoll(field(line, "pos")),
                            static_cast<std::uint32_t>(std::stoul(field(line, "size"))));
    }
    // Vectors compare element by element, so the packets are put in file order to line up with a
    // walk through the file.
    std::sort(placed.begin(), placed.end(),
              [](const auto& a, const auto& b) { return std::get<1>(a) < std::get<1>(b); });
    return placed;
}

}  // namespace

void expect_streams_agree(const std::string& path) {
    using namespace formats::riff;
    const Placed expected = ffprobe_placed(path);
    RiffFile file(path.c_str());
    AviHeaders headers;
    ASSERT_TRUE(read_avi_headers(file, headers));
    Placed walked;
    walk_movi(file, headers, [&](const MoviChunk& chunk) {
        if (chunk.size > 0) walked.emplace_back(chunk.stream, chunk.data, chunk.size);
        return true;
    });
    EXPECT_EQ(walked, expected) << "walk over movi";
    // Each stream's index is held against that stream's share of the same list. copy_if keeps the
    // offset order, so the index has to deliver its entries by rising offset as well.
    for (std::size_t stream = 0; stream < headers.streams.size(); ++stream) {
        Placed indexed;
        read_stream_index(file, headers, stream, [&](const IndexEntry& e) {
            if (e.size > 0) indexed.emplace_back(stream, e.data, e.size);
            return true;
        });
        Placed of_stream;
        std::copy_if(expected.begin(), expected.end(), std::back_inserter(of_stream),
                     [&](const auto& p) { return std::get<0>(p) == stream; });
        EXPECT_EQ(indexed, of_stream) << "index of stream " << stream;
    }
}

namespace {

// The value lines of ffprobe's compact output for `entries`, all streams.
std::vector<std::string> ffprobe_lines(const std::string& path, const std::string& entries) {
    const auto result = run_tool({"ffprobe", "-v", "error", "-show_entries", entries, "-of", "compact=p=0", path});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    std::vector<std::string> lines;
    std::istringstream in(result.out);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// ffmpeg's MD5 of every packet of stream `stream`, the stream copied.
std::vector<std::string> framemd5(const std::string& path, std::size_t stream) {
    // With the stream copied, the sums cover the packets as stored, not decoded pictures or
    // samples.
    const auto result = run_tool({"ffmpeg", "-v", "error", "-i", path, "-map", "0:" + std::to_string(stream), "-c",
                                  "copy", "-f", "framemd5", "-"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    std::vector<std::string> sums;
    std::istringstream in(result.out);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // The sum is the last comma-separated column, padded with blanks: "0, 0, 0, 1, 120, ab12…"
        // gives " ab12…", and the next line strips the blank. Lines starting with '#' are headers.
        sums.push_back(line.substr(line.rfind(',') + 1));
        sums.back().erase(0, sums.back().find_first_not_of(' '));
    }
    return sums;
}

// md5sum's answer for each of `files`, in order.
std::vector<std::string> md5sums(const std::vector<std::string>& files) {
    // "--" ends the options, so a path that starts with '-' is still taken as a file.
    std::vector<std::string> args = {"md5sum", "--"};
    args.insert(args.end(), files.begin(), files.end());
    const auto result = run_tool(args);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    std::vector<std::string> sums;
    std::istringstream in(result.out);
    // An MD5 sum is 32 hex digits; the file name after it is cut off.
    for (std::string line; std::getline(in, line);) sums.push_back(line.substr(0, 32));
    return sums;
}

// Base 16 accepts a leading "0x", so "0x0055" gives 85. Text without hex digits throws.
std::uint32_t hex(const std::string& text) { return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16)); }

}  // namespace

void expect_frames_agree(const std::string& path, bool bytes) {
    using namespace formats::riff;
    const std::vector<std::string> streams =
        ffprobe_lines(path, "stream=index,codec_type,codec_tag,width,height,sample_rate,channels");
    // One list per stream line. Line s is taken to describe stream s, and at() throws if a packet
    // names a stream beyond them.
    std::vector<std::vector<std::pair<std::uint32_t, bool>>> packets(streams.size());
    for (const std::string& line : ffprobe_lines(path, "packet=stream_index,size,flags")) {
        packets.at(std::stoul(field(line, "stream_index")))
            .emplace_back(static_cast<std::uint32_t>(std::stoul(field(line, "size"))),
                          field(line, "flags").find('K') != std::string::npos);
    }
    for (std::size_t s = 0; s < streams.size(); ++s) {
        SCOPED_TRACE("stream " + std::to_string(s));
        FrameReader reader;
        ASSERT_EQ(reader.open(path.c_str(), s), OpenStatus::opened);
        const StreamInfo& info = reader.stream();
        const std::string& facts = streams[s];
        if (field(facts, "codec_type") == "video") {
            ASSERT_TRUE(info.is_video());
            // Fourccs are compared as little-endian numbers: "XVID" is 0x44495658.
            EXPECT_EQ(info.compression(), hex(field(facts, "codec_tag")));
            EXPECT_EQ(info.bitmap_info().biWidth, std::stoi(field(facts, "width")));
            EXPECT_EQ(info.bitmap_info().biHeight, std::stoi(field(facts, "height")));
        } else {
            ASSERT_TRUE(info.is_audio());
            EXPECT_EQ(info.wave_format().wFormatTag, hex(field(facts, "codec_tag")));
            EXPECT_EQ(info.wave_format().nSamplesPerSec, std::stoul(field(facts, "sample_rate")));
            EXPECT_EQ(info.wave_format().nChannels, std::stoul(field(facts, "channels")));
        }
        // Made anew for each stream, because the file names start again at frame0.
        testing_support::TempDir dir;
        std::vector<std::pair<std::uint32_t, bool>> frames;
        std::vector<std::string> files;
        std::vector<std::uint8_t> buffer;
        IndexEntry frame;
        while (reader.next(frame)) {
            if (frame.size == 0) continue;  // a dropped frame: no packet
            frames.emplace_back(frame.size, frame.key);
            if (!bytes) continue;
            // Sized to this frame exactly, since the whole buffer is written out; bytes left from
            // a larger frame would change the sum.
            buffer.resize(frame.size);
            ASSERT_TRUE(reader.read(frame, buffer.data(), buffer.size())) << "frame at " << frame.data;
            files.push_back(dir.file("frame" + std::to_string(files.size())));
            testing_support::write_file(files.back(), buffer);
        }
        EXPECT_EQ(frames, packets[s]) << "sizes and key flags";
        if (bytes) {
            // Sums are matched by position, so the k-th non-empty frame must be ffmpeg's k-th
            // packet of the stream.
            EXPECT_EQ(md5sums(files), framemd5(path, s)) << "frame bytes";
        }
    }
}

}  // namespace avi_interop
