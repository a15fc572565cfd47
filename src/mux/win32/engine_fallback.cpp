// The engine behind DirectShow in the DLL. No system of today carries the
// DivX decoder filters and the Ogg multiplexer filter that the DirectShow
// graph is built from, so without this a host could mux nowhere. The
// engine takes the names as DirectShow does, in the ANSI code page, and
// loads "ogg.dll" and "vorbis.dll" through the kernel module loader's safe
// search (the host's folder and System32, never the current directory), as
// Kel_Init_Ogg_dll does.
#include <windows.h>

#include <string>

#include "mux/graph/engine_media_graph.h"
#include "mux/graph/ogg_libraries.h"

namespace mux {
namespace {

class AnsiNameText final : public graph::NameText {
public:
    int to_wide(const char* name, char16_t* buffer, int size) override {
        return MultiByteToWideChar(CP_ACP, 0, name, -1, reinterpret_cast<WCHAR*>(buffer), size);
    }
    std::string to_path(const char16_t* name) override {
        const WCHAR* text = reinterpret_cast<const WCHAR*>(name);
        const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
        if (size <= 0) return {};
        std::string path(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_ACP, 0, text, -1, &path[0], size, nullptr, nullptr);
        path.resize(static_cast<std::size_t>(size) - 1);
        return path;
    }
};

}  // namespace

MediaGraph* fallback_media_graph() {
    static AnsiNameText names;
    static const std::unique_ptr<MediaGraph> engine =
        graph::make_engine_media_graph(platform::default_module_loader(), names);
    // Without the modules the engine cannot mux either; the call then ends
    // as the DirectShow graph did. Loading them here once more costs
    // little: the kernel counts the loads of a module already loaded.
    if (!graph::OggLibraries(platform::default_module_loader()).ok()) return nullptr;
    return engine.get();
}

}  // namespace mux
