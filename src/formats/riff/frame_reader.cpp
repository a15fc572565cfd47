#include "formats/riff/frame_reader.h"

#include <algorithm>
#include <limits>
#include <new>

namespace formats::riff {

namespace {

// Frame positions are 32-bit everywhere the frames go.
constexpr std::size_t kMaxFrames = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

// Room for the frames the stream header announces, so that a long film's
// index is not copied as it grows nor left with up to twice its room. A
// header may lie: every frame costs its chunk header and an index entry,
// 16 bytes of the file at least, so no more is reserved than the file can
// index, and a room that cannot be had is simply not reserved.
void reserve_announced(std::vector<IndexEntry>& index, std::uint32_t announced, std::int64_t file_length) {
    const std::uint64_t most = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max<std::int64_t>(file_length, 0)) / 16,
                                                       kMaxFrames);
    try {
        index.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(announced, most)));
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

OpenStatus FrameReader::open(const char* name, std::size_t stream) {
    file_.reset();
    headers_ = AviHeaders{};
    index_.clear();
    position_ = 0;
    auto file = std::make_unique<RiffFile>(name);
    if (!file->is_open()) return OpenStatus::cannot_open;
    AviHeaders headers;
    if (!read_avi_headers(*file, headers)) return OpenStatus::not_avi;
    if (stream >= headers.streams.size()) return OpenStatus::no_such_stream;
    const bool video = headers.streams[stream].is_video();
    std::vector<IndexEntry> index;
    reserve_announced(index, headers.streams[stream].header.dwLength, file->length());
    source_ = read_stream_index(*file, headers, stream, [&](const IndexEntry& entry) {
        index.push_back(entry);
        if (!video) index.back().key = true;
        return index.size() < kMaxFrames;
    });
    headers_ = std::move(headers);
    stream_ = stream;
    index_ = std::move(index);
    file_ = std::move(file);
    return OpenStatus::opened;
}

bool FrameReader::next(IndexEntry& frame) {
    if (position_ >= index_.size()) return false;
    frame = index_[position_++];
    return true;
}

bool FrameReader::read(const IndexEntry& frame, void* buffer, std::size_t capacity) {
    if (file_ == nullptr || capacity < frame.size) return false;
    return frame.size == 0 || file_->read_at(frame.data, buffer, frame.size);
}

std::size_t FrameReader::read_head(const IndexEntry& frame, void* buffer, std::size_t count) {
    const std::size_t wanted = std::min<std::size_t>(count, frame.size);
    if (file_ == nullptr || wanted == 0 || !file_->read_at(frame.data, buffer, wanted)) return 0;
    return wanted;
}

}  // namespace formats::riff
