#include "formats/riff/frame_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace formats::riff {

namespace {

// What read_in_order reads ahead at a time.
constexpr std::size_t kAheadBytes = 1u << 20;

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
    ahead_size_ = 0;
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

bool FrameReader::read_in_order(const IndexEntry& frame, void* buffer, std::size_t capacity) {
    if (file_ == nullptr || capacity < frame.size) return false;
    if (frame.size == 0) return true;
    if (frame.size > kAheadBytes) return file_->read_at(frame.data, buffer, frame.size);
    const std::uint8_t* const held = frame_in_order(frame);
    if (held == nullptr) return false;
    std::memcpy(buffer, held, frame.size);
    return true;
}

const std::uint8_t* FrameReader::frame_in_order(const IndexEntry& frame) {
    if (file_ == nullptr || frame.size == 0 || frame.size > kAheadBytes) return nullptr;
    const auto held = [&] {
        return frame.data >= ahead_at_ && frame.data - ahead_at_ <= static_cast<std::int64_t>(ahead_size_) &&
               ahead_size_ - static_cast<std::size_t>(frame.data - ahead_at_) >= frame.size;
    };
    if (!held()) {
        if (frame.data < 0 || frame.data > file_->length()) return nullptr;
        // Not zeroed first: only bytes read into it are ever looked at.
        if (ahead_ == nullptr) ahead_.reset(new unsigned char[kAheadBytes]);
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(kAheadBytes), file_->length() - frame.data));
        ahead_size_ = 0;
        if (!file_->read_at(frame.data, ahead_.get(), count)) return nullptr;
        ahead_at_ = frame.data;
        ahead_size_ = count;
        if (!held()) return nullptr;  // the file ends inside the frame
    }
    return ahead_.get() + (frame.data - ahead_at_);
}

std::size_t FrameReader::read_head(const IndexEntry& frame, void* buffer, std::size_t count) {
    const std::size_t wanted = std::min<std::size_t>(count, frame.size);
    if (file_ == nullptr || wanted == 0 || !file_->read_at(frame.data, buffer, wanted)) return 0;
    return wanted;
}

}  // namespace formats::riff
