// End credits from a film's pictures: `convkit credits FILM` on a two-hour
// film of 720x400 MPEG-4 (five minutes of rolling credits at its end), on one
// core, beside ffmpeg decoding the same film's last ten minutes on one core.
// The film is made here at a low picture complexity and encoded fast: a
// moving test pattern, then names rising on black.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "process_run.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

constexpr int kBodySeconds = 300;
constexpr int kBodies = 23;
constexpr int kCreditsSeconds = 300;
constexpr int kFilmSeconds = kBodies * kBodySeconds + kCreditsSeconds;  // two hours

// One core: the tool decodes on one thread; the pin keeps the machine's
// other work from lending it another.
std::vector<std::string> on_one_core(std::vector<std::string> argv) {
    if (!testing_support::tool_available("taskset")) return argv;
    argv.insert(argv.begin(), {"taskset", "-c", "0"});
    return argv;
}

}  // namespace

int main() {
    if (!testing_support::tool_available("ffmpeg")) {
        std::printf("skipped: ffmpeg is not installed\n");
        return 0;
    }
    testing_support::TempDir dir;
    const std::string names = dir.file("names.txt"), film = dir.file("film.avi");
    {
        std::FILE* file = std::fopen(names.c_str(), "w");
        for (int i = 1; i <= 400; ++i) std::fprintf(file, "Role number %d\nFirst M. Lastname\n\n", i);
        std::fclose(file);
    }
    // Five minutes of picture made once and copied 23 times over by the
    // concat demuxer, then the credits: the film costs seconds to make.
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string body = dir.file("body.avi"), credits = dir.file("credits.avi"), list = dir.file("list.txt");
    const std::vector<std::string> encode = {"-c:v", "mpeg4", "-q:v", "8", "-g", "250", "-motion_est", "zero",
                                             "-threads", "4"};
    const auto make = [&](const std::string& graph, const std::string& out) {
        std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y", "-filter_complex", graph + ",format=yuv420p[out]",
                                         "-map", "[out]"};
        argv.insert(argv.end(), encode.begin(), encode.end());
        argv.push_back(out);
        return bench::run_program(argv);
    };
    std::printf("making a two-hour 720x400 MPEG-4 film...\n");
    const auto made_body = make("testsrc=s=720x400:r=25:d=" + std::to_string(kBodySeconds), body);
    const auto made_credits = make("color=c=black:s=720x400:r=25:d=" + std::to_string(kCreditsSeconds) +
                                       ",drawtext=fontfile=" + font + ":textfile=" + names +
                                       ":fontcolor=white:fontsize=22:x=(w-tw)/2:y=h-t*40",
                                   credits);
    {
        std::FILE* file = std::fopen(list.c_str(), "w");
        for (int i = 0; i < kBodies; ++i) std::fprintf(file, "file '%s'\n", body.c_str());
        std::fprintf(file, "file '%s'\n", credits.c_str());
        std::fclose(file);
    }
    const auto made = bench::run_program(
        {"ffmpeg", "-v", "error", "-y", "-f", "concat", "-safe", "0", "-i", list, "-c", "copy", film});
    if (!made_body.ok || !made_credits.ok || !made.ok) {
        std::printf("FAILED: ffmpeg could not make the film\n");
        return 1;
    }
    std::printf("  made in %.0f s\n", made_body.seconds + made_credits.seconds + made.seconds);
    const auto answer = testing_support::run_tool({CONVKIT_TOOL, "credits", film});
    std::printf("%s", answer.out.c_str());
    const std::size_t start = answer.out.find("\ncredits_start: ");
    const long found = start == std::string::npos ? -1 : std::atol(answer.out.c_str() + start + 16);
    const long truth = static_cast<long>(kFilmSeconds - kCreditsSeconds) * 25;
    if (answer.exit_status != 0 || found < 0 || std::labs(found - truth) > 25) {
        std::printf("FAILED: the credits begin at frame %ld, not found within a second of it\n", truth);
        return 1;
    }
    const auto runs = bench::median_runs_in_turn(
        {on_one_core({CONVKIT_TOOL, "credits", film}),
         on_one_core({"ffmpeg", "-v", "error", "-threads", "1", "-ss", std::to_string(kFilmSeconds - 600), "-i", film,
                      "-f", "null", "-"})},
        3);
    if (runs.size() != 2) {
        std::printf("FAILED: a run failed\n");
        return 1;
    }
    const bench::ProcessRun& ours = runs[0];
    const bench::ProcessRun& theirs = runs[1];
    std::printf("  convkit credits    %7.2f s\n", ours.seconds);
    std::printf("  ffmpeg, last 10 min %6.2f s\n", theirs.seconds);
    std::printf("  ratio              %7.2f x\n", ours.seconds / theirs.seconds);
    std::printf("figure credits_film_seconds %.2f s; peer: ffmpeg decoding the last ten minutes %.2f s (%.2f x)\n",
                ours.seconds, theirs.seconds, ours.seconds / theirs.seconds);
    return 0;
}
