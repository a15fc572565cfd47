// The encoder table's rules on made-up tables: which encoders the compressor
// list offers, in which order, and how equal names are told apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/posix/encoder_catalog.h"
#include "platform/utf16.h"

namespace {

using codecs::EncoderFacts;

// The result is read up to the terminating zero that the conversion writes. 512 bytes are far more
// than the longest text in these tests (145 bytes with its bracket), so a cut seen in a result was
// made by the catalog, not here.
std::string utf8(const std::u16string& text) {
    char buffer[512];
    platform::utf8_from_utf16(text.c_str(), buffer, sizeof buffer);
    return buffer;
}

// Whole copies are appended, so a text of several bytes is never split; zero times gives an empty
// string.
std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) out += text;
    return out;
}

// The order is the catalog's own, so a comparison with a list checks the order of the encoders as
// well as their descriptions.
std::vector<std::string> descriptions(const codecs::EncoderCatalog& catalog) {
    std::vector<std::string> out;
    for (const auto& encoder : catalog.encoders) out.push_back(utf8(encoder.description));
    return out;
}

// The catalog holds its compressors as indexes into its encoders, and each index is resolved here.
// Names are compared rather than descriptions, because two encoders may come in with the same long
// name.
std::vector<std::string> compressors(const codecs::EncoderCatalog& catalog) {
    std::vector<std::string> out;
    for (std::size_t k : catalog.compressors) out.push_back(catalog.encoders[k].name);
    return out;
}

// The last member stays null: these encoders exist in the tables only, so the rules under test
// must work from the name, the long name and the codec id alone.
EncoderFacts facts(const std::string& name, const std::string& long_name, AVCodecID id) {
    return {name, long_name, id, nullptr};
}

// An encoder's name is added in brackets only where its description equals another one. All who
// share it get the bracket, the first included, and it makes no difference whether they are
// neighbours in the table.
TEST(EncoderCatalog, EqualDescriptionsCarryTheirEncodersNames) {
    struct Case {
        const char* what;
        std::vector<EncoderFacts> table;
        std::vector<std::string> descriptions;
    };
    const std::string e_acute = "\xC3\xA9";  // two bytes in UTF-8
    // The arithmetic of the cut cases: " (a)" takes 4 of the 127 bytes and leaves 123 for the
    // name. 130 times "x" is therefore cut to 123. "x" with 70 two-byte characters is 141 bytes,
    // of which 1 + 61 * 2 = 123 fit; a 62nd character would end at byte 125, so it is dropped
    // whole.
    const Case cases[] = {
        {"two of three share one",
         {facts("prores", "Apple ProRes", AV_CODEC_ID_PRORES), facts("prores_aw", "Apple ProRes", AV_CODEC_ID_PRORES),
          facts("prores_ks", "Apple ProRes (iCodec Pro)", AV_CODEC_ID_PRORES)},
         {"Apple ProRes (prores)", "Apple ProRes (prores_aw)", "Apple ProRes (iCodec Pro)"}},
        {"apart in the table",
         {facts("libwebp_anim", "libwebp WebP image", AV_CODEC_ID_WEBP),
          facts("mpeg4", "MPEG-4 part 2", AV_CODEC_ID_MPEG4), facts("libwebp", "libwebp WebP image", AV_CODEC_ID_WEBP)},
         {"libwebp WebP image (libwebp_anim)", "MPEG-4 part 2", "libwebp WebP image (libwebp)"}},
        {"three of one",
         {facts("a", "Same", AV_CODEC_ID_FFV1), facts("b", "Same", AV_CODEC_ID_FFV1),
          facts("c", "Same", AV_CODEC_ID_FFV1)},
         {"Same (a)", "Same (b)", "Same (c)"}},
        {"unique ones as they are",
         {facts("mpeg4", "MPEG-4 part 2", AV_CODEC_ID_MPEG4),
          facts("libxvid", "libxvidcore MPEG-4 part 2", AV_CODEC_ID_MPEG4)},
         {"MPEG-4 part 2", "libxvidcore MPEG-4 part 2"}},
        // Names are delivered in at most 127 bytes: two long names that
        // agree in those are equal there, and the bracket must survive the cut.
        {"equal in the first 127 bytes",
         {facts("a", repeat("x", 130) + "1", AV_CODEC_ID_FFV1), facts("b", repeat("x", 130) + "2", AV_CODEC_ID_FFV1)},
         {repeat("x", 123) + " (a)", repeat("x", 123) + " (b)"}},
        {"cut before a character that would end past the room",
         {facts("a", "x" + repeat(e_acute, 70), AV_CODEC_ID_FFV1),
          facts("b", "x" + repeat(e_acute, 70), AV_CODEC_ID_FFV1)},
         {"x" + repeat(e_acute, 61) + " (a)", "x" + repeat(e_acute, 61) + " (b)"}},
        {"a unique long name is cut by the lists, not here",
         {facts("a", repeat("y", 130), AV_CODEC_ID_FFV1)},
         {repeat("y", 130)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Whole vectors are compared, so a missing, additional or reordered encoder fails the case
        // too.
        EXPECT_EQ(descriptions(codecs::make_encoder_catalog(c.table)), c.descriptions);
    }
}

// Three of the ten remain, and in another order than the table's. "MPEG-4 part 2" would stand
// between "Cirrus Logic AccuPak" and "PNG" by the alphabet; it comes first as a well-known codec,
// and the other two follow by description.
TEST(EncoderCatalog, CompressorsAreTheEncodersAviCarriesThatCompress) {
    const std::vector<EncoderFacts> table = {
        facts("wrapped_avframe", "AVFrame to AVPacket passthrough", AV_CODEC_ID_WRAPPED_AVFRAME),
        facts("rawvideo", "raw video", AV_CODEC_ID_RAWVIDEO),
        facts("v210", "Uncompressed 4:2:2 10-bit", AV_CODEC_ID_V210),
        facts("yuv4", "Uncompressed packed 4:2:0", AV_CODEC_ID_YUV4),
        facts("dpx", "DPX (Digital Picture Exchange) image", AV_CODEC_ID_DPX),
        facts("libx265", "libx265 H.265 / HEVC", AV_CODEC_ID_HEVC),
        facts("gif", "GIF (Graphics Interchange Format)", AV_CODEC_ID_GIF),
        facts("png", "PNG (Portable Network Graphics) image", AV_CODEC_ID_PNG),
        facts("cljr", "Cirrus Logic AccuPak", AV_CODEC_ID_CLJR),
        facts("mpeg4", "MPEG-4 part 2", AV_CODEC_ID_MPEG4),
    };
    EXPECT_EQ(compressors(codecs::make_encoder_catalog(table)), (std::vector<std::string>{"mpeg4", "cljr", "png"}));
    // The category keeps them all, in their order.
    EXPECT_EQ(codecs::make_encoder_catalog(table).encoders.size(), table.size());
}

TEST(EncoderCatalog, WellKnownCodecsComeFirstThenTheOthersAlphabetically) {
    // In libavcodec's order: native encoders, then external libraries.
    const std::vector<EncoderFacts> table = {
        facts("a64multi", "Multicolor charset for Commodore 64", AV_CODEC_ID_A64_MULTI),
        facts("zmbv", "Zip Motion Blocks Video", AV_CODEC_ID_ZMBV),
        facts("ffv1", "FFmpeg video codec #1", AV_CODEC_ID_FFV1),
        facts("mjpeg", "MJPEG (Motion JPEG)", AV_CODEC_ID_MJPEG),
        facts("mpeg4", "MPEG-4 part 2", AV_CODEC_ID_MPEG4),
        facts("zlib", "LCL (LossLess Codec Library) ZLIB", AV_CODEC_ID_ZLIB),
        facts("ljpeg", "Lossless JPEG", AV_CODEC_ID_LJPEG),
        facts("prores", "Apple ProRes", AV_CODEC_ID_PRORES),
        facts("prores_aw", "Apple ProRes", AV_CODEC_ID_PRORES),
        facts("amv", "AMV Video", AV_CODEC_ID_AMV),
        facts("libx264", "libx264 H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10", AV_CODEC_ID_H264),
        facts("libtheora", "libtheora Theora", AV_CODEC_ID_THEORA),
        facts("libxvid", "libxvidcore MPEG-4 part 2", AV_CODEC_ID_MPEG4),
        facts("h264_vaapi", "H.264/AVC (VAAPI)", AV_CODEC_ID_H264),
    };
    // The well-known group has an order of its own: the table names ffv1 before mjpeg, mpeg4 and
    // libx264, the list turns that round. In the second group case must be ignored: "libtheora
    // Theora" belongs between "LCL" and "Lossless JPEG", whereas a comparison of bytes would put
    // it after "Zip Motion Blocks Video".
    const std::vector<std::string> expected = {
        // by codec; each codec's encoders in libavcodec's order
        "libx264", "h264_vaapi", "mpeg4", "libxvid", "mjpeg", "ffv1",
        // by description, whatever the case: "Apple ProRes (prores)" before "(prores_aw)"
        "amv", "prores", "prores_aw", "zlib", "libtheora", "ljpeg", "a64multi", "zmbv"};
    EXPECT_EQ(compressors(codecs::make_encoder_catalog(table)), expected);
}

// A position code is "#" and the encoder's index in the table, counted from 0 and in three digits:
// libxvid at index 2 gets "#002", since mpeg4 at index 1 already has FMP4. gif gets "#000"
// although it is the first of its codec, because that codec has no fourcc to take.
TEST(EncoderCatalog, TheFirstEncoderOfACodecTakesItsFourcc) {
    const std::vector<EncoderFacts> table = {
        facts("gif", "GIF (Graphics Interchange Format)", AV_CODEC_ID_GIF),
        facts("mpeg4", "MPEG-4 part 2", AV_CODEC_ID_MPEG4),
        facts("libxvid", "libxvidcore MPEG-4 part 2", AV_CODEC_ID_MPEG4),
        facts("h263", "H.263 / H.263-1996", AV_CODEC_ID_H263),
        facts("h263p", "H.263+ / H.263-1998 / H.263 version 2", AV_CODEC_ID_H263P),
    };
    // A handler keeps its first character in the lowest byte, so shifts by 0, 8, 16 and 24 bits
    // give the text in reading order.
    std::vector<std::string> handlers;
    for (const auto& encoder : codecs::make_encoder_catalog(table).encoders)
        handlers.push_back({static_cast<char>(encoder.handler), static_cast<char>(encoder.handler >> 8),
                            static_cast<char>(encoder.handler >> 16), static_cast<char>(encoder.handler >> 24)});
    // H.263+ shares H.263's fourcc, so it takes a position code too.
    EXPECT_EQ(handlers, (std::vector<std::string>{"#000", "FMP4", "#002", "H263", "#004"}));
}

}  // namespace
