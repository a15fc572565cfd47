// The video stream of an AVI file as the multiplexer reads it: the AVI
// splitter's video output, over the RIFF frame reader. One thread at a time
// uses an input.
#ifndef CONVKIT_MUX_INPUT_AVI_VIDEO_INPUT_H
#define CONVKIT_MUX_INPUT_AVI_VIDEO_INPUT_H

#include <vector>

#include "formats/riff/frame_reader.h"
#include "formats/riff/mpeg4_vop.h"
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
    // The index's key flag, but not in MPEG-4 Visual video where the frame's
    // first VOP is not intra-coded (or not coded): writers' indexes may flag
    // every frame a key frame. Each flagged frame's first bytes are read once.
    bool is_key(std::int32_t frame) const override;
    bool read_frame(std::int32_t frame, Bytes& bytes) override;
    std::uint32_t frame_size(std::int32_t frame) override;

private:
    // Whether the bitstream of `frame`, `count` leading bytes at `head`,
    // bears out its key flag; remembered.
    bool bitstream_key(std::int32_t frame, const std::uint8_t* head, std::size_t count) const;

    // Mutable for is_key, which reads a flagged frame's first bytes.
    mutable formats::riff::FrameReader reader_;
    bool mpeg4_ = false;
    // The stream's VOL as its codec data and first frame give it.
    formats::riff::Mpeg4StreamState mpeg4_state_;
    // Per frame: 0 not looked at yet, 1 a key frame, -1 not one.
    mutable std::vector<std::int8_t> key_checked_;
    VideoFormat format_;
    formats::riff::OpenStatus status_ = formats::riff::OpenStatus::cannot_open;
    bool ok_ = false;
};

}  // namespace mux::graph

#endif
