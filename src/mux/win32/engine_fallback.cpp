// The engine behind DirectShow in the DLL. No system of today carries the
// DivX decoder filters and the Ogg multiplexer filter that the DirectShow
// graph is built from, so without this a host could mux nowhere. The
// engine takes the names as DirectShow does, in the ANSI code page, and
// loads "ogg.dll" and "vorbis.dll" through the kernel module loader's safe
// search (the host's folder and System32, never the current directory), as
// Kel_Init_Ogg_dll does.
#include "mux/graph/engine_media_graph.h"
#include "mux/ogm/ogg_libraries.h"
#include "mux/win32/ansi_names.h"

namespace mux {
namespace {

class AnsiNameText final : public graph::NameText {
public:
    bool to_wide(const char* name, std::u16string& wide) override { return ansi_to_wide(name, wide); }
    std::string to_path(const char16_t* name) override { return ansi_from_wide(name); }
};

}  // namespace

std::shared_ptr<MediaGraph> fallback_media_graph() {
    static AnsiNameText names;
    static const std::unique_ptr<MediaGraph> engine =
        graph::make_engine_media_graph(platform::default_module_loader(), names);
    // Without the modules the engine cannot mux either; the call then ends
    // as the DirectShow graph did. The modules stay loaded while the call
    // holds the engine, so that the engine's own loads of them are counts
    // of the kernel's, not loads.
    auto modules = std::make_shared<graph::OggLibraries>(platform::default_module_loader());
    if (!modules->ok()) return nullptr;
    return std::shared_ptr<MediaGraph>(std::move(modules), engine.get());
}

}  // namespace mux
