// The handler codes of the portable compressor manager against the fourcc
// that ffmpeg's AVI muxer writes, as ffprobe reads it back: one short encode
// per encoder that carries a RIFF fourcc.
#include <gtest/gtest.h>

#include <string>

#include "codecs/posix/encoder_table.h"
#include "codecs_avi_encode.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using codecs_interop::encode_command;
using testing_support::run_tool;
using testing_support::TempDir;

std::string four_characters(std::uint32_t code) {
    return {static_cast<char>(code), static_cast<char>(code >> 8), static_cast<char>(code >> 16),
            static_cast<char>(code >> 24)};
}

TEST(CodecsRiffTags, HandlerCodesAreTheFourccsThatAviGets) {
    if (!testing_support::tool_available("ffmpeg") || !testing_support::tool_available("ffprobe"))
        GTEST_SKIP() << "ffmpeg or ffprobe missing";
    TempDir dir;
    int checked = 0;
    for (const auto& encoder : codecs::installed_video_encoders()) {
        const std::string handler = four_characters(encoder.handler);
        if (handler[0] == '#') continue;
        const std::string output = dir.file(encoder.name + ".avi");
        const auto encoded = run_tool(encode_command(encoder.name, output));
        ASSERT_EQ(encoded.exit_status, 0) << encoder.name << ": " << encoded.err;
        const auto probed = run_tool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                      "stream=codec_tag_string", "-of", "csv=p=0", output});
        ASSERT_EQ(probed.exit_status, 0) << encoder.name << ": " << probed.err;
        EXPECT_EQ(probed.out.substr(0, 4), handler) << encoder.name;
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

}  // namespace
