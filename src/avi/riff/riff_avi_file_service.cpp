/*
 * Answers questions about AVI files and their first video stream from RIFF headers and indexes.
 * Opening a file reads its headers into a shared record, and the opaque handles given out point to
 * small heap objects that hold a share of it. File information comes from the headers, or from
 * counting index entries where the headers cannot be believed. A stream reads its index into a
 * frame table at the first question about a frame, then answers from memory. Each handle must go
 * back once to its own release method.
 */
#include "avi/riff/riff_avi_file_service.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "formats/riff/stream_index.h"

namespace avi {

using namespace formats::riff;

namespace {

// Every chunk takes at least its 8-byte header.
constexpr std::uint64_t kMinChunkBytes = 8;

struct OpenFile {
    explicit OpenFile(const char* name) : file(name) {}
    RiffFile file;
    AviHeaders headers;
};

// A file handle shares the open file with the streams taken from it, which
// may outlive it, as AVIFile's streams do.
struct FileHandle {
    std::shared_ptr<OpenFile> open;
};

// The stream's frames are read from the index at the first question about
// them; the file is let go then, since nothing else is asked of it.
struct OpenStream {
    std::shared_ptr<OpenFile> source;
    FrameTable frames;

    // A non-null source means the index is still unread. Clearing it afterwards makes the read
    // happen once, even when it gave no frames.
    const FrameTable& loaded() {
        if (source != nullptr) {
            read_video_frames(source->file, source->headers, frames);
            source.reset();
        }
        return frames;
    }
};

FileHandle* handle_of(AviFile* file) { return reinterpret_cast<FileHandle*>(file); }
OpenStream* open_stream_of(AviStream* stream) { return reinterpret_cast<OpenStream*>(stream); }

// The headers of `name`: 0, or the status open_file answers.
std::int32_t open_headers(const char* name, std::shared_ptr<OpenFile>& opened) {
    opened = std::make_shared<OpenFile>(name);
    if (!opened->file.is_open()) return kAviErrorFileOpen;
    if (!read_avi_headers(opened->file, opened->headers)) return kAviErrorBadFormat;
    return 0;
}

std::int32_t video_stream_of(const std::shared_ptr<OpenFile>& opened, AviStream** stream) {
    // Returns before *stream is written, as the interface promises for a failure.
    if (opened->headers.first_video_stream() < 0) return kAviErrorNoData;
    auto taken = std::make_unique<OpenStream>();
    // This copy of the pointer keeps the file open for the stream after release_file has deleted
    // the file handle.
    taken->source = opened;
    *stream = reinterpret_cast<AviStream*>(taken.release());
    return 0;
}

std::uint64_t movi_bytes(const AviHeaders& headers) {
    std::uint64_t bytes = 0;
    for (const MoviList& movi : headers.movi) bytes += static_cast<std::uint64_t>(movi.end - movi.data);
    return bytes;
}

}  // namespace

AviFileInfo video_file_info(RiffFile& file, const AviHeaders& headers) {
    AviFileInfo info;
    const int video = headers.first_video_stream();
    if (video < 0) return info;
    const StreamInfo& stream = headers.streams[static_cast<std::size_t>(video)];
    info.dwScale = stream.header.dwScale;
    info.dwRate = stream.header.dwRate;
    std::uint64_t length = stream.header.dwLength;
    // A super index overrides the header's length with the sum of its entries: durations of 1000,
    // 1000 and 500 give 2500 frames.
    if (!stream.super_index.empty()) {
        length = 0;
        for (const SuperIndexEntry& entry : stream.super_index) length += entry.dwDuration;
    }
    // A length is believed only if the movi lists have room for it. With 8000 bytes there can be
    // at most 1000 chunks, so a claim of 1001 has the frames counted from the index instead.
    if (headers.sizes_unknown || length > movi_bytes(headers) / kMinChunkBytes) {
        length = 0;
        read_stream_index(file, headers, static_cast<std::size_t>(video), [&](const IndexEntry&) {
            ++length;
            return true;
        });
    }
    // Caps at the largest 32-bit value, where a plain cast would wrap to a small count.
    info.dwLength = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, std::numeric_limits<std::uint32_t>::max()));
    return info;
}

bool read_video_frames(RiffFile& file, const AviHeaders& headers, FrameTable& frames) {
    const int video = headers.first_video_stream();
    if (video < 0) return false;
    // A false from add, when the table is full, is the sink's signal to stop. The true returned
    // below says only that there is a video stream, not that frames were found.
    read_stream_index(file, headers, static_cast<std::size_t>(video),
                      [&](const IndexEntry& entry) { return frames.add(entry.size, entry.key); });
    return true;
}

std::int32_t RiffAviFileService::open_file(const char* name, AviFile** file) {
    std::shared_ptr<OpenFile> opened;
    const std::int32_t status = open_headers(name, opened);
    if (status != 0) return status;
    *file = reinterpret_cast<AviFile*>(new FileHandle{std::move(opened)});
    return 0;
}

std::int32_t RiffAviFileService::file_info(AviFile* file, AviFileInfo* info) {
    OpenFile& opened = *handle_of(file)->open;
    *info = video_file_info(opened.file, opened.headers);
    return 0;
}

void RiffAviFileService::release_file(AviFile* file) { delete handle_of(file); }

bool RiffAviFileService::file_cut_short(AviFile* file) { return handle_of(file)->open->headers.cut_short; }

// Nothing but the stream owns this file, so the first question about a frame also lets it go.
std::int32_t RiffAviFileService::open_video_stream(const char* name, AviStream** stream) {
    std::shared_ptr<OpenFile> opened;
    const std::int32_t status = open_headers(name, opened);
    return status != 0 ? status : video_stream_of(opened, stream);
}

std::int32_t RiffAviFileService::get_video_stream(AviFile* file, AviStream** stream) {
    return video_stream_of(handle_of(file)->open, stream);
}

std::int32_t RiffAviFileService::find_key_frame(AviStream* stream, std::int32_t position,
                                                KeyFrameSearch direction) {
    const FrameTable& frames = open_stream_of(stream)->loaded();
    return direction == KeyFrameSearch::at_or_before ? frames.key_at_or_before(position)
                                                     : frames.key_at_or_after(position);
}

std::int32_t RiffAviFileService::frame_size(AviStream* stream, std::int32_t position, std::int32_t* bytes) {
    std::uint32_t size = 0;
    // A position outside the table leaves *bytes untouched.
    if (!open_stream_of(stream)->loaded().size_of(position, size)) return kAviErrorBadParam;
    *bytes = static_cast<std::int32_t>(size);
    return 0;
}

void RiffAviFileService::release_stream(AviStream* stream) { delete open_stream_of(stream); }

AviFileService& riff_file_service() {
    static RiffAviFileService service;
    return service;
}

}  // namespace avi
