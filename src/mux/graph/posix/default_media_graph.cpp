// The engine as the default media-graph service of every build but
// Windows: names in UTF-8, libogg and libvorbis through the process's
// module loader. There is nothing to fall back on.
#include "mux/graph/engine_media_graph.h"

namespace mux {

MediaGraph& default_media_graph() {
    static const std::unique_ptr<MediaGraph> engine = graph::make_engine_media_graph(platform::default_module_loader());
    return *engine;
}

std::shared_ptr<MediaGraph> fallback_media_graph() { return nullptr; }

}  // namespace mux
