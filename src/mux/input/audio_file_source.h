// An audio stream's frames (a raw AC-3 file's syncframes, an MP3 file's
// frames, a WAVE file's PCM, or any of these kept in an AVI beside its
// video) as the packets of one audio stream of a mux, positioned in samples
// from the stream's start. One frame is read ahead, so that the last one is
// known as such.
#ifndef CONVKIT_MUX_INPUT_AUDIO_FILE_SOURCE_H
#define CONVKIT_MUX_INPUT_AUDIO_FILE_SOURCE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mux/audio/audio_frame_input.h"
#include "mux/input/packet_source.h"

namespace mux::graph {

class AudioFileSource final : public PacketSource {
public:
    // Opens `path`, an AC-3, MP3 or WAVE file as its first bytes say. False
    // (see error()) when the file cannot be read or is none of them.
    bool open(const char* path);

    enum class AviOpen { opened, left_out, failed };
    // Opens audio stream `avi_stream` (strl order) of the AVI `path`: MP3,
    // AC-3 or PCM as its format tag says. `left_out` (error() says why) for
    // a stream of another codec or of no audio, which the mux leaves out.
    AviOpen open_avi_stream(const char* path, std::size_t avi_stream);
    // Where the AVI says the stream begins (strh dwStart), in samples: 0
    // for a file.
    std::int64_t start_samples() const { return start_samples_; }

    // One stream, as the writer takes it: its OGM stream and comment headers.
    const std::vector<VorbisStream>& streams() const override { return streams_; }

    int next(SourcePacket& packet) override;

    const std::string& error() const override {
        return input_ != nullptr && error_.empty() ? input_->error() : error_;
    }

private:
    // Takes `input`, opened, as the stream's; false on a read error.
    bool start(std::unique_ptr<AudioFrameInput> input);
    // Reads the frame after the head into `ahead_`; false on an error.
    bool read_ahead();
    // The samples in a frame of the stream.
    std::int64_t samples_of(const Bytes& frame) const;

    std::unique_ptr<formats::ByteSource> bytes_;
    std::unique_ptr<formats::ByteSource> from_first_frame_;  // of an AVI stream that begins inside a frame
    std::unique_ptr<AudioFrameInput> input_;
    std::string error_;
    std::vector<VorbisStream> streams_;
    std::int64_t start_samples_ = 0;
    SourcePacket head_;
    bool has_head_ = false;
    Bytes ahead_;
    bool has_ahead_ = false;
};

}  // namespace mux::graph

#endif
