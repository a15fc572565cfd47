// The header lists of an AVI file (AVI 1.0 and OpenDML) and where its
// frames and indexes are: everything a reader learns without touching an
// index or a frame.
#ifndef CONVKIT_FORMATS_RIFF_AVI_HEADERS_H
#define CONVKIT_FORMATS_RIFF_AVI_HEADERS_H

#include <cstdint>
#include <string>
#include <vector>

#include "formats/riff/riff_file.h"
#include "formats/riff/wave_format.h"

namespace formats::riff {

// avih flag set by writers whose chunk ids tell key frames apart ("##db"
// against "##dc"); ffmpeg sets it without doing so.
constexpr std::uint32_t kAviTrustChunkType = 0x800;  // AVIF_TRUSTCKTYPE

// Stream numbers are two decimal digits in chunk ids ("01wb").
constexpr std::size_t kMaxStreams = 100;

// MainAVIHeader (avih).
struct MainHeader {
    std::uint32_t dwMicroSecPerFrame = 0;
    std::uint32_t dwMaxBytesPerSec = 0;
    std::uint32_t dwPaddingGranularity = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t dwTotalFrames = 0;  // frames of the first RIFF only in OpenDML files
    std::uint32_t dwInitialFrames = 0;
    std::uint32_t dwStreams = 0;
    std::uint32_t dwSuggestedBufferSize = 0;
    std::uint32_t dwWidth = 0;
    std::uint32_t dwHeight = 0;
};

// AVIStreamHeader (strh), without its frame rectangle.
struct StreamHeader {
    std::uint32_t fccType = 0;     // "vids", "auds", "txts"…
    std::uint32_t fccHandler = 0;
    std::uint32_t dwFlags = 0;
    std::uint16_t wPriority = 0;
    std::uint16_t wLanguage = 0;
    std::uint32_t dwInitialFrames = 0;
    std::uint32_t dwScale = 0;
    std::uint32_t dwRate = 0;
    std::uint32_t dwStart = 0;
    std::uint32_t dwLength = 0;
    std::uint32_t dwSuggestedBufferSize = 0;
    std::uint32_t dwQuality = 0;
    std::uint32_t dwSampleSize = 0;
};

// One entry of an OpenDML super index: where one standard index (ix##)
// chunk is and how much of the stream it covers.
struct SuperIndexEntry {
    std::uint64_t qwOffset = 0;  // absolute offset of the ix## chunk's header
    std::uint32_t dwSize = 0;
    std::uint32_t dwDuration = 0;  // frames for video
};

struct StreamInfo {
    StreamHeader header;
    // The format (BITMAPINFOHEADER, WAVEFORMATEX…) as stored, up to
    // kMaxFormatBytes; only its leading fields are ever of interest.
    std::vector<std::uint8_t> format;
    std::string name;  // strn, empty when absent
    // The indx chunk: a super index (entries below), or, as OpenDML allows,
    // a standard index stored in the header itself (standard_index_at >= 0).
    std::vector<SuperIndexEntry> super_index;
    std::int64_t standard_index_at = -1;  // offset of the indx chunk's header

    bool is_video() const;
    bool is_audio() const;
    // biCompression of a video stream's BITMAPINFOHEADER, 0 when not there.
    std::uint32_t compression() const;
    // The format read as a video stream's (biWidth, biHeight, biBitCount…)
    // or an audio stream's (wFormatTag, nChannels, nSamplesPerSec…); fields
    // past the end of what is stored read as 0.
    BITMAPINFOHEADER bitmap_info() const { return read_bitmap_info_header(format); }
    WAVEFORMATEX wave_format() const { return read_wave_format(format); }
    // An audio stream's codec, an extensible format's by its SubFormat.
    std::uint16_t codec_format_tag() const { return read_codec_format_tag(format); }
};

constexpr std::size_t kMaxFormatBytes = 4096;

// The `movi` list of one RIFF chunk (the "AVI " one and each "AVIX").
struct MoviList {
    std::int64_t offset = 0;  // of the LIST header; idx1 offsets may count from offset + 8
    std::int64_t data = 0;    // first chunk
    std::int64_t end = 0;     // within the file
};

struct AviHeaders {
    MainHeader main;
    std::vector<StreamInfo> streams;  // in strl order: stream n has chunks "nn??"
    bool has_dmlh = false;
    std::uint32_t dmlh_total_frames = 0;  // odml/dmlh; not trustworthy (ffmpeg counts audio too)
    bool sizes_unknown = false;  // a RIFF or movi size of 0xFFFFFFFF: headers never finalised
    // The file ends before its chunks do: a RIFF chunk's size, or where a
    // super index puts a standard index, runs past the end of the file (a
    // download that stopped). Frames the headers count may then be missing.
    bool cut_short = false;
    std::vector<MoviList> movi;  // in file order
    std::int64_t idx1_data = -1;  // first idx1 entry, -1 without idx1
    std::int64_t idx1_end = -1;

    // Index into `streams` of the first video stream, -1 when none.
    int first_video_stream() const;
};

// Reads the headers of an AVI file: the hdrl list of the leading RIFF "AVI "
// chunk and the positions of every movi list and the idx1 chunk, following
// the RIFF "AVIX" chunks of OpenDML files. False when the file is not an AVI
// file (no RIFF "AVI " chunk with an hdrl list holding avih).
bool read_avi_headers(RiffFile& file, AviHeaders& headers);

}  // namespace formats::riff

#endif
