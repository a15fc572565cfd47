// Reading an AVI file two ways for the interop tests: the video packets
// that ffprobe reports, and the answers of the portable AVI file service.
#ifndef CONVKIT_TESTS_INTEROP_AVI_RIFF_PROBE_H
#define CONVKIT_TESTS_INTEROP_AVI_RIFF_PROBE_H

#include <cstdint>
#include <string>
#include <vector>

#include "avi/avi_file_service.h"

namespace avi_interop {

struct Packet {
    std::int64_t pts;
    std::int32_t size;
    bool key;
};

struct Probe {
    std::uint64_t rate_num = 0, rate_den = 0;  // r_frame_rate of the first video stream
    std::vector<Packet> packets;               // its packets, in order
};

// ffprobe's view of the first video stream.
Probe ffprobe(const std::string& path);

struct Frame {
    std::int32_t size;
    bool key;
};

struct Answers {
    avi::AviFileInfo info;
    std::vector<Frame> frames;  // from frame_size and the key-frame searches
};

// The portable service's view of the file.
Answers ask_service(const std::string& path);

// Expects the two views to agree: the integer frame rate, every packet's
// position, size and key flag, and that the frames ffprobe leaves out are
// empty. The file's length must be the number of frames. Then checks
// every stream as expect_streams_agree does.
void expect_agreement(const std::string& path);

// Expects the reader's indexes of every stream, and its walk over movi, to
// give the data offsets and sizes of ffprobe's packets (ffprobe's pos is a
// chunk's data offset), leaving out empty chunks as ffprobe does.
void expect_streams_agree(const std::string& path);

// Expects the frame reader's view of every stream to be ffprobe's: the
// stream's codec tag, picture size or sample rate and channels, and its
// packets in order (sizes and key flags; the reader's empty frames are the
// ones ffprobe leaves out). With `bytes`, also the data of every frame:
// their MD5 sums against ffmpeg's framemd5 of the streams copied.
void expect_frames_agree(const std::string& path, bool bytes);

}  // namespace avi_interop

#endif
