// A video for the split tests: 10 fps, its frames given by a pattern, one
// character a frame: 'K' a key frame, '.' another frame, '-' a dropped one
// (no bytes), 'B' a key frame of 100 kB (more than one page of lacing).
// Other frames take 40 to 2039 bytes, varying with their index.
#ifndef CONVKIT_TESTS_UNIT_MUX_GRAPH_SIZED_VIDEO_H
#define CONVKIT_TESTS_UNIT_MUX_GRAPH_SIZED_VIDEO_H

#include <string>

#include "mux/input/video_input.h"

class SizedVideo final : public mux::graph::VideoInput {
public:
    explicit SizedVideo(std::string pattern) : pattern_(std::move(pattern)) {
        format_.fourcc = 0x44495658;  // XVID
        format_.rate = 10;
        format_.scale = 1;
        format_.width = 64;
        format_.height = 48;
        format_.largest_frame = 100000;
    }
    const mux::graph::VideoFormat& format() const override { return format_; }
    std::int32_t frame_count() const override { return static_cast<std::int32_t>(pattern_.size()); }
    bool is_key(std::int32_t frame) const override { return kind(frame) == 'K' || kind(frame) == 'B'; }
    bool read_frame(std::int32_t frame, mux::graph::Bytes& bytes) override {
        bytes.assign(size(frame), static_cast<std::uint8_t>(frame));
        return true;
    }

private:
    char kind(std::int32_t frame) const { return pattern_[static_cast<std::size_t>(frame)]; }
    std::size_t size(std::int32_t frame) const {
        if (kind(frame) == '-') return 0;
        if (kind(frame) == 'B') return 100000;
        return 40 + static_cast<std::size_t>(frame) * 997 % 2000;
    }
    std::string pattern_;
    mux::graph::VideoFormat format_;
};

#endif
