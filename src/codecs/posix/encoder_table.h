// The installed video encoders as the portable compressor manager and
// device category present them: the category holds every libavcodec video
// encoder, in libavcodec's own order; the compressors are those of them
// that AVI can carry and that compress, in the order a person scans.
#ifndef CONVKIT_CODECS_POSIX_ENCODER_TABLE_H
#define CONVKIT_CODECS_POSIX_ENCODER_TABLE_H

#include <cstdint>
#include <string>
#include <vector>

namespace codecs {

struct InstalledEncoder {
    std::string name;             // libavcodec's short name, "mpeg4"
    // Its long name, "MPEG-4 part 2", unique in the table: equal ones
    // carry the encoder's name, "Apple ProRes (prores_aw)".
    std::u16string description;
    // The compressor's handler code, unique in the table: the encoder's RIFF
    // fourcc when it has one that no earlier encoder took, else '#' and three
    // hexadecimal digits of its position.
    std::uint32_t handler = 0;
    const void* codec = nullptr;  // the library's own record of it
};

// Built once per process from what the installed library offers; empty when
// convkit was built without libavcodec.
const std::vector<InstalledEncoder>& installed_video_encoders();

// The encoders of that table that the compressor list offers, in its order.
const std::vector<const InstalledEncoder*>& avi_compressors();

// Whether the encoder can run on this machine: software encoders always,
// hardware ones only when a device of a type they take can be created here.
// Decided without opening the encoder.
bool encoder_runs_here(const InstalledEncoder& encoder);

}  // namespace codecs

#endif
