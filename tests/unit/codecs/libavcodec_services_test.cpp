// The portable services against libavcodec itself: the encoders it lists,
// and the devices it can create here.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "codecs/posix/avi_compressor_codecs.h"
#include "codecs/posix/encoder_table.h"
#include "platform/utf16.h"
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

// long_name already has the fallback applied, so it can be compared without a test for null.
struct Encoder {
    const AVCodec* codec;
    std::string long_name;
};

// The iterator is libavcodec's own state and must start as null. It passes over decoders and
// encoders of all media types, hence the filter; the order it gives is the one the category is
// expected to keep.
std::vector<Encoder> libavcodec_video_encoders() {
    std::vector<Encoder> encoders;
    void* iterator = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&iterator))
        if (codec->type == AVMEDIA_TYPE_VIDEO && av_codec_is_encoder(codec))
            encoders.push_back({codec, codec->long_name != nullptr ? codec->long_name : codec->name});
    return encoders;
}

// Room is the most names the caller expects, and four more entries are added so that writing past
// the count can be noticed instead of running off the array. An empty list still has entries to
// check.
std::vector<std::string> call(int (*list)(char**), std::size_t room) {
    NamesArray names(room + 4);
    const int count = list(names.data());
    EXPECT_EQ(names.written_past(count), 0u);
    return names.texts(count);
}

// The description that the lists give an encoder, by its name; empty when
// this libavcodec has no such encoder.
std::string description_of(const std::string& name) {
    for (const auto& encoder : codecs::installed_video_encoders())
        if (encoder.name == name) {
            // 128 bytes with the terminator are the room of one delivered name, so a long
            // description is cut to 127 bytes here too and can be looked up in a list.
            char text[128];
            platform::utf8_from_utf16(encoder.description.c_str(), text, sizeof text);
            return text;
        }
    return "";
}

// A name is reported when it is met the second time only, so one that occurs three times still
// appears once in the result.
std::vector<std::string> duplicates(const std::vector<std::string>& names) {
    std::map<std::string, int> uses;
    std::vector<std::string> repeated;
    for (const auto& name : names)
        if (++uses[name] == 2) repeated.push_back(name);
    return repeated;
}

// Creation is simply tried, as nothing else tells whether the device works on this machine.
// Failure is an ordinary answer here, so libavutil's messages are silenced meanwhile and the
// previous log level is put back.
bool device_creatable(AVHWDeviceType type) {
    const int level = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);
    // Starting from null lets the unref below run after a failed creation too, where it does
    // nothing.
    AVBufferRef* device = nullptr;
    const bool created = av_hwdevice_ctx_create(&device, type, nullptr, nullptr, 0) == 0;
    av_buffer_unref(&device);
    av_log_set_level(level);
    return created;
}

// The loader is given module names in the Windows style and must answer with the libraries this
// build uses. The version functions pack the major number above the lowest 16 bits, hence the
// shift.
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
        // These two must stop the test at once: the next steps use the handle and call the
        // function.
        ASSERT_NE(module, nullptr) << c.module;
        auto version = reinterpret_cast<unsigned (*)()>(loader.symbol(module, c.version_function));
        ASSERT_NE(version, nullptr) << c.module;
        EXPECT_EQ(version() >> 16, c.major) << c.module;
        loader.release(module);
    }
    // Neither the next major version nor a name without a version may load, because the headers'
    // structures fit one major version only.
    const std::string other_major = "avcodec-" + std::to_string(LIBAVCODEC_VERSION_MAJOR + 1) + ".dll";
    for (const std::string& name : {other_major, std::string("libavcodec.so"), std::string("avcodec.dll")})
        EXPECT_EQ(loader.load(name.c_str()), nullptr) << name;
}

TEST(LibavcodecServices, CategoryListsEveryVideoEncoderInLibavcodecsOrder) {
    const auto encoders = libavcodec_video_encoders();
    // The uses are counted in a pass of their own, since the first encoder of a shared long name
    // needs its bracket before the second one is met.
    std::map<std::string, int> uses;
    for (const auto& e : encoders) ++uses[e.long_name];
    // Encoders that share a long name ("Apple ProRes": prores, prores_aw)
    // are told apart by their names.
    std::vector<std::string> expected;
    for (const auto& e : encoders)
        expected.push_back(uses[e.long_name] == 1 ? e.long_name : e.long_name + " (" + e.codec->name + ")");
    // The expected texts are not cut, so the comparison holds as long as each description fits in
    // the 127 bytes of a delivered name.
    const std::vector<std::string> listed = call(GetCodecInfo, encoders.size());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(duplicates(listed), std::vector<std::string>{});
}

TEST(LibavcodecServices, CompressorsAreTheAviCompressorsThatRunHere) {
    const auto encoders = libavcodec_video_encoders();
    const std::vector<std::string> listed = call(GetCodecs, encoders.size());
    const std::set<std::string> names(listed.begin(), listed.end());
    // This check carries the rest of the test: an encoder is looked up by its description, which
    // identifies it only if no two are equal.
    EXPECT_EQ(duplicates(listed), std::vector<std::string>{});
    for (const auto& e : encoders) {
        const std::string description = description_of(e.codec->name);
        const bool present = names.count(description) != 0;
        if (!codecs::offered_as_avi_compressor(e.codec->id)) {
            EXPECT_FALSE(present) << e.codec->name;
            continue;
        }
        // Hybrid encoders count as hardware because they may need a device as well. The OpenMAX
        // ones are recognised by their names.
        const bool hardware = (e.codec->capabilities & (AV_CODEC_CAP_HARDWARE | AV_CODEC_CAP_HYBRID)) != 0 ||
                              std::string(e.codec->name).find("_omx") != std::string::npos;
        // Software encoders always run. A hardware encoder whose device
        // cannot be created here is left out; one whose device can be is listed.
        bool runs = !hardware;
        // The configurations end with a null one. A hardware encoder that names no device type at
        // all keeps runs at false and is expected to be left out. Once one device could be
        // created, the short circuit spares the attempts for the others.
        for (int i = 0; hardware && avcodec_get_hw_config(e.codec, i) != nullptr; ++i) {
            const AVHWDeviceType type = avcodec_get_hw_config(e.codec, i)->device_type;
            if (type != AV_HWDEVICE_TYPE_NONE) runs = runs || device_creatable(type);
        }
        EXPECT_EQ(present, runs) << e.codec->name;
    }
}

TEST(LibavcodecServices, CompressorListHoldsNoPseudoEncoder) {
    const std::vector<std::string> listed = call(GetCodecs, libavcodec_video_encoders().size());
    // Pass-through, raw and repacked pixels, and formats AVI gives no fourcc.
    for (const char* name : {"wrapped_avframe", "rawvideo", "v210", "v410", "y41p", "yuv4", "ayuv", "r210", "r10k",
                             "dpx", "bitpacked", "avui", "gif", "libx265", "libwebp", "h264_v4l2m2m"}) {
        const std::string description = description_of(name);
        // An encoder that this libavcodec was built without has no description to look for.
        if (description.empty()) continue;
        EXPECT_EQ(std::count(listed.begin(), listed.end(), description), 0) << name;
    }
}

TEST(LibavcodecServices, FirstScreenHoldsTheCompressorsConverterUsersKnow) {
    const std::vector<std::string> listed = call(GetCodecs, libavcodec_video_encoders().size());
    constexpr std::size_t kScreen = 20;
    // A list shorter than the screen is taken whole; without the minimum the end would lie past
    // the list.
    const std::vector<std::string> screen(listed.begin(), listed.begin() + std::min(kScreen, listed.size()));
    // Counts the names really checked. Without it, a table in which none of them was found would
    // pass with nothing compared.
    int known = 0;
    for (const char* name : {"libx264", "mpeg4", "libxvid", "mjpeg", "mpeg2video", "huffyuv", "ffv1"}) {
        const std::string description = description_of(name);
        if (description.empty()) continue;
        EXPECT_EQ(std::count(screen.begin(), screen.end(), description), 1) << name;
        ++known;
    }
    // Every libavcodec has its own MPEG-4 part 2 and MJPEG encoders.
    EXPECT_GE(known, 2);
    EXPECT_EQ(std::count(screen.begin(), screen.end(), description_of("a64multi")), 0);
}

TEST(LibavcodecServices, HandlerCodesAreUniqueAndRiffWhereTheEncoderHasOne) {
    const auto& table = codecs::installed_video_encoders();
    std::set<std::uint32_t> handlers;
    // insert reports false in its second member when the code is already there, so the message
    // names the later of two encoders that share one.
    for (const auto& encoder : table) EXPECT_TRUE(handlers.insert(encoder.handler).second) << encoder.name;

    auto handler_of = [&](const std::string& name) -> std::string {
        for (const auto& encoder : table)
            if (encoder.name == name)
                return {static_cast<char>(encoder.handler), static_cast<char>(encoder.handler >> 8),
                        static_cast<char>(encoder.handler >> 16), static_cast<char>(encoder.handler >> 24)};
        // This text does not begin with "#", so the checks for a position code below fail for a
        // missing encoder instead of passing by accident.
        return "absent";
    };
    // The first encoder of a codec takes its fourcc; later ones (libxvid
    // after mpeg4) and codecs without one get a position code.
    EXPECT_EQ(handler_of("mpeg4"), "FMP4");
    EXPECT_EQ(handler_of("msmpeg4"), "MP43");
    EXPECT_EQ(handler_of("mjpeg"), "MJPG");
    // Only the "#" is compared, because the digits depend on the encoder's place in the table and
    // so on how libavcodec was built.
    EXPECT_EQ(handler_of("libxvid")[0], '#');
    EXPECT_EQ(handler_of("gif")[0], '#');
}

}  // namespace
