// The AVI file service that the AVI analysis functions run on: one
// operation per AVIFile call they make, named for what it does.
//
// Implementations: the Windows adapter over avifil32 (win32/), convkit's own
// RIFF/OpenDML reader (riff/, the default elsewhere), and fakes in the tests.
#ifndef CONVKIT_AVI_AVI_FILE_SERVICE_H
#define CONVKIT_AVI_AVI_FILE_SERVICE_H

#include <cstdint>

namespace avi {

// Handles of an open file and an open stream; each service gives them its
// own meaning.
struct AviFile;
struct AviStream;

// The fields of AVIFILEINFOA that the analysis reads.
struct AviFileInfo {
    std::uint32_t dwScale = 0;
    std::uint32_t dwRate = 0;
    std::uint32_t dwLength = 0;
};

enum class KeyFrameSearch {
    at_or_before,  // FIND_PREV | FIND_KEY (20)
    at_or_after,   // FIND_NEXT | FIND_KEY (17)
};

class AviFileService {
public:
    virtual ~AviFileService() = default;

    // AVIFileInit / AVIFileExit: every init is matched by one exit.
    virtual void init() = 0;
    virtual void exit() = 0;

    // AVIFileOpenA(&file, name, OF_READ, no handler): 0 when opened, else a
    // non-zero status and *file untouched.
    virtual std::int32_t open_file(const char* name, AviFile** file) = 0;
    // AVIFileInfoA(file, &info, 108): the file-level scale, rate and length.
    virtual std::int32_t file_info(AviFile* file, AviFileInfo* info) = 0;
    // AVIFileRelease.
    virtual void release_file(AviFile* file) = 0;
    // Whether the open file may hold fewer frames than its headers count: it
    // ends before its chunks do. A service that cannot tell says true.
    virtual bool file_cut_short(AviFile* file) = 0;

    // AVIStreamOpenFromFileA(&stream, name, streamtypeVIDEO, 0,
    // OF_SHARE_DENY_WRITE, no handler): the first video stream. 0 when
    // opened; otherwise *stream stays as it was.
    virtual std::int32_t open_video_stream(const char* name, AviStream** stream) = 0;
    // AVIFileGetStream(file, &stream, streamtypeVIDEO, 0): the first video
    // stream of a file already open. The same answers as open_video_stream.
    virtual std::int32_t get_video_stream(AviFile* file, AviStream** stream) = 0;
    // AVIStreamFindSample(stream, position, FIND_KEY | direction): the key
    // frame found, or -1 when there is none.
    virtual std::int32_t find_key_frame(AviStream* stream, std::int32_t position,
                                        KeyFrameSearch direction) = 0;
    // AVIStreamRead(stream, position, 1, no buffer, 0, &bytes, no samples):
    // the stored size of one frame, without reading it. 0 on success; on
    // failure a non-zero status and *bytes untouched.
    virtual std::int32_t frame_size(AviStream* stream, std::int32_t position, std::int32_t* bytes) = 0;
    // AVIStreamRelease.
    virtual void release_stream(AviStream* stream) = 0;
};

// The service entered for a scope: init at the start, the matching exit on
// every way out.
class ServiceScope {
public:
    explicit ServiceScope(AviFileService& service) : service_(service) { service_.init(); }
    ~ServiceScope() { service_.exit(); }
    ServiceScope(const ServiceScope&) = delete;
    ServiceScope& operator=(const ServiceScope&) = delete;

private:
    AviFileService& service_;
};

// A file or stream handle of the service, released on every way out: a
// release that an exception (memory running out) passed over would keep
// the file open in the host.
template <typename Handle, void (AviFileService::*Release)(Handle*)>
class ServiceHandle {
public:
    explicit ServiceHandle(AviFileService& service) : service_(service) {}
    ~ServiceHandle() {
        if (handle_ != nullptr) (service_.*Release)(handle_);
    }
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;

    // Where an opening call stores the handle; it stays null on failure.
    Handle** receive() { return &handle_; }
    Handle* get() const { return handle_; }

private:
    AviFileService& service_;
    Handle* handle_ = nullptr;
};
using OpenedFile = ServiceHandle<AviFile, &AviFileService::release_file>;
using OpenedStream = ServiceHandle<AviStream, &AviFileService::release_stream>;

// The service the exported functions use: the Windows adapter in the DLL,
// convkit's own reader everywhere else.
AviFileService& default_file_service();

}  // namespace avi

#endif
