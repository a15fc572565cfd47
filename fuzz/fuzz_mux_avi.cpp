// The OGM writer's AVI side over arbitrary input: the first byte chooses
// the part (0 the whole, else the parts before and from a split at that
// many tenths of a second), the rest is the AVI file whose video is muxed
// with a fixed Ogg Vorbis file (fuzz/data/mux_avi.ogg, a second of mono
// tone). The output goes to /dev/null; the input to a private temporary
// folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mux/input/avi_video_input.h"
#include "mux/ogm/ogg_libraries.h"
#include "mux/input/ogg_source.h"
#include "mux/parts/split_plan.h"
#include "mux/parts/write_part.h"

namespace {

struct Setup {
    mux::graph::OggLibraries libraries{platform::default_module_loader()};
    std::string folder;
    std::vector<long> rates;

    Setup() {
        if (!libraries.ok()) std::abort();
        mux::graph::OggSource source(libraries.table());
        if (!source.open(CONVKIT_FUZZ_MUX_OGG)) std::abort();
        for (const auto& stream : source.streams()) rates.push_back(stream.rate);
        char pattern[] = "/tmp/fuzz_mux_avi.XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        folder = pattern;
    }
    ~Setup() {
        std::remove((folder + "/in.avi").c_str());
        rmdir(folder.c_str());
    }
};

void write(const Setup& setup, mux::graph::VideoInput& video, const mux::graph::PartRange& range) {
    std::FILE* out = std::fopen("/dev/null", "wb");
    if (out == nullptr) return;
    mux::graph::PartReport report;
    mux::graph::write_part(setup.libraries.table(), video, CONVKIT_FUZZ_MUX_OGG, range, out, report);
    std::fclose(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size < 1) return 0;
    const std::string in = setup.folder + "/in.avi";
    std::FILE* file = std::fopen(in.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);

    mux::graph::AviVideoInput video(in.c_str());
    if (!video.ok()) return 0;
    mux::graph::SplitPlan plan;
    if (data[0] == 0 ||
        !mux::graph::plan_split(video, setup.rates, static_cast<std::int64_t>(data[0]) * 1000000, plan)) {
        write(setup, video, mux::graph::whole_range(setup.rates.size()));
        return 0;
    }
    write(setup, video, mux::graph::part_before(plan));
    write(setup, video, mux::graph::part_from(plan));
    return 0;
}
