// The film's pictures through libavformat and libavcodec, loaded at run time
// as the compressor lists load libavcodec: a host that never asks for credits
// from a film never loads them. The decoder runs on one thread at full size:
// decoding at reduced size (lowres) or without the loop filter changes the
// pictures that later ones are predicted from, and over a long group of
// pictures the drift smears rolling text into a haze. The luma is then
// averaged down to a few hundred pixels across.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <string>

#include "credits/picture/posix/libav_film_frames.h"
#include "platform/quiet_library_log.h"

namespace credits {
namespace {

struct LibavFunctions {
    decltype(&::avformat_open_input) avformat_open_input = nullptr;
    decltype(&::avformat_find_stream_info) avformat_find_stream_info = nullptr;
    decltype(&::av_find_best_stream) av_find_best_stream = nullptr;
    decltype(&::av_seek_frame) av_seek_frame = nullptr;
    decltype(&::av_read_frame) av_read_frame = nullptr;
    decltype(&::avformat_close_input) avformat_close_input = nullptr;
    decltype(&::avcodec_alloc_context3) avcodec_alloc_context3 = nullptr;
    decltype(&::avcodec_parameters_to_context) avcodec_parameters_to_context = nullptr;
    decltype(&::avcodec_open2) avcodec_open2 = nullptr;
    decltype(&::avcodec_send_packet) avcodec_send_packet = nullptr;
    decltype(&::avcodec_receive_frame) avcodec_receive_frame = nullptr;
    decltype(&::avcodec_flush_buffers) avcodec_flush_buffers = nullptr;
    decltype(&::avcodec_free_context) avcodec_free_context = nullptr;
    decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
    decltype(&::av_packet_free) av_packet_free = nullptr;
    decltype(&::av_packet_unref) av_packet_unref = nullptr;
    decltype(&::av_frame_alloc) av_frame_alloc = nullptr;
    decltype(&::av_frame_free) av_frame_free = nullptr;
    decltype(&::av_log_get_level) av_log_get_level = nullptr;
    decltype(&::av_log_set_level) av_log_set_level = nullptr;
    decltype(&::av_pix_fmt_desc_get) av_pix_fmt_desc_get = nullptr;
    decltype(&::av_dict_set) av_dict_set = nullptr;
    decltype(&::av_dict_free) av_dict_free = nullptr;
};

// The functions and the three modules they come from, given back to the
// loader when the last film read through them goes. The modules are those
// of the major versions the headers describe: the structures read here are
// fixed within one major version only, so no other version is loaded.
class LibavBinding {
public:
    explicit LibavBinding(platform::ModuleLoader& loader) : loader_(loader) {
        avutil_ = loader.load(platform::ffmpeg_module_name("avutil", LIBAVUTIL_VERSION_MAJOR).c_str());
        avcodec_ = loader.load(platform::ffmpeg_module_name("avcodec", LIBAVCODEC_VERSION_MAJOR).c_str());
        avformat_ = loader.load(platform::ffmpeg_module_name("avformat", LIBAVFORMAT_VERSION_MAJOR).c_str());
        LibavFunctions& f = functions;
        bound_ = platform::bind_entry(loader, avformat_, "avformat_open_input", f.avformat_open_input) &&
            platform::bind_entry(loader, avformat_, "avformat_find_stream_info", f.avformat_find_stream_info) &&
            platform::bind_entry(loader, avformat_, "av_find_best_stream", f.av_find_best_stream) &&
            platform::bind_entry(loader, avformat_, "av_seek_frame", f.av_seek_frame) &&
            platform::bind_entry(loader, avformat_, "av_read_frame", f.av_read_frame) &&
            platform::bind_entry(loader, avformat_, "avformat_close_input", f.avformat_close_input) &&
            platform::bind_entry(loader, avcodec_, "avcodec_alloc_context3", f.avcodec_alloc_context3) &&
            platform::bind_entry(loader, avcodec_, "avcodec_parameters_to_context", f.avcodec_parameters_to_context) &&
            platform::bind_entry(loader, avcodec_, "avcodec_open2", f.avcodec_open2) &&
            platform::bind_entry(loader, avcodec_, "avcodec_send_packet", f.avcodec_send_packet) &&
            platform::bind_entry(loader, avcodec_, "avcodec_receive_frame", f.avcodec_receive_frame) &&
            platform::bind_entry(loader, avcodec_, "avcodec_flush_buffers", f.avcodec_flush_buffers) &&
            platform::bind_entry(loader, avcodec_, "avcodec_free_context", f.avcodec_free_context) &&
            platform::bind_entry(loader, avcodec_, "av_packet_alloc", f.av_packet_alloc) &&
            platform::bind_entry(loader, avcodec_, "av_packet_free", f.av_packet_free) &&
            platform::bind_entry(loader, avcodec_, "av_packet_unref", f.av_packet_unref) &&
            platform::bind_entry(loader, avutil_, "av_frame_alloc", f.av_frame_alloc) &&
            platform::bind_entry(loader, avutil_, "av_frame_free", f.av_frame_free) &&
            platform::bind_entry(loader, avutil_, "av_log_get_level", f.av_log_get_level) &&
            platform::bind_entry(loader, avutil_, "av_log_set_level", f.av_log_set_level) &&
            platform::bind_entry(loader, avutil_, "av_pix_fmt_desc_get", f.av_pix_fmt_desc_get) &&
            platform::bind_entry(loader, avutil_, "av_dict_set", f.av_dict_set) &&
            platform::bind_entry(loader, avutil_, "av_dict_free", f.av_dict_free);
    }
    ~LibavBinding() {
        loader_.release(avformat_);
        loader_.release(avcodec_);
        loader_.release(avutil_);
    }
    LibavBinding(const LibavBinding&) = delete;
    LibavBinding& operator=(const LibavBinding&) = delete;

    bool bound() const { return bound_; }
    LibavFunctions functions;

private:
    platform::ModuleLoader& loader_;
    void* avutil_ = nullptr;
    void* avcodec_ = nullptr;
    void* avformat_ = nullptr;
    bool bound_ = false;
};

// libav's messages would go to stderr, which the library never writes on:
// they are silenced for the length of each call into it, together with any
// other thread's calls.
class QuietLog {
public:
    explicit QuietLog(const LibavFunctions& f) : quiet_(f.av_log_get_level, f.av_log_set_level, AV_LOG_QUIET) {}

private:
    platform::QuietLibraryLog quiet_;
};

// The analysis needs letters a few pixels wide, not more.
constexpr int kWidestPicture = 400;

class LibavFilmFrames final : public FilmFrames {
public:
    LibavFilmFrames(std::shared_ptr<const LibavBinding> binding, AVFormatContext* format, AVCodecContext* codec,
                    int stream)
        : binding_(std::move(binding)), f_(binding_->functions), format_(format), codec_(codec), stream_(stream) {
        AVStream* s = format_->streams[stream_];
        time_base_ = av_q2d(s->time_base);
        start_ = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
        AVRational rate = s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0 ? s->avg_frame_rate : s->r_frame_rate;
        facts_.fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
        if (s->duration != AV_NOPTS_VALUE && s->duration > 0) facts_.duration_seconds = static_cast<double>(s->duration) * time_base_;
        else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
            facts_.duration_seconds = static_cast<double>(format_->duration) / AV_TIME_BASE;
        facts_.frame_count = static_cast<std::int64_t>(std::llround(facts_.duration_seconds * facts_.fps));
        facts_.width = s->codecpar->width;
        facts_.height = s->codecpar->height;
        facts_.codec = codec_->codec ? codec_->codec->name : "";
        packet_ = f_.av_packet_alloc();
        frame_ = f_.av_frame_alloc();
    }
    ~LibavFilmFrames() override {
        f_.av_frame_free(&frame_);
        f_.av_packet_free(&packet_);
        f_.avcodec_free_context(&codec_);
        f_.avformat_close_input(&format_);
    }
    LibavFilmFrames(const LibavFilmFrames&) = delete;
    LibavFilmFrames& operator=(const LibavFilmFrames&) = delete;

    bool usable() const { return packet_ && frame_; }
    FilmFacts facts() const override { return facts_; }
    std::int64_t pictures_decoded() const override { return decoded_; }

    bool read(double from_seconds, double to_seconds,
              const std::function<bool(std::int64_t, const Picture&)>& sink) override {
        const QuietLog quiet(f_);
        // Containers without an index (MPEG program streams, raw streams)
        // seek by a guess of the byte position and may land past the time
        // asked for: the seek goes further back until it lands before it.
        for (double back = 0;; back = back == 0 ? 1 : back * 2) {
            const double seek = std::max(0.0, from_seconds - back);
            const std::int64_t target = start_ + static_cast<std::int64_t>(std::floor(seek / time_base_));
            if (f_.av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD) < 0 &&
                f_.av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE) < 0)
                return false;
            f_.avcodec_flush_buffers(codec_);
            next_guess_ = -1;
            span_ = {from_seconds, to_seconds};
            first_ = true;
            overshot_ = false;
            may_overshoot_ = seek > 0 && back < 64;
            const bool read = decode(sink);
            if (!overshot_) return read;
        }
    }

private:
    bool decode(const std::function<bool(std::int64_t, const Picture&)>& sink) {
        for (;;) {
            const int got = f_.av_read_frame(format_, packet_);
            if (got < 0) break;
            if (packet_->stream_index != stream_) {
                f_.av_packet_unref(packet_);
                continue;
            }
            const int sent = f_.avcodec_send_packet(codec_, packet_);
            f_.av_packet_unref(packet_);
            // A damaged packet is passed over, as players do.
            if (sent < 0 && sent != AVERROR(EAGAIN)) continue;
            if (!drain(sink)) return true;
        }
        // The decoder's held pictures, then a decoder ready for the next seek.
        f_.avcodec_send_packet(codec_, nullptr);
        drain(sink);
        f_.avcodec_flush_buffers(codec_);
        return true;
    }

    // Hands on the decoded pictures; false once the span is done, or when
    // the first picture after a seek lies past the span's start.
    bool drain(const std::function<bool(std::int64_t, const Picture&)>& sink) {
        for (;;) {
            const int got = f_.avcodec_receive_frame(codec_, frame_);
            if (got < 0) return true;
            ++decoded_;
            std::int64_t frame;
            const std::int64_t stamp = frame_->best_effort_timestamp;
            if (stamp != AV_NOPTS_VALUE)
                frame = std::llround(static_cast<double>(stamp - start_) * time_base_ * facts_.fps);
            else
                frame = next_guess_ >= 0 ? next_guess_ : 0;
            next_guess_ = frame + 1;
            const double at = static_cast<double>(frame) / facts_.fps;
            if (first_) {
                first_ = false;
                if (may_overshoot_ && at > span_.from + 0.5 / facts_.fps) {
                    overshot_ = true;
                    return false;
                }
            }
            if (at < span_.from - 1e-6) continue;
            if (at >= span_.to - 1e-6) return false;
            if (!take_luma()) continue;
            if (!sink(frame, picture_)) return false;
        }
    }

    // The luma plane, averaged over square cells down to at most
    // kWidestPicture across; false for a format without an 8- to 16-bit luma
    // plane of its own.
    bool take_luma() {
        const AVPixFmtDescriptor* desc = f_.av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame_->format));
        if (!desc || (desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BE |
                                     AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) ||
            desc->comp[0].plane != 0 || desc->comp[0].offset != 0 || desc->comp[0].depth < 8 || desc->comp[0].depth > 16)
            return false;
        const int step = desc->comp[0].step;
        const int shift = desc->comp[0].depth - 8;
        if (!((step == 1 && shift == 0) || (step == 2 && shift > 0))) return false;
        const int width = frame_->width, height = frame_->height;
        if (width <= 0 || height <= 0) return false;
        const int cell = (width + kWidestPicture - 1) / kWidestPicture;
        picture_.width = width / cell;
        picture_.height = height / cell;
        picture_.luma.assign(static_cast<std::size_t>(picture_.width) * picture_.height, 0);
        const std::uint8_t* plane = frame_->data[0];
        const int stride = frame_->linesize[0];
        for (int y = 0; y < picture_.height; ++y) {
            for (int x = 0; x < picture_.width; ++x) {
                unsigned sum = 0;
                for (int dy = 0; dy < cell; ++dy) {
                    const std::uint8_t* row = plane + static_cast<std::ptrdiff_t>(y * cell + dy) * stride;
                    for (int dx = 0; dx < cell; ++dx) {
                        const int column = x * cell + dx;
                        sum += step == 1 ? row[column]
                                         : static_cast<unsigned>(row[2 * column] | (row[2 * column + 1] << 8)) >> shift;
                    }
                }
                picture_.luma[static_cast<std::size_t>(y) * picture_.width + x] =
                    static_cast<std::uint8_t>(std::min(255u, sum / static_cast<unsigned>(cell * cell)));
            }
        }
        return true;
    }

    struct Span {
        double from = 0;
        double to = 0;
    };

    std::shared_ptr<const LibavBinding> binding_;  // outlives every call below
    const LibavFunctions& f_;
    AVFormatContext* format_;
    AVCodecContext* codec_;
    int stream_;
    double time_base_ = 0;
    std::int64_t start_ = 0;
    FilmFacts facts_;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    Picture picture_;
    Span span_;
    std::int64_t next_guess_ = -1;
    std::int64_t decoded_ = 0;
    bool first_ = false;          // no picture decoded since the seek
    bool may_overshoot_ = false;  // a seek further back is still possible
    bool overshot_ = false;
};


OpenedFilm open_with(std::shared_ptr<const LibavBinding> binding, const char* file_name) {
    OpenedFilm opened;
    if (!binding->bound()) {
        opened.outcome = FilmOpening::libraries_missing;
        opened.detail = "libavformat " + std::to_string(LIBAVFORMAT_VERSION_MAJOR) + ", libavcodec " +
                        std::to_string(LIBAVCODEC_VERSION_MAJOR) + " and libavutil " +
                        std::to_string(LIBAVUTIL_VERSION_MAJOR) + " cannot all be loaded";
        return opened;
    }
    const LibavFunctions* f = &binding->functions;
    const QuietLog quiet(*f);
    // Through the file protocol alone: a name is never taken for an address
    // ("http:…"), and a playlist inside the file reaches no network.
    const std::string url = std::string("file:") + file_name;
    AVDictionary* options = nullptr;
    f->av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* format = nullptr;
    const int open = f->avformat_open_input(&format, url.c_str(), nullptr, &options);
    f->av_dict_free(&options);
    if (open < 0) {
        opened.detail = "not a film libavformat can open";
        return opened;
    }
    if (f->avformat_find_stream_info(format, nullptr) < 0) {
        f->avformat_close_input(&format);
        opened.detail = "its streams cannot be read";
        return opened;
    }
    const AVCodec* decoder = nullptr;
    const int stream = f->av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    AVCodecContext* codec = stream >= 0 && decoder ? f->avcodec_alloc_context3(decoder) : nullptr;
    bool ready = codec && f->avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0;
    if (ready) {
        codec->thread_count = 1;
        ready = f->avcodec_open2(codec, decoder, nullptr) >= 0;
    }
    if (!ready) {
        if (codec) f->avcodec_free_context(&codec);
        f->avformat_close_input(&format);
        opened.outcome = FilmOpening::no_video;
        opened.detail = stream < 0 ? "no video stream" : "no decoder for its video stream";
        return opened;
    }
    auto frames = std::make_unique<LibavFilmFrames>(std::move(binding), format, codec, stream);
    if (!frames->usable()) {
        opened.detail = "out of memory";
        return opened;
    }
    opened.outcome = FilmOpening::opened;
    opened.frames = std::move(frames);
    return opened;
}

}  // namespace

OpenedFilm open_film(platform::ModuleLoader& loader, const char* file_name) {
    return open_with(std::make_shared<const LibavBinding>(loader), file_name);
}

OpenedFilm open_film(const char* file_name) {
    // Bound once and kept loaded for the process's life, as the compressor
    // lists keep libavcodec: never released, not even at exit, when the
    // libraries' own allocations must stay reachable and a film read on
    // another thread may still call into them.
    static const auto* const binding =
        new std::shared_ptr<const LibavBinding>(std::make_shared<const LibavBinding>(platform::default_module_loader()));
    return open_with(*binding, file_name);
}

}  // namespace credits
