#include "bench_film.h"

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

}  // namespace bench
