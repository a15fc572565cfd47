// One stream of an AVI file, frame by frame: its headers and format, its
// index, and its frames in the order the file stores them with their bytes
// on request. Memory: the index (16 bytes a frame), and a block of a MiB
// for frames read in order; nothing grows with the frames' sizes.
#ifndef CONVKIT_FORMATS_RIFF_FRAME_READER_H
#define CONVKIT_FORMATS_RIFF_FRAME_READER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/riff/avi_headers.h"
#include "formats/riff/riff_file.h"
#include "formats/riff/stream_index.h"

namespace formats::riff {

enum class OpenStatus {
    opened,
    cannot_open,     // no such file, or not readable
    not_avi,         // no RIFF "AVI " chunk with an hdrl list holding avih
    no_such_stream,  // the file has fewer streams
};

class FrameReader {
public:
    // Opens `name` and reads its headers and the whole index of stream
    // `stream` (strl order, the "nn" of its chunk ids). Anything but
    // `opened` leaves the reader closed. A reader can be opened again.
    OpenStatus open(const char* name, std::size_t stream);
    bool is_open() const { return file_ != nullptr; }

    // The file's headers; the stream's strh, strf (bitmap_info(),
    // wave_format()) and strn. stream() only while open.
    const AviHeaders& headers() const { return headers_; }
    const StreamInfo& stream() const { return headers_.streams[stream_]; }

    // Every frame of the stream in stored order, and which index gave them
    // (the OpenDML index, else idx1, else a walk over movi). An empty chunk
    // (a dropped frame) is a frame of size 0. Key flags are the index's for
    // video; every frame of another stream is a key frame, since none
    // depends on another (GStreamer's avimux leaves the flag off audio).
    // A file cut short ends with the last frame whose data it still holds.
    const std::vector<IndexEntry>& index() const { return index_; }
    IndexSource index_source() const { return source_; }

    // The next frame in stored order; false after the last. `position()`
    // is the index of the frame the next call gives; `seek` moves it (past
    // the end: next() gives nothing).
    bool next(IndexEntry& frame);
    std::size_t position() const { return position_; }
    void seek(std::size_t position) { position_ = position; }

    // Reads the data of `frame` (an entry of index()) into `buffer`, which
    // holds `capacity` bytes. False, and nothing promised about `buffer`,
    // when `capacity` is less than frame.size or the bytes cannot be read.
    // A frame of size 0 reads as true.
    bool read(const IndexEntry& frame, void* buffer, std::size_t capacity);
    // The same for a reader that takes the frames in stored order: the
    // file is read ahead in blocks of a MiB from the frame that a block
    // does not hold, and each frame copied out of its block, so that a
    // film of small frames costs a read per MiB, not one per frame. A frame
    // larger than the block is read where it lies.
    bool read_in_order(const IndexEntry& frame, void* buffer, std::size_t capacity);
    // The same without the copy: the frame's bytes in the block, which hold
    // until the next read; null when they cannot be read, and for a frame
    // larger than the block (read it with read_in_order) or of size 0.
    const std::uint8_t* frame_in_order(const IndexEntry& frame);
    // Reads the first `count` bytes of `frame`, all of a shorter one, into
    // `buffer`; how many it read, 0 when they cannot be read.
    std::size_t read_head(const IndexEntry& frame, void* buffer, std::size_t count);

private:
    std::unique_ptr<RiffFile> file_;
    AviHeaders headers_;
    std::size_t stream_ = 0;
    std::vector<IndexEntry> index_;
    IndexSource source_ = IndexSource::movi_walk;
    std::size_t position_ = 0;
    // The bytes read ahead for read_in_order: the file's from `ahead_at_`.
    std::unique_ptr<unsigned char[]> ahead_;
    std::int64_t ahead_at_ = 0;
    std::size_t ahead_size_ = 0;
};

}  // namespace formats::riff

#endif
