// convkit's own AVI file service: answers the AVIFile operations from the
// headers and indexes of the file, read by the RIFF/OpenDML format layer.
// Built in every build: the default outside Windows, and in the DLL the
// service of the calls whose names are UTF-8, which AVIFile cannot take.
#ifndef CONVKIT_AVI_RIFF_RIFF_AVI_FILE_SERVICE_H
#define CONVKIT_AVI_RIFF_RIFF_AVI_FILE_SERVICE_H

#include <cstdint>

#include "avi/avi_file_service.h"
#include "formats/riff/avi_headers.h"
#include "avi/riff/frame_table.h"
#include "formats/riff/riff_file.h"

namespace avi {

// Results, with AVIFile's values for the same failures.
constexpr std::int32_t kAviErrorBadFormat = static_cast<std::int32_t>(0x80044066u);  // AVIERR_BADFORMAT
constexpr std::int32_t kAviErrorBadParam = static_cast<std::int32_t>(0x8004406Au);  // AVIERR_BADPARAM
constexpr std::int32_t kAviErrorFileOpen = static_cast<std::int32_t>(0x8004406Fu);  // AVIERR_FILEOPEN
constexpr std::int32_t kAviErrorNoData = static_cast<std::int32_t>(0x80044073u);  // AVIERR_NODATA

// The file-level facts: the first video stream's scale and rate, and its
// length in frames. The length comes from the headers alone (the sum of the
// OpenDML super index's durations, else strh's dwLength), so asking costs
// the same for any size of file; only when the headers cannot be true (a
// writer that never went back to finish them, as ffmpeg writing to a pipe,
// or a length more than the movi lists could hold) are the frames counted
// from the index. All zero without a video stream.
AviFileInfo video_file_info(formats::riff::RiffFile& file, const formats::riff::AviHeaders& headers);

// The first video stream's frames from its index; false when the file has
// no video stream.
bool read_video_frames(formats::riff::RiffFile& file, const formats::riff::AviHeaders& headers, FrameTable& frames);

class RiffAviFileService;

// The process's one RiffAviFileService (it keeps nothing between calls).
AviFileService& riff_file_service();

class RiffAviFileService : public AviFileService {
public:
    // The reader keeps nothing between calls, so there is nothing to set up.
    void init() override {}
    void exit() override {}

    std::int32_t open_file(const char* name, AviFile** file) override;
    std::int32_t file_info(AviFile* file, AviFileInfo* info) override;
    void release_file(AviFile* file) override;
    bool file_cut_short(AviFile* file) override;

    // A stream opens on the headers alone. Its whole index is read at the
    // first search or size (4 bytes per frame are kept), and the file is
    // closed then: the searches and sizes need nothing else.
    std::int32_t open_video_stream(const char* name, AviStream** stream) override;
    std::int32_t get_video_stream(AviFile* file, AviStream** stream) override;
    std::int32_t find_key_frame(AviStream* stream, std::int32_t position, KeyFrameSearch direction) override;
    std::int32_t frame_size(AviStream* stream, std::int32_t position, std::int32_t* bytes) override;
    void release_stream(AviStream* stream) override;
};

}  // namespace avi

#endif
