// An audio file's frames (a raw AC-3 file's syncframes, an MP3 file's
// frames) as the packets of
// one audio stream of a mux, positioned in samples from the file's start.
// One frame is read ahead, so that the last one is known as such.
#ifndef CONVKIT_MUX_GRAPH_AUDIO_FILE_SOURCE_H
#define CONVKIT_MUX_GRAPH_AUDIO_FILE_SOURCE_H

#include <memory>
#include <string>
#include <vector>

#include "mux/graph/audio_frame_input.h"
#include "mux/graph/packet_source.h"

namespace mux::graph {

class AudioFileSource final : public PacketSource {
public:
    // Opens `path`, an AC-3 or MP3 file as its first bytes say. False (see
    // error()) when the file cannot be read or is neither.
    bool open(const char* path);
    // One stream, as the writer takes it: its OGM stream and comment headers.
    const std::vector<VorbisStream>& streams() const override { return streams_; }

    int next(SourcePacket& packet) override;

    const std::string& error() const override { return input_ != nullptr ? input_->error() : error_; }

private:
    // Reads the frame after the head into `ahead_`; false on an error.
    bool read_ahead();

    std::unique_ptr<AudioFrameInput> input_;
    std::string error_;
    std::vector<VorbisStream> streams_;
    SourcePacket head_;
    bool has_head_ = false;
    Bytes ahead_;
    bool has_ahead_ = false;
};

}  // namespace mux::graph

#endif
