#include "mux/input/audio_file_source.h"

#include "formats/riff/wave_format.h"
#include "formats/wave/wave_layout.h"
#include "mux/audio/ac3_input.h"
#include "mux/audio/avi_stream_bytes.h"
#include "mux/audio/mp3_input.h"
#include "mux/audio/pcm_input.h"
#include "mux/audio/wave_layout.h"
#include "mux/ogm/comment_header.h"
#include "mux/ogm/ogm_writer.h"
#include "mux/ogm/wide_product.h"
#include "platform/file_identity.h"
#include "platform/file_kind.h"

namespace mux::graph {
namespace {

using formats::riff::kWaveFormatAc3;
using formats::riff::kWaveFormatMp3;
// How far into an AVI stream its first whole frame is looked for.
constexpr std::uint64_t kMostBytesBeforeAFrame = 65536;

std::unique_ptr<AudioFrameInput> frame_input(std::uint16_t format_tag) {
    if (format_tag == kWaveFormatMp3) return std::make_unique<Mp3Input>();
    return std::make_unique<Ac3Input>();
}

// Where the first whole frame of an AVI's MP3 or AC-3 stream begins: an
// AVI cut out of a longer one may begin its audio inside a frame. A place
// counts when a frame begins there and the two after it follow whole (or
// the stream ends), so that a sync pattern inside a frame's data is
// passed by. The byte count, or -1 within the first kMostBytesBeforeAFrame.
std::int64_t first_frame_at(formats::ByteSource& bytes, std::uint16_t format_tag, const std::string& name) {
    const std::uint8_t sync = format_tag == kWaveFormatMp3 ? 0xFF : 0x0B;
    const std::uint64_t most = std::min(kMostBytesBeforeAFrame, bytes.length());
    Bytes head(static_cast<std::size_t>(most));
    if (!bytes.seek(0) || bytes.read(head.data(), head.size()) != head.size()) return -1;
    for (std::size_t at = 1; at < head.size(); ++at) {
        if (head[at] != sync) continue;
        formats::SkippedBytes from(bytes, at);
        const std::unique_ptr<AudioFrameInput> input = frame_input(format_tag);
        if (!input->open(from, name)) continue;
        Bytes frame;
        int result = 1;
        for (int frames = 0; frames < 3 && result == 1; ++frames) result = input->next(frame);
        if (result >= 0) return static_cast<std::int64_t>(at);
    }
    return -1;
}

}  // namespace

bool AudioFileSource::open(const char* path) {
    auto file = std::make_unique<formats::FileBytes>();
    if (!file->open(path)) {
        // Its frames are found by seeking, which a pipe or a device cannot.
        platform::FileIdentity identity;
        error_ = platform::path_kind(path) != platform::FileKind::regular &&
                         platform::identify_path(path, identity) != platform::PathLookup::absent
                     ? "'" + std::string(path) + "' is no regular file: an audio file is read by seeking in it"
                     : "'" + std::string(path) + "' cannot be read";
        return false;
    }
    std::uint8_t head[12];
    const std::size_t got = file->read(head, sizeof head);
    bytes_ = std::move(file);
    std::unique_ptr<AudioFrameInput> input;
    if (formats::wave::is_wave_start(head, got)) {
        // A WAVE file is PCM or refused: its own message says what it holds.
        input = std::make_unique<PcmInput>();
        if (!input->open(*bytes_, path)) {
            error_ = input->error();
            return false;
        }
    } else {
        std::unique_ptr<AudioFrameInput> ac3 = std::make_unique<Ac3Input>();
        std::unique_ptr<AudioFrameInput> mp3 = std::make_unique<Mp3Input>();
        if (ac3->open(*bytes_, path)) {
            input = std::move(ac3);
        } else if (mp3->open(*bytes_, path)) {
            input = std::move(mp3);
        } else {
            const bool unreadable = ac3->error().find("cannot be read") != std::string::npos;
            error_ = unreadable ? ac3->error() : "'" + std::string(path) + "' is no Ogg Vorbis, AC-3, MP3 or WAVE file";
            return false;
        }
    }
    return start(std::move(input));
}

AudioFileSource::AviOpen AudioFileSource::open_avi_stream(const char* path, std::size_t avi_stream) {
    auto avi = std::make_unique<AviStreamBytes>();
    const std::string name = std::string(path) + ", stream " + std::to_string(avi_stream);
    if (!avi->open(path, avi_stream)) {
        error_ = "'" + name + "' cannot be read";
        return AviOpen::failed;
    }
    const formats::riff::StreamInfo& info = avi->stream();
    const formats::riff::WAVEFORMATEX wave = info.wave_format();
    // ffmpeg writes AC-3 and PCM of more than two channels as
    // WAVE_FORMAT_EXTENSIBLE: the codec is the one its SubFormat names.
    const std::uint16_t tag = info.codec_format_tag();
    std::unique_ptr<AudioFrameInput> input;
    bool opened = false;
    std::uint64_t skipped = 0;  // bytes before the first whole frame
    if (tag == kWaveFormatMp3 || tag == kWaveFormatAc3) {
        input = frame_input(tag);
        opened = input->open(*avi, name);
        const std::int64_t first = opened ? 0 : first_frame_at(*avi, tag, name);
        if (first > 0) {
            skipped = static_cast<std::uint64_t>(first);
            from_first_frame_ = std::make_unique<formats::SkippedBytes>(*avi, skipped);
            input = frame_input(tag);
            opened = input->open(*from_first_frame_, name);
        }
    } else {
        AudioFormat format;
        std::string why;
        if (!pcm_format(tag, wave.nChannels, wave.nSamplesPerSec, wave.nBlockAlign, wave.wBitsPerSample,
                        format, why)) {
            error_ = "the AVI's stream " + std::to_string(avi_stream) + " is left out: " + why +
                     (tag != formats::riff::kWaveFormatPcm ? ", MP3 or AC-3" : "");
            return AviOpen::left_out;
        }
        auto pcm = std::make_unique<PcmInput>();
        opened = pcm->open_samples(*avi, format, name);
        input = std::move(pcm);
    }
    if (!opened) {
        error_ = input->error();
        return AviOpen::failed;
    }
    // dwStart counts the stream's units (dwScale/dwRate seconds each)
    // before its first chunk plays; beyond a day it is no delay anyone set.
    const formats::riff::StreamHeader& header = info.header;
    const std::uint64_t rate = input->format().rate;
    if (header.dwStart > 0 && header.dwRate > 0) {
        const WideProduct samples = WideProduct(static_cast<std::uint64_t>(header.dwStart) * header.dwScale) * rate /
                                    header.dwRate;
        if (samples.fits_64() && samples.low() <= rate * 86400) start_samples_ = static_cast<std::int64_t>(samples.low());
    }
    // The part of a frame before the first whole one plays first, at the
    // stream's rate.
    const std::uint32_t bytes_per_second = input->format().bytes_per_second;
    if (skipped > 0 && bytes_per_second > 0)
        start_samples_ += static_cast<std::int64_t>(skipped * rate / bytes_per_second);
    bytes_ = std::move(avi);
    if (!start(std::move(input))) return AviOpen::failed;
    if (has_head_) return AviOpen::opened;
    error_ = "the AVI's stream " + std::to_string(avi_stream) + " is left out: it holds no audio";
    return AviOpen::left_out;
}

bool AudioFileSource::start(std::unique_ptr<AudioFrameInput> input) {
    input_ = std::move(input);
    const AudioFormat& format = input_->format();
    VorbisStream stream;
    stream.headers[0] = audio_stream_header(format);
    stream.headers[1] = comment_header(kWriterVendor, {});
    stream.frame_samples = format.frame_samples;
    stream.block_align = format.block_align;
    stream.rate = static_cast<long>(format.rate);
    stream.channels = format.channels;
    streams_ = {std::move(stream)};
    if (!read_ahead()) return false;
    if (!has_ahead_) return true;
    head_.data.swap(ahead_);
    head_.start = 0;
    head_.end = samples_of(head_.data);
    has_head_ = true;
    if (!read_ahead()) return false;
    head_.last = !has_ahead_;
    return true;
}

std::int64_t AudioFileSource::samples_of(const Bytes& frame) const {
    const VorbisStream& stream = streams_[0];
    return stream.block_align > 0 ? static_cast<std::int64_t>(frame.size() / stream.block_align) : stream.frame_samples;
}

bool AudioFileSource::read_ahead() {
    const int result = input_->next(ahead_);
    has_ahead_ = result == 1;
    return result >= 0;
}

int AudioFileSource::next(SourcePacket& packet) {
    if (!has_head_) return 0;
    packet.stream = 0;
    packet.data.swap(head_.data);
    packet.start = head_.start;
    packet.end = head_.end;
    packet.last = head_.last;
    has_head_ = has_ahead_;
    if (!has_head_) return 1;
    head_.data.swap(ahead_);
    head_.start = packet.end;
    head_.end = packet.end + samples_of(head_.data);
    if (!read_ahead()) return -1;
    head_.last = !has_ahead_;
    return 1;
}

}  // namespace mux::graph
