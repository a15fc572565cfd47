// The OGM writer's Ogg side over arbitrary input: the first byte chooses
// the part (0 the whole, else the parts before and from a split at that
// many tenths of a second), the rest is the Ogg file whose streams are
// muxed with a fixed video of 40 frames at 10 fps. The output goes to
// /dev/null; the input to a private temporary folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mux/ogm/ogg_libraries.h"
#include "mux/input/ogg_source.h"
#include "mux/parts/split_plan.h"
#include "mux/parts/write_part.h"

namespace {

// A key frame every eighth frame; frame 5 is dropped.
class FixedVideo final : public mux::graph::VideoInput {
public:
    FixedVideo() {
        format_.rate = 10;
        format_.scale = 1;
        format_.largest_frame = 200;
    }
    const mux::graph::VideoFormat& format() const override { return format_; }
    std::int32_t frame_count() const override { return 40; }
    bool is_key(std::int32_t frame) const override { return frame % 8 == 0; }
    bool read_frame(std::int32_t frame, mux::graph::Bytes& bytes) override {
        bytes.assign(frame == 5 ? 0 : 20 + static_cast<std::size_t>(frame) * 4, static_cast<std::uint8_t>(frame));
        return true;
    }

private:
    mux::graph::VideoFormat format_;
};

struct Setup {
    mux::graph::OggLibraries libraries{platform::default_module_loader()};
    std::string folder;

    Setup() {
        if (!libraries.ok()) std::abort();
        char pattern[] = "/tmp/fuzz_mux_ogg.XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        folder = pattern;
    }
    ~Setup() {
        std::remove((folder + "/in.ogg").c_str());
        rmdir(folder.c_str());
    }
};

void write(const Setup& setup, FixedVideo& video, const std::string& in, const mux::graph::PartRange& range) {
    std::FILE* out = std::fopen("/dev/null", "wb");
    if (out == nullptr) return;
    mux::graph::PartReport report;
    mux::graph::write_part(setup.libraries.table(), video, in.c_str(), range, out, report);
    std::fclose(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size < 1) return 0;
    const std::string in = setup.folder + "/in.ogg";
    std::FILE* file = std::fopen(in.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);

    FixedVideo video;
    std::vector<long> rates;
    {
        mux::graph::OggSource source(setup.libraries.table());
        if (!source.open(in.c_str())) return 0;
        for (const auto& stream : source.streams()) rates.push_back(stream.rate);
    }
    mux::graph::SplitPlan plan;
    if (data[0] == 0 || !mux::graph::plan_split(video, rates, static_cast<std::int64_t>(data[0]) * 1000000, plan)) {
        write(setup, video, in, mux::graph::whole_range(rates.size()));
        return 0;
    }
    write(setup, video, in, mux::graph::part_before(plan));
    write(setup, video, in, mux::graph::part_from(plan));
    return 0;
}
