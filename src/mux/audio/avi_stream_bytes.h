// The data of one stream of an AVI file as one run of bytes: its chunks in
// stored order, read through the RIFF frame reader. Audio writers do not
// put whole frames in a chunk (ffmpeg's MP3 chunks hold several frames or
// parts of them), so a reader must frame the bytes itself. Memory: the
// stream's index and one chunk.
#ifndef CONVKIT_MUX_AUDIO_AVI_STREAM_BYTES_H
#define CONVKIT_MUX_AUDIO_AVI_STREAM_BYTES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/riff/frame_reader.h"
#include "formats/byte_source.h"

namespace mux::graph {

class AviStreamBytes final : public formats::ByteSource {
public:
    // Opens stream `stream` (in strl order) of `path`; false when the file
    // is no AVI or has no such stream.
    bool open(const char* path, std::size_t stream);
    const formats::riff::StreamInfo& stream() const { return reader_.stream(); }

    std::size_t read(std::uint8_t* out, std::size_t size) override;
    bool failed() const override { return failed_; }
    bool seek(std::uint64_t offset) override;
    std::uint64_t length() const override { return length_; }

private:
    // Loads the next chunk that holds any bytes; false at the end.
    bool load_chunk();

    formats::riff::FrameReader reader_;
    std::vector<std::uint8_t> chunk_;
    std::size_t chunk_at_ = 0;  // bytes of chunk_ handed out
    std::uint64_t length_ = 0;
    bool failed_ = false;
};

}  // namespace mux::graph

#endif
