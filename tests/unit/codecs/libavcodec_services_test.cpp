// The portable services against libavcodec itself: the encoders it lists,
// and the devices it can create here.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "codecs/posix/encoder_table.h"
#include "convkit/convkit.h"
#include "names_array.h"
#include "platform/module_loader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
#include <libavutil/log.h>
}

namespace {

using codecs_testing::NamesArray;

struct Encoder {
    const AVCodec* codec;
    std::string long_name;
};

std::vector<Encoder> libavcodec_video_encoders() {
    std::vector<Encoder> encoders;
    void* iterator = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&iterator))
        if (codec->type == AVMEDIA_TYPE_VIDEO && av_codec_is_encoder(codec))
            encoders.push_back({codec, codec->long_name != nullptr ? codec->long_name : codec->name});
    return encoders;
}

std::vector<std::string> call(int (*list)(char**), std::size_t room) {
    NamesArray names(room + 4);
    const int count = list(names.data());
    EXPECT_EQ(names.written_past(count), 0u);
    return names.texts(count);
}

bool device_creatable(AVHWDeviceType type) {
    const int level = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);
    AVBufferRef* device = nullptr;
    const bool created = av_hwdevice_ctx_create(&device, type, nullptr, nullptr, 0) == 0;
    av_buffer_unref(&device);
    av_log_set_level(level);
    return created;
}

TEST(LibavcodecServices, ModulesOfTheHeadersMajorVersionsLoadTheBuildsLibraries) {
    platform::ModuleLoader& loader = platform::default_module_loader();
    struct Case {
        std::string module;
        const char* version_function;
        unsigned major;
    };
    const Case cases[] = {
        {"avcodec-" + std::to_string(LIBAVCODEC_VERSION_MAJOR) + ".dll", "avcodec_version", LIBAVCODEC_VERSION_MAJOR},
        {"avutil-" + std::to_string(LIBAVUTIL_VERSION_MAJOR) + ".dll", "avutil_version", LIBAVUTIL_VERSION_MAJOR},
    };
    for (const Case& c : cases) {
        void* module = loader.load(c.module.c_str());
        ASSERT_NE(module, nullptr) << c.module;
        auto version = reinterpret_cast<unsigned (*)()>(loader.symbol(module, c.version_function));
        ASSERT_NE(version, nullptr) << c.module;
        EXPECT_EQ(version() >> 16, c.major) << c.module;
        loader.release(module);
    }
    const std::string other_major = "avcodec-" + std::to_string(LIBAVCODEC_VERSION_MAJOR + 1) + ".dll";
    for (const std::string& name : {other_major, std::string("libavcodec.so"), std::string("avcodec.dll")})
        EXPECT_EQ(loader.load(name.c_str()), nullptr) << name;
}

TEST(LibavcodecServices, CategoryListsEveryVideoEncoderInLibavcodecsOrder) {
    const auto encoders = libavcodec_video_encoders();
    std::vector<std::string> expected;
    for (const auto& e : encoders) expected.push_back(e.long_name);
    EXPECT_EQ(call(GetCodecInfo, encoders.size()), expected);
}

TEST(LibavcodecServices, CompressorsAreTheEncodersThatRunHere) {
    const auto encoders = libavcodec_video_encoders();
    const std::vector<std::string> listed = call(GetCodecs, encoders.size());
    // In libavcodec's order: walk the encoders and match the listed names.
    std::size_t at = 0;
    for (const auto& e : encoders)
        if (at < listed.size() && listed[at] == e.long_name) ++at;
    EXPECT_EQ(at, listed.size()) << "not a sub-list of libavcodec's encoders in order";

    auto present = [&](const std::string& name) { return std::count(listed.begin(), listed.end(), name) != 0; };
    // Software encoders always run.
    for (const auto& e : encoders) {
        if (e.codec->capabilities & (AV_CODEC_CAP_HARDWARE | AV_CODEC_CAP_HYBRID)) continue;
        if (std::string(e.codec->name).find("_omx") != std::string::npos) continue;
        EXPECT_TRUE(present(e.long_name)) << e.codec->name;
    }
    // A hardware encoder whose device cannot be created here is left out;
    // one whose device can be is listed.
    for (const auto& e : encoders) {
        if (!(e.codec->capabilities & (AV_CODEC_CAP_HARDWARE | AV_CODEC_CAP_HYBRID))) continue;
        bool creatable = false;
        for (int i = 0; const AVCodecHWConfig* config = avcodec_get_hw_config(e.codec, i); ++i)
            if (config->device_type != AV_HWDEVICE_TYPE_NONE) creatable = creatable || device_creatable(config->device_type);
        EXPECT_EQ(present(e.long_name), creatable) << e.codec->name;
    }
}

TEST(LibavcodecServices, HandlerCodesAreUniqueAndRiffWhereTheEncoderHasOne) {
    const auto& table = codecs::installed_video_encoders();
    std::set<std::uint32_t> handlers;
    for (const auto& encoder : table) EXPECT_TRUE(handlers.insert(encoder.handler).second) << encoder.name;

    auto handler_of = [&](const std::string& name) -> std::string {
        for (const auto& encoder : table)
            if (encoder.name == name)
                return {static_cast<char>(encoder.handler), static_cast<char>(encoder.handler >> 8),
                        static_cast<char>(encoder.handler >> 16), static_cast<char>(encoder.handler >> 24)};
        return "absent";
    };
    // The first encoder of a codec takes its fourcc; later ones (libxvid
    // after mpeg4) and codecs without one get a position code.
    EXPECT_EQ(handler_of("mpeg4"), "FMP4");
    EXPECT_EQ(handler_of("msmpeg4"), "MP43");
    EXPECT_EQ(handler_of("mjpeg"), "MJPG");
    EXPECT_EQ(handler_of("libxvid")[0], '#');
    EXPECT_EQ(handler_of("gif")[0], '#');
}

}  // namespace
