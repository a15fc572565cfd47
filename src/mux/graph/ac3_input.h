// A raw AC-3 file (an .ac3 as a DVD rip gives it) read one syncframe at a
// time, each an audio packet of 1536 samples, for an OGM audio stream.
#ifndef CONVKIT_MUX_GRAPH_AC3_INPUT_H
#define CONVKIT_MUX_GRAPH_AC3_INPUT_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "mux/graph/ogm_stream_header.h"

namespace mux::graph {

// Samples in every AC-3 syncframe: six blocks of 256.
constexpr std::int32_t kAc3FrameSamples = 1536;

class Ac3Input {
public:
    Ac3Input() = default;
    ~Ac3Input();
    Ac3Input(const Ac3Input&) = delete;
    Ac3Input& operator=(const Ac3Input&) = delete;

    // Opens `path` and reads its first syncframe's header. False (see
    // error()) when the file cannot be read or does not begin with an AC-3
    // syncframe.
    bool open(const char* path);
    // The stream as the first syncframe gives it.
    const AudioFormat& format() const { return format_; }

    // The next syncframe: 1 with one, 0 at the end of the file (a last
    // frame cut short is left out), -1 when the bytes that follow a frame
    // are no syncframe (see error()).
    int next(Bytes& frame);

    const std::string& error() const { return error_; }

private:
    // The syncframe header at the start of `header` (8 bytes): its size in
    // bytes, 0 when it is none.
    static std::size_t frame_bytes(const std::uint8_t* header, AudioFormat* format);

    std::FILE* file_ = nullptr;
    AudioFormat format_;
    std::uint64_t offset_ = 0;  // of the next frame
    std::string name_;
    std::string error_;
};

}  // namespace mux::graph

#endif
