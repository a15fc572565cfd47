// The mux's audio readers over arbitrary input: the bytes as an audio file
// (AC-3, MP3 or WAVE as its first bytes say) and as an AVI whose audio
// streams are kept, every packet read through. The input goes to a private
// temporary folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mux/input/audio_file_source.h"

namespace {

struct Setup {
    std::string folder;
    Setup() {
        char pattern[] = "/tmp/fuzz_mux_audio.XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        folder = pattern;
    }
    ~Setup() {
        std::remove((folder + "/in").c_str());
        rmdir(folder.c_str());
    }
};

// Every packet of an opened source; a source that never ends would be a
// fault of its own, which the bound makes a crash.
void drain(mux::graph::AudioFileSource& source) {
    mux::graph::SourcePacket packet;
    for (int packets = 0; source.next(packet) == 1; ++packets)
        if (packets > 1 << 20) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    const std::string in = setup.folder + "/in";
    std::FILE* file = std::fopen(in.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    {
        mux::graph::AudioFileSource source;
        if (source.open(in.c_str())) drain(source);
    }
    for (std::size_t stream = 0; stream < 4; ++stream) {
        mux::graph::AudioFileSource source;
        if (source.open_avi_stream(in.c_str(), stream) == mux::graph::AudioFileSource::AviOpen::opened) drain(source);
    }
    return 0;
}
