// Synthetic AVI files with chosen streams, frames, key frames and indexes:
// AVI 1.0 with idx1 in either offset convention, OpenDML with RIFF AVIX
// chunks and ix## indexes, no index at all, the unfinished sizes of piped
// output, and sparse files past 4 GiB whose frame data are holes.
#ifndef CONVKIT_TESTS_SUPPORT_AVI_FIXTURES_H
#define CONVKIT_TESTS_SUPPORT_AVI_FIXTURES_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/files.h"

namespace testing_support {

struct AviFrame {
    std::uint32_t size = 0;
    bool key = false;
    Bytes head;  // the first bytes of the frame's data; the rest are zero
};

struct AviStreamPlan {
    std::string type = "vids";         // strh fccType: "vids", "auds"
    std::string handler = "XVID";      // strh fccHandler
    std::string compression = "XVID";  // biCompression of a video stream
    std::string chunk_kind = "dc";     // the letters of its chunk ids: "dc", "db", "wb"
    std::uint32_t scale = 1;
    std::uint32_t rate = 25;
    std::optional<std::uint32_t> length;  // strh dwLength; the number of frames when unset
    std::string name;                     // strn, left out when empty
    std::vector<AviFrame> frames;
};

enum class AviIndex {
    none,
    idx1_movi_relative,  // offsets from the "movi" list type, as most writers do
    idx1_absolute,       // offsets from the start of the file
    opendml,             // indx super indexes and ix## chunks, no idx1
    opendml_and_idx1,    // both, idx1 for the first RIFF only, as ffmpeg does
};

struct AviPlan {
    std::vector<AviStreamPlan> streams;
    AviIndex index = AviIndex::idx1_movi_relative;
    // HASINDEX | ISINTERLEAVED | TRUSTCKTYPE, as ffmpeg writes it.
    std::uint32_t avih_flags = 0x910;
    // OpenDML files start a RIFF "AVIX" chunk once the movi list holds this
    // many bytes (ffmpeg: 1 GiB).
    std::uint64_t riff_limit = 1ull << 30;
    bool rec_lists = false;       // every interleave step inside a LIST "rec "
    bool unknown_sizes = false;   // RIFF and movi sizes 0xFFFFFFFF, as piped ffmpeg leaves them
    std::optional<std::uint32_t> dmlh_total_frames;  // written (with odml) when set or OpenDML
    bool sparse = false;          // frame data left as holes of the file
};

struct AviLayout {
    // Per stream, per frame: the offset of the frame chunk's header (its
    // data starts 8 bytes later).
    std::vector<std::vector<std::int64_t>> chunk_offsets;
    std::vector<std::int64_t> riff_offsets;     // "AVI " then each "AVIX"
    std::vector<std::int64_t> movi_offsets;     // header of each LIST movi
    std::int64_t idx1_offset = -1;              // header of idx1
    std::vector<std::int64_t> index_offsets;    // every ix## chunk's header
    std::uint64_t file_size = 0;
};

// Writes the file and says where everything went. Streams are interleaved
// by time (frame i of a stream at i * scale / rate).
AviLayout write_avi(const std::string& path, const AviPlan& plan);

// `count` video frames of `size` bytes with a key frame every `gop` frames
// (gop 0: only frame 0).
std::vector<AviFrame> frames_with_gop(std::size_t count, std::size_t gop, std::uint32_t size);

// An MP3 track as ffmpeg muxes it: one chunk per 1152-sample frame at
// 44.1 kHz, `count` chunks of `size` bytes.
AviStreamPlan mp3_audio(std::size_t count, std::uint32_t size = 417);

// Sets AVIIF_KEYFRAME on every entry of stream `stream` in the idx1 of the
// AVI 1.0 file at `path`, as writers do whose index lies; returns how many
// entries it flagged. A file with an OpenDML index (indx) is refused with
// an exception: its key flags would not change.
std::size_t flag_every_frame_key(const std::string& path, std::size_t stream = 0);

// The first bytes of an MPEG-4 Visual frame whose VOP has the given
// vop_coding_type (0 I, 1 P, 2 B, 3 S); with_vol puts VOS and VOL headers in
// front, as encoders do on key frames.
Bytes mpeg4_frame_head(int vop_coding_type, bool with_vol);

}  // namespace testing_support

#endif
