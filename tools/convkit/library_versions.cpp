#include "library_versions.h"

#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "cli.h"
#include "codecs/posix/libavcodec_module.h"
#include "convkit/convkit.h"
#include "library/version_text.h"

namespace cli {
namespace {

// The file that holds `address`, with its links resolved: the name carries
// the library's file version (libogg.so.0.8.5), which libogg offers no other way.
std::string file_holding(void* address) {
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "";
    char resolved[PATH_MAX];
    return realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname;
}

std::string avcodec_version_text(unsigned version) {
    return std::to_string(version >> 16) + "." + std::to_string(version >> 8 & 0xFF) + "." +
           std::to_string(version & 0xFF);
}

// `module` is loaded, asked for its version through `symbol` and released.
template <typename Describe>
FoundLibrary ask(platform::ModuleLoader& loader, const char* name, const char* module, const char* symbol,
                 Describe describe) {
    void* library = module != nullptr ? loader.load(module) : nullptr;
    if (library == nullptr) return {name, module != nullptr ? "not found" : "not used by this build"};
    void* entry = loader.symbol(library, symbol);
    std::string found = entry != nullptr ? describe(entry) : "found";
    const std::string file = file_holding(entry);
    if (!file.empty()) found += " (" + file + ")";
    loader.release(library);
    return {name, found};
}

// A function of its own, by name in every stack of what it does: loading
// libavcodec runs its dependencies' initializers, which keep memory that only
// their globals reach, so once the release unmaps them LeakSanitizer counts
// it lost, in frames it can no longer name. The sanitizer build's
// suppressions (tests/lsan.supp) name this function for it.
[[gnu::noinline]] FoundLibrary ask_libavcodec_version(platform::ModuleLoader& loader) {
    return ask(loader, "libavcodec", codecs::libavcodec_module_name(), "avcodec_version",
               [](void* entry) { return avcodec_version_text(reinterpret_cast<unsigned (*)()>(entry)()); });
}

}  // namespace

std::vector<FoundLibrary> runtime_libraries(platform::ModuleLoader& loader) {
    return {
        ask(loader, "libogg", "ogg.dll", "ogg_sync_init", [](void*) { return std::string("found"); }),
        ask(loader, "libvorbis", "vorbis.dll", "vorbis_version_string",
            [](void* entry) { return std::string(reinterpret_cast<const char* (*)()>(entry)()); }),
        ask_libavcodec_version(loader),
    };
}

void print_version(bool json) {
    Report report;
    if (json) report.add("version", std::string(get_version()));
    else std::printf("convkit %s\n", get_version());
    report.add("licence", std::string(CONVKIT_LICENCE));
    for (const FoundLibrary& library : runtime_libraries(platform::default_module_loader()))
        report.add(library.name, library.found);
    report.print(json, stdout);
}

}  // namespace cli
