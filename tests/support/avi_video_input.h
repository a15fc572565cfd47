// The video frames of an AVI file for the multiplexer's tests, read from
// the index offsets with convkit's RIFF reader.
#ifndef CONVKIT_TESTS_SUPPORT_AVI_VIDEO_INPUT_H
#define CONVKIT_TESTS_SUPPORT_AVI_VIDEO_INPUT_H

#include <memory>
#include <string>
#include <vector>

#include "avi/riff/riff_file.h"
#include "avi/riff/stream_index.h"
#include "mux/graph/video_input.h"

namespace testing_support {

class AviVideoInput : public mux::graph::VideoInput {
public:
    // Reads the headers and the first video stream's index; ok() tells
    // whether the file is an AVI with video.
    explicit AviVideoInput(const std::string& path);
    bool ok() const { return ok_; }

    const mux::graph::VideoFormat& format() const override { return format_; }
    std::int32_t frame_count() const override { return static_cast<std::int32_t>(entries_.size()); }
    bool is_key(std::int32_t frame) const override { return entries_[static_cast<std::size_t>(frame)].key; }
    bool read_frame(std::int32_t frame, mux::graph::Bytes& bytes) override;

private:
    avi::riff::RiffFile file_;
    std::vector<avi::riff::IndexEntry> entries_;
    mux::graph::VideoFormat format_;
    bool ok_ = false;
};

}  // namespace testing_support

#endif
