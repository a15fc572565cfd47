/*
 * Makes the benchmarks' input files by running ffmpeg and oggenc. One function encodes real
 * pictures; the other has the AVI written directly and encodes only a tone. In both, ffmpeg writes
 * a WAV that oggenc then reads, so the order of the && chains matters: a failed step skips those
 * after it.
 */
#include "bench_film.h"

#include <cstdio>

#include "support/avi_fixtures.h"
#include "support/run_tool.h"

namespace bench {

bool make_bench_film(const std::string& avi, const std::string& wav, const std::string& ogg) {
    using testing_support::run_tool;
    return run_tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25",
                     "-t", "60", "-c:v", "mpeg4", "-vtag", "XVID", "-q:v", "1", avi})
                   .exit_status == 0 &&
           run_tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                     "sine=frequency=440:sample_rate=48000:duration=60", "-ac", "2", wav})
                   .exit_status == 0 &&
           run_tool({"oggenc", "-Q", "-q", "6", "-o", ogg, wav}).exit_status == 0;
}

bool make_long_film(int minutes, int audio_minutes, const std::string& avi, const std::string& wav,
                    const std::string& ogg) {
    testing_support::AviStreamPlan video;
    // The cast comes first, so the product is computed in std::size_t: 120 minutes give 120 * 60 *
    // 25 = 180,000 frames.
    video.frames = testing_support::frames_with_gop(static_cast<std::size_t>(minutes) * 60 * 25, 250, 2000);
    testing_support::AviPlan plan;
    plan.streams = {video};
    plan.index = testing_support::AviIndex::opendml_and_idx1;
    plan.sparse = true;
    testing_support::write_avi(avi, plan);
    using testing_support::run_tool;
    const std::string tone = "sine=frequency=300:sample_rate=8000:duration=" + std::to_string(audio_minutes * 60);
    const bool made =
        run_tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", tone, wav}).exit_status == 0 &&
        run_tool({"oggenc", "-Q", "-q", "0", "-o", ogg, wav}).exit_status == 0;
    // The result is held in `made` so that the scratch WAV goes whether or not the tools
    // succeeded.
    std::remove(wav.c_str());
    return made;
}

}  // namespace bench
