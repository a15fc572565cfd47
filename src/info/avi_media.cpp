#include "info/avi_media.h"

#include <cstdlib>

#include "avi/video_check.h"
#include "formats/riff/avi_headers.h"
#include "formats/riff/riff_file.h"
#include "formats/riff/stream_index.h"
#include "mux/graph/avi_splitter.h"
#include "platform/byte_order.h"

namespace info {
namespace {

namespace riff = formats::riff;

std::string kind_of(const riff::StreamInfo& stream) {
    if (stream.is_video()) return "video";
    if (stream.is_audio()) return "audio";
    if (stream.header.fccType == platform::fourcc("txts")) return "text";
    return "data";
}

StreamFacts stream_facts(riff::RiffFile& file, const riff::AviHeaders& headers, std::size_t index) {
    const riff::StreamInfo& stream = headers.streams[index];
    const riff::StreamHeader& header = stream.header;
    StreamFacts facts;
    facts.kind = kind_of(stream);
    std::int64_t chunks = 0, filled = 0, bytes = 0;
    riff::read_stream_index(file, headers, index, [&](const riff::IndexEntry& entry) {
        ++chunks;
        filled += entry.size > 0;
        bytes += entry.size;
        return true;
    });
    // Empty chunks (the dropped frames ffmpeg writes) carry nothing: frames, not packets.
    facts.packet_count = filled;
    facts.size_bytes = bytes;
    if (!stream.name.empty()) facts.title = stream.name;
    // A chunk is one sample of scale/rate seconds, or, in a stream of fixed
    // sample size (PCM, CBR MP3 as mencoder writes it), holds several.
    const bool rated = header.dwRate != 0 && header.dwScale != 0;
    const double unit = rated ? static_cast<double>(header.dwScale) / header.dwRate : 0;
    if (stream.is_video()) {
        const riff::BITMAPINFOHEADER bitmap = stream.bitmap_info();
        const std::uint32_t fourcc = bitmap.biCompression;
        facts.codec = fourcc == 0 ? "rgb" : mux::graph::fourcc_text(fourcc);
        facts.frame_count = chunks;
        facts.width = bitmap.biWidth;
        facts.height = std::llabs(static_cast<long long>(bitmap.biHeight));
        if (rated) {
            facts.frame_rate = 1 / unit;
            facts.seconds = static_cast<double>(chunks) * unit;
        }
        return facts;
    }
    if (stream.is_audio()) {
        const riff::WAVEFORMATEX wave = stream.wave_format();
        facts.codec = wave_format_codec(stream.codec_format_tag(), wave.wBitsPerSample);
        facts.channels = wave.nChannels;
        facts.samplerate_hz = wave.nSamplesPerSec;
    } else {
        facts.codec = mux::graph::fourcc_text(header.fccHandler);
    }
    if (rated) {
        const double samples = header.dwSampleSize > 0 ? static_cast<double>(bytes) / header.dwSampleSize
                                                       : static_cast<double>(chunks);
        facts.seconds = samples * unit;
    }
    return facts;
}

std::int64_t indexed_chunks(riff::RiffFile& file, const riff::AviHeaders& headers, std::size_t stream) {
    std::int64_t chunks = 0;
    riff::read_stream_index(file, headers, stream, [&](const riff::IndexEntry&) { return ++chunks, true; });
    return chunks;
}

// Said of a whole file only: one cut short is told so on its own. The
// index's readers stop at the first entry that points past the file's end.
// `path` empty where the record names the file already (info's).
std::string short_index_text(const std::string& path, int video, const avi::VideoCheck& check, std::int64_t indexed) {
    if (video < 0 || check.status != avi::VideoStatus::video || check.frames_present < check.facts.frame_count ||
        indexed >= check.facts.frame_count)
        return "";
    return "the header of stream " + std::to_string(video) + " counts " + std::to_string(check.facts.frame_count) +
           " frames, the index" + (path.empty() ? "" : " of '" + path + "'") + " gives only " + std::to_string(indexed) +
           ": the frames past them are not read (is the index damaged?)";
}

}  // namespace

std::string short_index_warning(const std::string& path) {
    riff::RiffFile file(path.c_str());
    riff::AviHeaders headers;
    if (!file.is_open() || !riff::read_avi_headers(file, headers)) return "";
    const int video = headers.first_video_stream();
    if (video < 0) return "";
    const std::int64_t indexed = indexed_chunks(file, headers, static_cast<std::size_t>(video));
    return short_index_text(path, video, avi::check_video(avi::default_file_service(), path.c_str()), indexed);
}

bool read_avi_media(const std::string& path, MediaFacts& facts) {
    riff::RiffFile file(path.c_str());
    riff::AviHeaders headers;
    if (!file.is_open() || !riff::read_avi_headers(file, headers)) return false;
    facts.format = "avi";
    facts.size_bytes = file.length();
    for (std::size_t i = 0; i < headers.streams.size(); ++i) facts.streams.push_back(stream_facts(file, headers, i));
    // Incomplete as avi-info finds it: a header's length alone proves
    // nothing (ffmpeg writing to a pipe cannot go back to set it), a file
    // that ends before its chunks do does.
    const int video = headers.first_video_stream();
    const avi::VideoCheck check = avi::check_video(avi::default_file_service(), path.c_str());
    if (video >= 0 && check.status == avi::VideoStatus::video && check.frames_present < check.facts.frame_count)
        facts.warnings.push_back("the header of stream " + std::to_string(video) + " counts " +
                                 std::to_string(check.facts.frame_count) + " frames, only " +
                                 std::to_string(check.frames_present) + " are there: the file is incomplete");
    else if (video >= 0)
        if (std::string warning = short_index_text("", video, check, facts.streams[static_cast<std::size_t>(video)].frame_count.value_or(0));
            !warning.empty())
            facts.warnings.push_back(std::move(warning));
    return true;
}

}  // namespace info
