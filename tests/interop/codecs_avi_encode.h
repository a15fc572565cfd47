// One frame encoded into AVI by ffmpeg with a chosen encoder, the way the
// compressor-list tests ask ffmpeg what AVI makes of an encoder.
#ifndef CONVKIT_TESTS_INTEROP_CODECS_AVI_ENCODE_H
#define CONVKIT_TESTS_INTEROP_CODECS_AVI_ENCODE_H

#include <string>
#include <vector>

namespace codecs_interop {

// The ffmpeg command that writes one flat frame with `encoder` into the AVI
// file `output`: 4:2:0 QCIF (the smallest size H.261 takes) or, for DV with
// its fixed sizes and samplings, NTSC 4:1:1. ffmpeg converts the frame to a
// pixel format the encoder takes. Encoders that keep a bit rate get 500
// kbit/s: VC-2's default fills every frame to broadcast rates.
std::vector<std::string> encode_command(const std::string& encoder, const std::string& output);

// The size of that frame as 8-bit 4:2:0 pixels, bytes.
long raw_frame_bytes(const std::string& encoder);

}  // namespace codecs_interop

#endif
