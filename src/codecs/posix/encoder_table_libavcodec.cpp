// The video encoders of the installed libavcodec, and whether each can run
// on this machine. Every encoder here came from a loaded library, so the
// functions used on it are there too.
#include <string>
#include <unordered_set>

#include "codecs/compressor_manager.h"
#include "codecs/posix/encoder_catalog.h"
#include "codecs/posix/encoder_table.h"
#include "codecs/posix/libavcodec_functions.h"
#include "platform/quiet_library_log.h"

namespace codecs {
namespace {

// Handler codes that are not fourccs number the encoders in three
// hexadecimal digits, which bounds the table.
constexpr std::size_t kMaxEncoders = 0x1000;

EncoderCatalog gather_encoders() {
    std::vector<EncoderFacts> facts;
    const LibavcodecFunctions* av = libavcodec_functions();
    if (av == nullptr) return {};
    void* iterator = nullptr;
    while (const AVCodec* codec = av->av_codec_iterate(&iterator)) {
        if (codec->type != AVMEDIA_TYPE_VIDEO || !av->av_codec_is_encoder(codec)) continue;
        if (facts.size() == kMaxEncoders) break;
        // Builds configured to drop long names (CONFIG_SMALL) leave them null.
        facts.push_back({codec->name, codec->long_name != nullptr ? codec->long_name : codec->name, codec->id, codec});
    }
    return make_encoder_catalog(facts);
}

const EncoderCatalog& catalog() {
    static const EncoderCatalog installed = gather_encoders();
    return installed;
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool is_hardware(const AVCodec* codec) {
    // OpenMAX IL wrappers drive a hardware codec but carry no hardware flag.
    return (codec->capabilities & (AV_CODEC_CAP_HARDWARE | AV_CODEC_CAP_HYBRID)) != 0 ||
           ends_with(codec->name, "_omx");
}

// The device types that an encoder's hardware configurations name.
template <typename Visit>
void for_each_device_type(const AVCodec* codec, Visit visit) {
    for (int i = 0;; ++i) {
        const AVCodecHWConfig* config = libavcodec_functions()->avcodec_get_hw_config(codec, i);
        if (config == nullptr) return;
        if (config->device_type != AV_HWDEVICE_TYPE_NONE) visit(config->device_type);
    }
}

// Which of the device types that some hardware encoder takes can be created
// here. Absent drivers fail fast (no libcuda, no render node), so each type
// is tried once per process. Their complaints would reach stderr through
// av_log, and this library prints nothing, so the log is silenced meanwhile.
class DeviceTypes {
public:
    explicit DeviceTypes(const std::vector<InstalledEncoder>& encoders) {
        std::unordered_set<int> wanted;
        for (const auto& encoder : encoders) {
            const auto* codec = static_cast<const AVCodec*>(encoder.codec);
            if (is_hardware(codec)) for_each_device_type(codec, [&](AVHWDeviceType type) { wanted.insert(type); });
        }
        const LibavcodecFunctions& av = *libavcodec_functions();
        // Silenced together with a film read on another thread.
        const platform::QuietLibraryLog quiet(av.av_log_get_level, av.av_log_set_level, AV_LOG_QUIET);
        for (int type : wanted) {
            AVBufferRef* device = nullptr;
            if (av.av_hwdevice_ctx_create(&device, static_cast<AVHWDeviceType>(type), nullptr, nullptr, 0) == 0)
                available_.insert(type);
            av.av_buffer_unref(&device);
        }
    }

    bool available(AVHWDeviceType type) const { return available_.count(type) != 0; }

private:
    std::unordered_set<int> available_;
};

}  // namespace

const std::vector<InstalledEncoder>& installed_video_encoders() { return catalog().encoders; }

const std::vector<const InstalledEncoder*>& avi_compressors() {
    static const std::vector<const InstalledEncoder*> compressors = [] {
        std::vector<const InstalledEncoder*> offered;
        for (std::size_t k : catalog().compressors) offered.push_back(&catalog().encoders[k]);
        return offered;
    }();
    return compressors;
}

bool encoder_runs_here(const InstalledEncoder& encoder) {
    const auto* codec = static_cast<const AVCodec*>(encoder.codec);
    if (!is_hardware(codec)) return true;
    // Opening a real encoder instance is no test: some take long to open
    // (SVT-AV1) and block when closed unused. A hardware encoder runs where
    // a device of a type it takes can be created; one that names no device
    // type (V4L2 mem2mem, OpenMAX IL) cannot be shown to run and is left out.
    static const DeviceTypes devices(installed_video_encoders());
    bool runs = false;
    for_each_device_type(codec, [&](AVHWDeviceType type) { runs = runs || devices.available(type); });
    return runs;
}

}  // namespace codecs
