// The cutter over arbitrary input: the first four bytes choose the cut point
// (little-endian, signed), the rest is the file to cut. The outputs go to a
// private temporary folder. The cutter's diagnostics go to stderr; run with
// -close_fd_mask=2 to keep them out of the fuzzer's log.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ogg/cut_ogg_file.h"
#include "platform/byte_order.h"

namespace {

struct Setup {
    ogg::OggFunctionTable table{};
    std::string folder;

    Setup() {
        OggLibraryHandles handles{};
        if (ogg::bind_ogg_libraries(platform::default_module_loader(), &handles, table) != 0) std::abort();
        char pattern[] = "/tmp/fuzz_ogg_cut.XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        folder = pattern;
    }
    ~Setup() {
        for (const char* name : {"/in.ogg", "/a.ogg", "/b.ogg"}) std::remove((folder + name).c_str());
        rmdir(folder.c_str());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size < 4) return 0;
    const std::int32_t cut_point = static_cast<std::int32_t>(platform::read_le32(data));
    const std::string in = setup.folder + "/in.ogg";
    std::FILE* file = std::fopen(in.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data + 4, 1, size - 4, file);
    std::fclose(file);
    ogg::cut_file(setup.table, in.c_str(), (setup.folder + "/a.ogg").c_str(), (setup.folder + "/b.ogg").c_str(),
                  cut_point);
    return 0;
}
