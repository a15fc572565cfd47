// The portable media-graph engine: the MediaGraph port over convkit's own
// filter graph (filter_graph.h), which renders AVI and Ogg files, muxes
// with the OGM writer and writes through a safe output. The default
// service on every build but Windows (graph/posix/), and the DLL's when
// DirectShow cannot build the muxing graph (mux/win32/).
#ifndef CONVKIT_MUX_GRAPH_ENGINE_MEDIA_GRAPH_H
#define CONVKIT_MUX_GRAPH_ENGINE_MEDIA_GRAPH_H

#include <memory>

#include "mux/graph/name_text.h"
#include "mux/media_graph.h"
#include "platform/module_loader.h"

namespace mux::graph {

// A new engine, which loads libogg and libvorbis through `loader` (it must
// outlive the engine) when it first renders an Ogg file, and takes names
// in the text of `names` (which must outlive it too). Engines share
// nothing; each graph it creates is its own. The component model it stands
// in for is counted per thread, so a graph can be created only on a thread
// between a successful initialize() and its uninitialize().
std::unique_ptr<MediaGraph> make_engine_media_graph(platform::ModuleLoader& loader,
                                                   NameText& names = byte_name_text());

}  // namespace mux::graph

#endif
