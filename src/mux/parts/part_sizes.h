// What the parts of a split will weigh, known before any is written: the
// video's pages counted exactly from the AVI index (each frame's size, the
// OGM packet prefix, the pages libogg cuts of them under the writer's
// rules), the audio's bounded from the sizes and positions of its packets,
// gathered in one pass over the audio's sources (Ogg files, audio files)
// in steps of about a KiB.
//
// A part runs from one split point to another. Split points are frame 0,
// every key frame after the first one, and the end of the video: where a
// split may fall.
#ifndef CONVKIT_MUX_PARTS_PART_SIZES_H
#define CONVKIT_MUX_PARTS_PART_SIZES_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mux/input/packet_source.h"
#include "mux/input/video_input.h"
#include "ogg/ogg_function_table.h"

namespace mux::graph {

class PartSizes {
public:
    // Reads the index of `video` and the packets of the Ogg file's streams.
    // False (see error()) when the Ogg file cannot be read through.
    bool build(const ogg::OggFunctionTable& lib, VideoInput& video, const char* ogg_path);
    // The same for every stream of `source`, read from its start to its end.
    bool build(VideoInput& video, PacketSource& source);
    const std::string& error() const { return error_; }
    // Bytes every part's headers carry beyond the inputs' headers (comments).
    void add_header_bytes(std::uint64_t bytes) { header_bytes_ += bytes; }
    // Bytes a part carries for each of `items` that lies within it, by its
    // time (100 ns units from the film's start), as a part holds the
    // subtitles that start within it; `leading`: and for the last one
    // before its start, as it holds the chapter running at its start.
    // Once build() has read the video.
    struct TimedBytes {
        std::int64_t time = 0;
        std::uint64_t bytes = 0;
    };
    void add_timed_bytes(std::vector<TimedBytes> items, bool leading);
    // The samples each audio stream is delayed by against the video (a
    // part then holds the stream's samples that many earlier; negative:
    // later); none by default.
    void set_delays(std::vector<std::int64_t> samples) { delays_ = std::move(samples); }

    // The split points, as frame indexes, ascending: 0 first, the frame
    // count last.
    const std::vector<std::int32_t>& points() const { return points_; }

    // At most the bytes of the file holding the material from point `from`
    // to point `to` (indexes into points()), every page header counted.
    std::uint64_t part_bytes(std::size_t from, std::size_t to);
    // Exactly the bytes of the video's data pages in that file.
    std::uint64_t video_bytes(std::size_t from, std::size_t to);
    // About the bytes of the material before point `at` in a file of the
    // whole: for cutting it into shares.
    std::uint64_t bytes_before(std::size_t at) const;

private:
    // One step of a stream's packets: every packet up to the one ending at
    // `end` (samples), and their bytes and number counted from the start.
    struct AudioStep {
        std::int64_t end = 0;
        std::uint64_t bytes = 0;
        std::uint64_t packets = 0;
    };
    struct AudioIndex {
        std::vector<AudioStep> steps;
        std::uint64_t largest_packet = 0;
    };
    // The video pages of the segment from point `segment` to the next one
    // as the start of a part.
    std::uint64_t video_bytes_as_first(std::size_t segment);
    std::uint64_t audio_bytes(std::size_t stream, std::int64_t from, std::int64_t to) const;
    // The stream's sample that plays at point `point`, its delay counted.
    std::int64_t point_sample(std::size_t point, std::size_t stream) const;

    VideoInput* video_ = nullptr;
    std::vector<std::int32_t> points_;
    // Video bytes of segment i (points i to i+1) inside a part; summed from
    // the start in `video_before_`.
    std::vector<std::uint64_t> video_before_;
    std::vector<std::uint64_t> first_segment_;  // 0 until computed
    std::vector<long> rates_;
    std::vector<AudioIndex> audio_;
    // Of add_timed_bytes, in time order, with the bytes of the items
    // before each summed from the start.
    struct TimedGroup {
        std::vector<std::int64_t> times;
        std::vector<std::uint64_t> before;  // one more than times
        bool leading = false;
    };
    // The timed bytes of a part from `start` to `end` (100 ns; -1: to the end).
    std::uint64_t timed_bytes(std::int64_t start, std::int64_t end) const;
    std::uint64_t header_bytes_ = 0;
    std::vector<TimedGroup> timed_;
    std::vector<std::int64_t> delays_;
    std::string error_;
};

}  // namespace mux::graph

#endif
