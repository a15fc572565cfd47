/*
 * Presents an AVI stream's chunks as one continuous run of bytes. read() copies from the loaded
 * chunk and calls load_chunk() whenever it is used up, so a read may span several chunks. seek()
 * walks the index from its start and leaves the reader just past the chunk it loaded.
 */
#include "mux/audio/avi_stream_bytes.h"

#include <algorithm>
#include <cstring>

namespace mux::graph {

bool AviStreamBytes::open(const char* path, std::size_t stream) {
    if (reader_.open(path, stream) != formats::riff::OpenStatus::opened) return false;
    length_ = 0;
    for (const formats::riff::IndexEntry& entry : reader_.index()) length_ += entry.size;
    return true;
}

bool AviStreamBytes::load_chunk() {
    formats::riff::IndexEntry entry;
    while (reader_.next(entry)) {
        // An empty chunk would give read() nothing to copy, so a true return always means at least
        // one byte.
        if (entry.size == 0) continue;
        chunk_.resize(entry.size);
        chunk_at_ = 0;
        if (reader_.read(entry, chunk_.data(), chunk_.size())) return true;
        failed_ = true;
        chunk_.clear();
        return false;
    }
    chunk_.clear();
    chunk_at_ = 0;
    return false;
}

std::size_t AviStreamBytes::read(std::uint8_t* out, std::size_t size) {
    std::size_t given = 0;
    while (given < size && !failed_) {
        // A short count means the end or a read error; failed() tells which.
        if (chunk_at_ == chunk_.size() && !load_chunk()) break;
        const std::size_t count = std::min(size - given, chunk_.size() - chunk_at_);
        std::memcpy(out + given, chunk_.data() + chunk_at_, count);
        chunk_at_ += count;
        given += count;
    }
    return given;
}

bool AviStreamBytes::seek(std::uint64_t offset) {
    // From the first chunk: readers seek only near the start and the end of
    // a stream, and the index holds no running byte counts to jump by.
    if (offset > length_) return false;
    reader_.seek(0);
    chunk_.clear();
    chunk_at_ = 0;
    failed_ = false;
    std::uint64_t at = 0;
    formats::riff::IndexEntry entry;
    while (reader_.next(entry)) {
        // With chunks of 100 and 50 bytes, offset 120 lies in the second: `at` is 100 and
        // chunk_at_ becomes 20.
        if (at + entry.size > offset) {
            // next() has already moved past this entry; stepping back lets load_chunk() fetch it.
            reader_.seek(reader_.position() - 1);
            if (!load_chunk()) return offset == length_;
            chunk_at_ = static_cast<std::size_t>(offset - at);
            return true;
        }
        at += entry.size;
    }
    return true;
}

}  // namespace mux::graph
