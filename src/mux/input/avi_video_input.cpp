#include "mux/input/avi_video_input.h"

#include <algorithm>

namespace mux::graph {

using formats::riff::OpenStatus;

AviVideoInput::AviVideoInput(const char* path) {
    status_ = reader_.open(path, 0);
    if (status_ != OpenStatus::opened) return;
    const int video = reader_.headers().first_video_stream();
    if (video < 0) return;
    if (video != 0 && reader_.open(path, static_cast<std::size_t>(video)) != OpenStatus::opened) return;
    const formats::riff::StreamInfo& stream = reader_.stream();
    const formats::riff::BITMAPINFOHEADER bitmap = stream.bitmap_info();
    format_.fourcc = stream.compression();
    format_.rate = stream.header.dwRate;
    format_.scale = stream.header.dwScale;
    format_.width = bitmap.biWidth;
    format_.height = bitmap.biHeight;
    format_.bit_count = bitmap.biBitCount;
    for (const auto& entry : reader_.index()) format_.largest_frame = std::max(format_.largest_frame, entry.size);
    ok_ = format_.rate != 0 && format_.scale != 0;
}

std::int32_t AviVideoInput::frame_count() const { return static_cast<std::int32_t>(reader_.index().size()); }

bool AviVideoInput::is_key(std::int32_t frame) const { return reader_.index()[static_cast<std::size_t>(frame)].key; }

bool AviVideoInput::read_frame(std::int32_t frame, Bytes& bytes) {
    const formats::riff::IndexEntry& entry = reader_.index()[static_cast<std::size_t>(frame)];
    bytes.resize(entry.size);
    return reader_.read(entry, bytes.data(), bytes.size());
}

std::uint32_t AviVideoInput::frame_size(std::int32_t frame) {
    return reader_.index()[static_cast<std::size_t>(frame)].size;
}

}  // namespace mux::graph
