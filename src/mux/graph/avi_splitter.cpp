/*
 * Builds the playback filters for an AVI file: a splitter node with one output pin per stream, and
 * behind each video or audio pin a chain ending in a renderer. render_avi opens the file and
 * refuses what cannot be played, then adds the splitter and walks its pins in stream order.
 * render_video and render_audio take one pin each and lengthen the chain node by node through
 * append. Its refusals are GraphFailure exceptions thrown before the first node is added, so they
 * leave the graph as it was.
 */
#include "mux/graph/avi_splitter.h"

#include <cctype>
#include <cerrno>

#include "formats/riff/wave_format.h"
#include "mux/filter_names.h"
#include "platform/file_kind.h"
#include "platform/path_separators.h"

namespace mux::graph {
namespace {

using formats::riff::OpenStatus;

// The fourccs of the two decoders, as FFmpeg's RIFF table lists them.
constexpr const char* kMpeg4Part2[] = {"XVID", "DIVX", "DX50", "FMP4", "MP4V", "MP4S", "M4S2", "3IV2",
                                       "XVIX", "DIV1", "BLZ0", "UMP4", "RMP4", "SMP4", "DXGM", "HDX4",
                                       "DM4V", "DIGI", "EM4A", "GEOX", "WV1F", "SEDG", "FVFW"};
constexpr const char* kMsMpeg4v3[] = {"DIV3", "MP43", "MPG3", "DIV4", "DIV5", "DIV6", "DVX3", "AP41", "COL1"};

// Only the code is folded to upper case, so the entries must be in upper case and four characters
// long: "xvid" matches the entry "XVID", but an entry "xvid" would match nothing.
template <std::size_t N>
bool listed(const char* const (&table)[N], const std::string& code) {
    for (const char* entry : table) {
        bool same = true;
        // The casts matter because toupper is undefined for negative values, which a plain char
        // above 0x7F can be.
        for (int k = 0; k < 4; ++k)
            same = same && std::toupper(static_cast<unsigned char>(code[k])) == static_cast<unsigned char>(entry[k]);
        if (same) return true;
    }
    return false;
}

// Widening character by character is right for ASCII only; fourcc_text yields nothing else.
std::u16string wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The input is added first, so it is pins[0] and the output pins[1], the order append relies on. A
// renderer gets no output, and `gives` goes unused for it.
std::shared_ptr<FilterNode> filter(FilterKind kind, const std::u16string& name, Media takes, Media gives) {
    auto node = std::make_shared<FilterNode>(kind, name);
    node->add_pin(PinDirection::input, takes);
    if (kind != FilterKind::renderer) node->add_pin(PinDirection::output, gives);
    return node;
}

// Adds `next` to the graph behind `from`; its output, if it has one.
PinNode* append(FilterSet& graph, PinNode& from, const std::shared_ptr<FilterNode>& next) {
    graph.add(next);
    FilterSet::link(from, *next->pins[0]);
    // Null after a renderer, which ends a chain. The node owns the pin, so the pointer is good
    // only while the node lives.
    return next->pins.size() > 1 ? next->pins[1].get() : nullptr;
}

void render_video(FilterSet& graph, PinNode& output, std::uint32_t fourcc, bool subtitles) {
    PinNode* pin = append(graph, output, filter(FilterKind::decoder, video_decoder_name(fourcc), Media::compressed_video,
                                                Media::picture));
    // The subtitle filter takes and gives pictures, so the renderer links the same way with or
    // without it.
    if (subtitles)
        pin = append(graph, *pin, filter(FilterKind::subtitles, kSubtitleFilter,
                                         Media::picture, Media::picture));
    append(graph, *pin, filter(FilterKind::renderer, kVideoRenderer, Media::picture, Media::picture));
}

// PCM goes from the splitter straight to the sound device; other formats pass a decoder first.
void render_audio(FilterSet& graph, PinNode& output, std::uint16_t format_tag) {
    PinNode* pin = &output;
    if (format_tag != formats::riff::kWaveFormatPcm) {
        const char16_t* decoder = format_tag == formats::riff::kWaveFormatMp3 ? u"MPEG Layer-3 Decoder" : u"ACM Wrapper";
        pin = append(graph, output, filter(FilterKind::decoder, decoder, Media::audio, Media::sound));
    }
    // If `pin` is still the splitter's output, no decoder was added, and the renderer must take
    // the stream's own media type instead of decoded sound.
    append(graph, *pin, filter(FilterKind::renderer, u"Default DirectSound Device",
                               pin == &output ? Media::audio : Media::sound, Media::sound));
}

// Reads errno, so nothing that may change it should come between opening the file and this call.
[[noreturn]] void open_failure(const std::string& path, OpenStatus status) {
    if (status == OpenStatus::not_avi) throw GraphFailure(kUnknownFileType, path + ": is neither an AVI nor an Ogg file");
    if (status == OpenStatus::cannot_open)
        throw GraphFailure(errno == EACCES ? kAccessDenied : kFileNotFound, path + ": cannot be opened");
    throw GraphFailure(kInvalidFileFormat, path + ": is an AVI file without streams");
}

}  // namespace

std::string fourcc_text(std::uint32_t fourcc) {
    std::string text;
    // The lowest byte is the first character: 0x44495658 gives 58 56 49 44, "XVID".
    for (int k = 0; k < 4; ++k) {
        const char c = static_cast<char>(fourcc >> (8 * k) & 0xFF);
        text.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    }
    return text;
}

std::u16string video_decoder_name(std::uint32_t fourcc) {
    if (fourcc == 0) return u"Color Space Converter";
    const std::string code = fourcc_text(fourcc);
    if (listed(kMpeg4Part2, code)) return kDivxDecoder;
    if (listed(kMsMpeg4v3, code)) return kDivxDvdDecompressor;
    return wide(code + " Video Decoder");
}

bool has_subtitle_file(const std::string& avi_path) {
    const std::size_t folder_end = avi_path.find_last_of(platform::kPathSeparators);
    const std::size_t name_at = folder_end == std::string::npos ? 0 : folder_end + 1;
    // A dot that begins the file's name starts no extension.
    const std::size_t dot = avi_path.rfind('.');
    // The dot must lie in the file's name, not in a folder's: "dir.v1/film.avi" gives
    // "dir.v1/film", while "dir.v1/film" has its last dot at 3, before the name at 7, and stays
    // whole.
    const std::string base = dot != std::string::npos && dot > name_at ? avi_path.substr(0, dot) : avi_path;
    for (const char* extension : {".srt", ".sub", ".ssa", ".ass"}) {
        if (platform::path_kind((base + extension).c_str()) == platform::FileKind::regular) return true;
    }
    return false;
}

GraphResult render_avi(FilterSet& graph, const std::string& path) {
    // Cleared so that open_failure does not take an older error for the reason this open failed.
    errno = 0;
    auto avi = std::make_shared<AviVideoInput>(path.c_str());
    if (avi->status() != OpenStatus::opened) open_failure(path, avi->status());
    // A 0-frame encode, or a file cut inside its headers: nothing to mux.
    if (avi->ok() && avi->frame_count() == 0) throw GraphFailure(kInvalidFileFormat, path + ": has no video frames");

    auto splitter = std::make_shared<FilterNode>(FilterKind::splitter, kAviSplitter);
    splitter->avi = avi;
    const auto& streams = avi->headers().streams;
    // Streams of other kinds get a pin too, so that pins[i] belongs to stream i, as the loop below
    // expects.
    for (std::size_t i = 0; i < streams.size(); ++i)
        splitter->add_pin(PinDirection::output,
                          streams[i].is_video() ? Media::compressed_video
                          : streams[i].is_audio() ? Media::audio
                                                  : Media::other,
                          static_cast<int>(i));
    graph.add(splitter);

    // Subtitles go onto the first video only, as DirectVobSub loads once.
    bool subtitles = has_subtitle_file(path);
    bool partial = false;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        PinNode& output = *splitter->pins[i];
        if (streams[i].is_video()) {
            render_video(graph, output, streams[i].compression(), subtitles);
            subtitles = false;
        } else if (streams[i].is_audio()) {
            render_audio(graph, output, streams[i].codec_format_tag());
        } else {
            partial = true;  // text and other streams stay unconnected
        }
    }
    return partial ? kPartialRender : kOk;
}

}  // namespace mux::graph
