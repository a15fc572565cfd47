// GetCodecs against what ffmpeg makes of each installed video encoder: the
// list holds exactly the encoders with which ffmpeg writes an AVI file whose
// video has a fourcc and whose frame is smaller than its raw pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codecs/posix/encoder_table.h"
#include "platform/utf16.h"
#include "codecs_avi_encode.h"
#include "convkit/convkit.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using testing_support::run_tool;

// What ffprobe reads back: the video stream's codec_tag and its first
// packet's size, -1 each when there is none.
struct Probed {
    long codec_tag = -1;
    long first_packet = -1;
};

Probed probe(const std::string& file) {
    const auto probed = run_tool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                  "stream=codec_tag:packet=size", "-of", "default=noprint_wrappers=1", file});
    Probed result;
    std::istringstream lines(probed.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("codec_tag=", 0) == 0) result.codec_tag = std::strtol(line.c_str() + 10, nullptr, 16);
        if (line.rfind("size=", 0) == 0 && result.first_packet < 0) result.first_packet = std::atol(line.c_str() + 5);
    }
    return result;
}

std::set<std::string> listed_compressors() {
    std::vector<char*> names(codecs::installed_video_encoders().size() + 1, nullptr);
    const int count = GetCodecs(names.data());
    std::set<std::string> listed;
    for (int k = 0; k < count; ++k) {
        listed.insert(names[k] != nullptr ? names[k] : "<null>");
        std::free(names[k]);
    }
    return listed;
}

TEST(CodecsListFfmpeg, CompressorsAreTheEncodersThatCompressIntoAvi) {
    if (!testing_support::tool_available("ffmpeg") || !testing_support::tool_available("ffprobe"))
        GTEST_SKIP() << "ffmpeg or ffprobe missing";
    const std::set<std::string> listed = listed_compressors();
    testing_support::TempDir dir;
    int compressing = 0;
    for (const auto& encoder : codecs::installed_video_encoders()) {
        // Hardware encoders without their device fail here, as they are
        // left out of the list.
        const std::string output = dir.file(encoder.name + ".avi");
        const bool written = run_tool(codecs_interop::encode_command(encoder.name, output)).exit_status == 0;
        const Probed probed = written ? probe(output) : Probed{};
        const bool compresses = probed.codec_tag > 0 && probed.first_packet >= 0 &&
                                probed.first_packet < codecs_interop::raw_frame_bytes(encoder.name);
        char description[128];
        platform::utf8_from_utf16(encoder.description.c_str(), description, sizeof description);
        EXPECT_EQ(listed.count(description) != 0, compresses)
            << encoder.name << ": written " << written << ", codec_tag " << probed.codec_tag << ", first packet "
            << probed.first_packet << " bytes";
        compressing += compresses;
    }
    EXPECT_EQ(static_cast<std::size_t>(compressing), listed.size());
}

}  // namespace
