#include "library/runtime_libraries.h"

namespace library {
namespace {

std::string avcodec_version_text(unsigned version) {
    return std::to_string(version >> 16) + "." + std::to_string(version >> 8 & 0xFF) + "." +
           std::to_string(version & 0xFF);
}

enum class AfterAsking { release, keep };

// `module` is loaded and asked for its version through `symbol`.
template <typename Describe>
FoundLibrary ask(platform::ModuleLoader& loader, const char* name, const char* module, const char* symbol,
                 AfterAsking after, Describe describe) {
    void* library = module != nullptr ? loader.load(module) : nullptr;
    if (library == nullptr) return {name, module != nullptr ? "not found" : "not used by this build"};
    void* entry = loader.symbol(library, symbol);
    std::string found = entry != nullptr ? describe(entry) : "found";
    const std::string file = module_file(entry);
    if (!file.empty()) found += " (" + file + ")";
    if (after == AfterAsking::release) loader.release(library);
    return {name, found};
}

}  // namespace

std::vector<FoundLibrary> runtime_libraries(platform::ModuleLoader& loader) {
    return {
        ask(loader, "libogg", "ogg.dll", "ogg_sync_init", AfterAsking::release,
            [](void*) { return std::string("found"); }),
        ask(loader, "libvorbis", "vorbis.dll", "vorbis_version_string", AfterAsking::release,
            [](void* entry) { return std::string(reinterpret_cast<const char* (*)()>(entry)()); }),
        // libavcodec stays, as the compressor lists keep it: loading it runs
        // its dependencies' initializers, which keep memory that only their
        // globals reach, and unloading it would strand that memory.
        ask(loader, "libavcodec", libavcodec_module(), "avcodec_version", AfterAsking::keep,
            [](void* entry) { return avcodec_version_text(reinterpret_cast<unsigned (*)()>(entry)()); }),
    };
}

}  // namespace library
