// The installed video encoders as the portable compressor manager and
// device category present them: one compressor per libavcodec video
// encoder, in libavcodec's own order.
#ifndef CONVKIT_CODECS_POSIX_ENCODER_TABLE_H
#define CONVKIT_CODECS_POSIX_ENCODER_TABLE_H

#include <cstdint>
#include <string>
#include <vector>

namespace codecs {

struct InstalledEncoder {
    std::string name;             // libavcodec's short name, "mpeg4"
    std::u16string description;   // its long name, "MPEG-4 part 2"
    // The compressor's handler code, unique in the table: the encoder's RIFF
    // fourcc when it has one that no earlier encoder took, else '#' and three
    // hexadecimal digits of its position.
    std::uint32_t handler = 0;
    const void* codec = nullptr;  // the library's own record of it
};

// Built once per process from what the installed library offers; empty when
// convkit was built without libavcodec.
const std::vector<InstalledEncoder>& installed_video_encoders();

// Whether the encoder can run on this machine: software encoders always,
// hardware ones only when a device of a type they take can be created here.
// Decided without opening the encoder.
bool encoder_runs_here(const InstalledEncoder& encoder);

}  // namespace codecs

#endif
