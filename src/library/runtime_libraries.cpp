#include "library/runtime_libraries.h"

namespace library {
namespace {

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
    const std::string file = module_file(entry);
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
    return ask(loader, "libavcodec", libavcodec_module(), "avcodec_version",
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

}  // namespace library
