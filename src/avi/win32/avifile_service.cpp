// AviFileService over the platform's AVIFile (avifil32): each operation is
// the one call it names, with the arguments the analysis passes.
#include <windows.h>
#include <vfw.h>

#include "avi/avi_file_service.h"

namespace avi {
namespace {

// An AviFile or AviStream pointer is the platform's own interface pointer under an opaque type, so
// the cast changes no reference count.
PAVIFILE as_platform(AviFile* file) { return reinterpret_cast<PAVIFILE>(file); }
PAVISTREAM as_platform(AviStream* stream) { return reinterpret_cast<PAVISTREAM>(stream); }

// Holds no data of its own: whatever state there is sits behind the handles and in the library,
// which init and exit bracket.
class AvifileService : public AviFileService {
public:
    void init() override { AVIFileInit(); }
    void exit() override { AVIFileExit(); }

    std::int32_t open_file(const char* name, AviFile** file) override {
        PAVIFILE opened = nullptr;
        const HRESULT status = AVIFileOpenA(&opened, name, OF_READ, nullptr);
        // The caller's pointer is written only on status 0, so after a failure it keeps what it
        // held, such as the null that check_video starts with.
        if (status == 0) *file = reinterpret_cast<AviFile*>(opened);
        return static_cast<std::int32_t>(status);
    }

    std::int32_t file_info(AviFile* file, AviFileInfo* info) override {
        // The three fields are copied out whatever the status, so the record starts zeroed: a call
        // that fails without filling it yields zeros, not stack bytes.
        AVIFILEINFOA record = {};
        static_assert(sizeof record == 108, "AVIFILEINFOA is the 108-byte record");
        const HRESULT status = AVIFileInfoA(as_platform(file), &record, sizeof record);
        info->dwScale = record.dwScale;
        info->dwRate = record.dwRate;
        info->dwLength = record.dwLength;
        return static_cast<std::int32_t>(status);
    }

    void release_file(AviFile* file) override { AVIFileRelease(as_platform(file)); }

    // AVIFile does not say where a file's chunks end.
    bool file_cut_short(AviFile*) override { return true; }

    std::int32_t open_video_stream(const char* name, AviStream** stream) override {
        PAVISTREAM opened = nullptr;
        // Index 0 of type video is the first video stream. No file handle comes back, so
        // release_stream is the only release the caller owes.
        const HRESULT status = AVIStreamOpenFromFileA(&opened, name, streamtypeVIDEO, 0, OF_SHARE_DENY_WRITE, nullptr);
        if (status == 0) *stream = reinterpret_cast<AviStream*>(opened);
        return static_cast<std::int32_t>(status);
    }

    std::int32_t get_video_stream(AviFile* file, AviStream** stream) override {
        PAVISTREAM opened = nullptr;
        // The stream carries a reference of its own, to be given back through release_stream as
        // well as the file's through release_file.
        const HRESULT status = AVIFileGetStream(as_platform(file), &opened, streamtypeVIDEO, 0);
        if (status == 0) *stream = reinterpret_cast<AviStream*>(opened);
        return static_cast<std::int32_t>(status);
    }

    std::int32_t find_key_frame(AviStream* stream, std::int32_t position, KeyFrameSearch direction) override {
        // Both directions accept the position itself. With key frames at 0 and 10, position 7
        // gives 0 backwards and 10 forwards.
        const LONG flags = FIND_KEY | (direction == KeyFrameSearch::at_or_before ? FIND_PREV : FIND_NEXT);
        return AVIStreamFindSample(as_platform(stream), position, flags);
    }

    std::int32_t frame_size(AviStream* stream, std::int32_t position, std::int32_t* bytes) override {
        // The platform writes the byte count into a LONG; whatever it leaves
        // there, also on failure, is what the caller sees.
        LONG size = *bytes;
        // With a null buffer of length 0 no frame data is read; the call only reports the size of
        // the one sample at this position.
        const HRESULT status = AVIStreamRead(as_platform(stream), position, 1, nullptr, 0, &size, nullptr);
        *bytes = size;
        return static_cast<std::int32_t>(status);
    }

    void release_stream(AviStream* stream) override { AVIStreamRelease(as_platform(stream)); }
};

}  // namespace

AviFileService& default_file_service() {
    // Built on the first call and kept until the program ends; callers borrow it.
    static AvifileService service;
    return service;
}

}  // namespace avi
