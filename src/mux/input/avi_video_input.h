// The video stream of an AVI file as the multiplexer reads it: the AVI
// splitter's video output, over the RIFF frame reader.
#ifndef CONVKIT_MUX_INPUT_AVI_VIDEO_INPUT_H
#define CONVKIT_MUX_INPUT_AVI_VIDEO_INPUT_H

#include "formats/riff/frame_reader.h"
#include "mux/input/video_input.h"

namespace mux::graph {

class AviVideoInput final : public VideoInput {
public:
    // Opens the file's first video stream and reads its index; ok() tells
    // whether the file is an AVI with video, status() whether it opened as
    // an AVI at all, headers() all its streams (once opened).
    explicit AviVideoInput(const char* path);
    bool ok() const { return ok_; }
    formats::riff::OpenStatus status() const { return status_; }
    const formats::riff::AviHeaders& headers() const { return reader_.headers(); }

    const VideoFormat& format() const override { return format_; }
    std::int32_t frame_count() const override;
    bool is_key(std::int32_t frame) const override;
    bool read_frame(std::int32_t frame, Bytes& bytes) override;
    std::uint32_t frame_size(std::int32_t frame) override;

private:
    formats::riff::FrameReader reader_;
    VideoFormat format_;
    formats::riff::OpenStatus status_ = formats::riff::OpenStatus::cannot_open;
    bool ok_ = false;
};

}  // namespace mux::graph

#endif
