// The audio of a mux as one source: the Ogg file's Vorbis streams, when
// there is one, then the AVI's audio streams that the mux keeps, then each
// audio file's streams, in the order given, their packets merged in the
// order they play. An audio file is an Ogg Vorbis file, whose Vorbis
// streams are taken as the first Ogg file's are, or a file of frames (raw
// AC-3, MP3, a WAVE file's PCM), as its first bytes say.
#ifndef CONVKIT_MUX_INPUT_MERGED_SOURCES_H
#define CONVKIT_MUX_INPUT_MERGED_SOURCES_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "formats/ogg/stream_codec.h"
#include "mux/input/packet_source.h"
#include "ogg/ogg_function_table.h"

namespace mux::graph {

// Audio streams of an AVI (their indexes among its streams) that a mux keeps.
struct AviAudioStreams {
    std::string avi;
    std::vector<std::size_t> streams;
};

class MergedSources final : public PacketSource {
public:
    // Opens the Ogg file `ogg_path` (none when empty), the AVI's audio
    // streams and the audio files, reading every stream's headers. False
    // (see error()) when one cannot be read or muxed. `lib` must outlive
    // the source.
    bool open(const ogg::OggFunctionTable& lib, const std::string& ogg_path, const std::vector<std::string>& audio_files,
              const AviAudioStreams& avi_audio = {});
    // Adds a source opened elsewhere; its streams come after those before.
    void add(std::unique_ptr<PacketSource> source);

    // Every source's streams, in the order the sources were given.
    const std::vector<VorbisStream>& streams() const override { return streams_; }
    // The index of the AVI's first audio stream among streams().
    std::size_t avi_audio_first() const { return avi_audio_first_; }
    // The codecs of the Ogg files' streams passed over, in file order.
    const std::vector<formats::ogg::StreamCodec>& left_out() const { return left_out_; }

    // The packet that plays first among the sources' next ones; of two at
    // the same time, the one of the source given first.
    int next(SourcePacket& packet) override;
    const std::string& error() const override { return error_; }

private:
    struct Input {
        std::unique_ptr<PacketSource> source;
        std::size_t first = 0;  // its first stream's index among all
        SourcePacket head;
        bool has_head = false;
        bool ended = false;
    };
    bool open_ogg(const ogg::OggFunctionTable& lib, const std::string& path);
    double time_of(const SourcePacket& packet) const;

    std::vector<Input> inputs_;
    std::vector<VorbisStream> streams_;
    std::vector<formats::ogg::StreamCodec> left_out_;
    std::size_t avi_audio_first_ = 0;
    std::string error_;
};

}  // namespace mux::graph

#endif
