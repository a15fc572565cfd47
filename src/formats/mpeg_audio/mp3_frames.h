// MPEG audio (MPEG-1, -2 and 2.5, layers I to III) as MP3 files hold it:
// frame headers, the encoder's index frame (Xing, Info, VBRI) that holds
// no audio, and the tags writers put around the frames (ID3v2 at the
// start, APE and ID3v1 at the end).
#ifndef CONVKIT_FORMATS_MPEG_AUDIO_MP3_FRAMES_H
#define CONVKIT_FORMATS_MPEG_AUDIO_MP3_FRAMES_H

#include <cstddef>
#include <cstdint>

namespace formats::mpeg_audio {

struct FrameHeader {
    std::size_t bytes = 0;  // of the whole frame; 0: no frame header
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    std::uint32_t bitrate = 0;  // bits per second
    std::int32_t samples = 0;
    bool mpeg1 = false;
    bool crc = false;
};

constexpr std::size_t kFrameHeaderBytes = 4;

// The frame header in the kFrameHeaderBytes at `h`. Free-format frames
// (bit rate index 0) give no size and read as none.
FrameHeader parse_frame_header(const std::uint8_t* h);

// Whether the frame of `size` bytes at `frame`, whose header is `header`,
// is an encoder's index: "Xing" or "Info" after layer III's side
// information, "VBRI" 32 bytes in.
bool is_index_frame(const std::uint8_t* frame, std::size_t size, const FrameHeader& header);

constexpr std::size_t kId3v2HeaderBytes = 10;

// The bytes of the ID3v2 tag whose kId3v2HeaderBytes are at `head`, its
// footer counted; 0 when they begin none.
std::uint64_t id3v2_tag_bytes(const std::uint8_t* head);

constexpr std::size_t kId3v1Bytes = 128;

// Whether the 3 bytes at `head` begin an ID3v1 tag (kId3v1Bytes long).
bool is_id3v1_tag(const std::uint8_t* head);

constexpr std::size_t kApeFooterBytes = 32;

// The bytes of the APE tag whose kApeFooterBytes footer is at `footer`,
// its header counted when it has one; 0 when they are no APE footer.
std::uint64_t ape_tag_bytes(const std::uint8_t* footer);

}  // namespace formats::mpeg_audio

#endif
