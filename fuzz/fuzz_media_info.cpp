// What `convkit info` reads from a file, over arbitrary input: the AVI
// stream list and the Ogg page walk with each codec's headers. The input
// goes to a private temporary folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "info/avi_media.h"
#include "info/ogg_media.h"

namespace {

struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/fuzz_media_info.XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        path = pattern;
    }
    ~Folder() {
        std::remove((path + "/in").c_str());
        rmdir(path.c_str());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    const std::string in = folder.path + "/in";
    std::FILE* file = std::fopen(in.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    info::MediaFacts avi, ogg;
    info::read_avi_media(in, avi);
    info::read_ogg_media(in, ogg);
    for (const auto* facts : {&avi, &ogg})
        for (const info::StreamFacts& stream : facts->streams) (void)stream.bitrate_kbps();
    return 0;
}
