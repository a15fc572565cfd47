/*
 * Opens an AVI's first video stream, copies its format fields and serves its frames by index
 * position. The constructor finds the stream and, for MPEG-4 Visual, parses the decoder state that
 * later key checks start from. Those checks run when is_key or read_frame first meets a flagged
 * frame, and both share the remembered verdicts. Callers test ok() first and keep frame numbers
 * from 0 to below frame_count(), as the index is used without a range check.
 */
#include "mux/input/avi_video_input.h"

#include <algorithm>

namespace mux::graph {

using formats::riff::OpenStatus;

AviVideoInput::AviVideoInput(const char* path) {
    status_ = reader_.open(path, 0);
    if (status_ != OpenStatus::opened) return;
    const int video = reader_.headers().first_video_stream();
    if (video < 0) return;
    // Stream 0 was opened just to get the headers; a video stream elsewhere needs a second open,
    // whose failure leaves ok_ false while status_ still says opened.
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
    mpeg4_ = formats::riff::is_mpeg4_visual(stream.compression(), stream.header.fccHandler);
    if (!mpeg4_) return;
    // Sized for MPEG-4 alone, so mpeg4_ must be tested before an entry is read.
    key_checked_.assign(reader_.index().size(), 0);
    // The VOL, where a VOP header's layout is set, is in the codec data
    // behind the BITMAPINFOHEADER or in the first frame.
    const std::vector<std::uint8_t>& stored = stream.format;
    // At least 40 bytes are skipped, but never more than are stored: with biSize 40, 86 stored
    // bytes leave 46 to parse, and 20 leave none.
    const std::size_t header = std::min<std::size_t>(stored.size(), std::max<std::uint32_t>(bitmap.biSize, 40));
    formats::riff::mpeg4_frame_is_key(stored.data() + header, stored.size() - header, mpeg4_state_);
    if (!reader_.index().empty()) {
        std::uint8_t head[formats::riff::kMpeg4ProbeBytes];
        formats::riff::Mpeg4StreamState first = mpeg4_state_;
        const std::size_t count = reader_.read_head(reader_.index()[0], head, sizeof head);
        formats::riff::mpeg4_frame_is_key(head, count, first);
        mpeg4_state_ = first;
    }
}

bool AviVideoInput::bitstream_key(std::int32_t frame, const std::uint8_t* head, std::size_t count) const {
    // Only a VOP that is not intra-coded overrules the index: bytes that
    // say nothing either way leave its flag standing.
    formats::riff::Mpeg4StreamState state = mpeg4_state_;
    const bool key = formats::riff::mpeg4_frame_kind(head, count, state) != formats::riff::Mpeg4Frame::not_key;
    // A refusal is stored as -1, since 0 would have the frame probed again.
    key_checked_[static_cast<std::size_t>(frame)] = key ? 1 : -1;
    return key;
}

std::int32_t AviVideoInput::frame_count() const { return static_cast<std::int32_t>(reader_.index().size()); }

bool AviVideoInput::is_key(std::int32_t frame) const {
    const formats::riff::IndexEntry& entry = reader_.index()[static_cast<std::size_t>(frame)];
    // The bitstream can only withdraw a flag: an unflagged frame is answered without a read.
    if (!entry.key || !mpeg4_) return entry.key;
    if (const std::int8_t checked = key_checked_[static_cast<std::size_t>(frame)]; checked != 0) return checked > 0;
    std::uint8_t head[formats::riff::kMpeg4ProbeBytes];
    return bitstream_key(frame, head, reader_.read_head(entry, head, sizeof head));
}

bool AviVideoInput::read_frame(std::int32_t frame, Bytes& bytes) {
    const formats::riff::IndexEntry& entry = reader_.index()[static_cast<std::size_t>(frame)];
    if (const std::uint8_t* held = reader_.frame_in_order(entry)) {
        bytes.assign(held, held + entry.size);
    } else {
        bytes.resize(entry.size);
        // On failure `bytes` already has the frame's size, so its contents must not be used.
        if (!reader_.read_in_order(entry, bytes.data(), bytes.size())) return false;
    }
    // The bytes at hand spare is_key a read of its own.
    if (mpeg4_ && entry.key && key_checked_[static_cast<std::size_t>(frame)] == 0)
        bitstream_key(frame, bytes.data(), std::min<std::size_t>(bytes.size(), formats::riff::kMpeg4ProbeBytes));
    return true;
}

std::uint32_t AviVideoInput::frame_size(std::int32_t frame) {
    return reader_.index()[static_cast<std::size_t>(frame)].size;
}

}  // namespace mux::graph
