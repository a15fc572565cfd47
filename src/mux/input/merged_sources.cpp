/*
 * Joins several packet sources into one list of streams and one run of packets. Opening wraps each
 * input in a source of its own and hands it to `add`, which appends its streams to `streams_`; a
 * source's own stream index plus `Input::first` is then the index among all. `next` holds at most
 * one waiting packet per source and gives out the earliest by time. An opening that fails leaves
 * the sources added before it in place.
 */
#include "mux/input/merged_sources.h"

#include "formats/ogg/page_reader.h"
#include "mux/input/audio_file_source.h"
#include "mux/input/ogg_source.h"

namespace mux::graph {

bool MergedSources::open_ogg(const ogg::OggFunctionTable& lib, const std::string& path) {
    auto source = std::make_unique<OggSource>(lib);
    if (!source->open(path.c_str())) {
        error_ = source->error();
        return false;
    }
    // Copied while `source` still owns its list: the next line moves it away.
    left_out_.insert(left_out_.end(), source->left_out().begin(), source->left_out().end());
    add(std::move(source));
    return true;
}

bool MergedSources::open(const ogg::OggFunctionTable& lib, const std::string& ogg_path,
                         const std::vector<std::string>& audio_files, const AviAudioStreams& avi_audio) {
    if (!ogg_path.empty() && !open_ogg(lib, ogg_path)) return false;
    // Counted after the first Ogg file and before the audio files: with two Vorbis streams ahead,
    // the AVI's first is 2.
    avi_audio_first_ = streams_.size();
    for (const std::size_t stream : avi_audio.streams) {
        auto source = std::make_unique<AudioFileSource>();
        if (source->open_avi_stream(avi_audio.avi.c_str(), stream) != AudioFileSource::AviOpen::opened) {
            error_ = source->error();
            return false;
        }
        add(std::move(source));
    }
    for (const std::string& path : audio_files) {
        if (formats::ogg::begins_as_ogg(path)) {
            if (!open_ogg(lib, path)) return false;
            continue;
        }
        auto file = std::make_unique<AudioFileSource>();
        if (!file->open(path.c_str())) {
            error_ = file->error();
            return false;
        }
        add(std::move(file));
    }
    return true;
}

void MergedSources::add(std::unique_ptr<PacketSource> source) {
    Input input;
    // The count before this source's streams go in: sources of 2, 1 and 3 streams get 0, 2 and 3.
    input.first = streams_.size();
    streams_.insert(streams_.end(), source->streams().begin(), source->streams().end());
    input.source = std::move(source);
    inputs_.push_back(std::move(input));
}

double MergedSources::time_of(const SourcePacket& packet) const {
    // In seconds, since streams may differ in rate: 44100 samples at 44100 Hz (1.0) play after
    // 36000 at 48000 Hz (0.75). The packet's `stream` must already be the index among all.
    return static_cast<double>(packet.start) / static_cast<double>(streams_[packet.stream].rate);
}

int MergedSources::next(SourcePacket& packet) {
    // One source alone is its own order: its packets pass straight through.
    if (inputs_.size() == 1 && !inputs_.front().has_head) {
        Input& input = inputs_.front();
        if (input.ended) return 0;
        const int result = input.source->next(packet);
        if (result < 0) return error_ = input.source->error(), -1;
        input.ended = result == 0;
        return result;
    }
    Input* earliest = nullptr;
    for (Input& input : inputs_) {
        // Heads not given out stay for the next call, so no source is read further ahead than one
        // packet.
        if (!input.has_head && !input.ended) {
            const int result = input.source->next(input.head);
            if (result < 0) return error_ = input.source->error(), -1;
            input.ended = result == 0;
            input.has_head = result == 1;
            if (input.has_head) input.head.stream += input.first;
        }
        if (input.has_head && (earliest == nullptr || time_of(input.head) < time_of(earliest->head)))
            earliest = &input;
    }
    if (earliest == nullptr) return 0;
    // The caller's last packet goes back to the source to be filled again.
    std::swap(packet, earliest->head);
    earliest->has_head = false;
    return 1;
}

}  // namespace mux::graph
