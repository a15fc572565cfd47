// AVIs written by a second AVI writer, GStreamer's avimux, for the muxer's
// interop tests to take as inputs beside ffmpeg's and mencoder's.
#ifndef CONVKIT_TESTS_INTEROP_GSTREAMER_AVI_H
#define CONVKIT_TESTS_INTEROP_GSTREAMER_AVI_H

#include <string>

namespace gstreamer_avi {

// Whether gst-launch-1.0 and the elements write_avi uses are installed.
bool available();

// Writes `avi` with avimux: the pictures of ffmpeg's lavfi source
// `pictures` (such as "testsrc2=size=320x240:rate=25") for `seconds`,
// coded as MPEG-4 Part 2 by GStreamer's libavcodec encoder (avimux tags it
// "DIVX") with a key frame every `gop` frames and the quantiser held at 5
// or finer. The pictures pass through a Y4M file beside `avi`. Empty when
// it succeeded, else what went wrong.
std::string write_avi(const std::string& pictures, const std::string& seconds, int gop, const std::string& avi);

// The same of the shape of the sample film the muxer's tests take (8 s of
// 160x120 pictures at 25 frames a second, a key frame every second).
std::string write_sample_shaped_avi(const std::string& avi);

}  // namespace gstreamer_avi

#endif
