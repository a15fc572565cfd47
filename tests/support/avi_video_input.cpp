/*
 * Loads the first video stream's index entries and format once, in the constructor, then serves
 * each frame by reading its bytes at the indexed offset from the file held open.
 */
#include "support/avi_video_input.h"

#include <algorithm>

#include "avi/riff/avi_headers.h"

namespace testing_support {
namespace {

// Little-endian, built from the last byte down: 80 02 00 00 gives 0x280, or 640. The caller must
// ensure that at + count stays within bytes.
std::uint32_t le(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

}  // namespace

AviVideoInput::AviVideoInput(const std::string& path) : file_(path.c_str()) {
    avi::riff::AviHeaders headers;
    if (!file_.is_open() || !avi::riff::read_avi_headers(file_, headers)) return;
    const int video = headers.first_video_stream();
    if (video < 0) return;
    const avi::riff::StreamInfo& stream = headers.streams[static_cast<std::size_t>(video)];
    // The fixed-offset reads below reach byte 15, so a shorter format block has to be turned away
    // first.
    if (stream.format.size() < 20) return;
    avi::riff::read_stream_index(file_, headers, static_cast<std::size_t>(video), [&](const avi::riff::IndexEntry& e) {
        entries_.push_back(e);
        return true;
    });
    format_.fourcc = stream.compression();
    format_.rate = stream.header.dwRate;
    format_.scale = stream.header.dwScale;
    format_.width = static_cast<std::int32_t>(le(stream.format, 4, 4));
    // Signed, because a BITMAPINFOHEADER height is negative for top-down images.
    format_.height = static_cast<std::int32_t>(le(stream.format, 8, 4));
    format_.bit_count = static_cast<std::uint16_t>(le(stream.format, 14, 2));
    for (const auto& entry : entries_) format_.largest_frame = std::max(format_.largest_frame, entry.size);
    // Set last, so every early return above leaves ok() false.
    ok_ = true;
}

bool AviVideoInput::read_frame(std::int32_t frame, mux::graph::Bytes& bytes) {
    // The frame number must be from 0 to frame_count() - 1.
    const avi::riff::IndexEntry& entry = entries_[static_cast<std::size_t>(frame)];
    bytes.resize(entry.size);
    // An empty frame succeeds without touching the file.
    return entry.size == 0 || file_.read_at(entry.data, bytes.data(), entry.size);
}

}  // namespace testing_support
