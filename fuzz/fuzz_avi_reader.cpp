// The RIFF/OpenDML reader on arbitrary bytes: headers, the file facts, the
// first video stream's index and searches in it, and the walk over movi.
#include <cstdint>
#include <cstdio>

#include "avi/riff/frame_table.h"
#include "avi/riff/riff_avi_file_service.h"
#include "formats/riff/avi_headers.h"
#include "formats/riff/movi_walk.h"
#include "formats/riff/riff_file.h"
#include "formats/riff/stream_index.h"

using namespace formats::riff;
using avi::FrameTable;
using avi::read_video_frames;
using avi::video_file_info;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // fmemopen only reads from the buffer in "rb" mode.
    RiffFile file(fmemopen(const_cast<std::uint8_t*>(data), size, "rb"));
    if (!file.is_open()) return 0;
    AviHeaders headers;
    if (!read_avi_headers(file, headers)) return 0;
    video_file_info(file, headers);
    FrameTable frames;
    if (read_video_frames(file, headers, frames)) {
        const std::int32_t count = frames.count();
        for (const std::int32_t position : {-1, 0, count / 2, count - 1, count, count + 5}) {
            std::uint32_t bytes = 0;
            frames.size_of(position, bytes);
            frames.key_at_or_before(position);
            frames.key_at_or_after(position);
        }
    }
    for (std::size_t stream = 0; stream < headers.streams.size(); ++stream) {
        read_stream_index(file, headers, stream, [](const IndexEntry&) { return true; });
    }
    walk_movi(file, headers, [](const MoviChunk&) { return true; });
    return 0;
}
