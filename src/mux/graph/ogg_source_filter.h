// Rendering an Ogg file into a graph that holds an Ogg multiplexer: a
// source filter named after the file, with one output pin per Vorbis
// stream, each connected to a free multiplexer input. Only Vorbis streams
// are carried; the engine has no Vorbis decoder, so an Ogg file renders
// into a multiplexer or not at all.
#ifndef CONVKIT_MUX_GRAPH_OGG_SOURCE_FILTER_H
#define CONVKIT_MUX_GRAPH_OGG_SOURCE_FILTER_H

#include <memory>
#include <string>

#include "mux/graph/filter_graph.h"

namespace mux::graph {

// `libraries` is loaded through `loader` on first use and kept by the
// caller's graph. A failure adds nothing and throws a GraphFailure saying
// why: the file cannot be read or is no Ogg file, it holds no Vorbis
// stream, libogg or libvorbis are missing, no multiplexer input is free.
// Streams of other codecs are left out, each named in a warning to the
// call's sink, and the result is then VFW_S_PARTIAL_RENDER.
GraphResult render_ogg(FilterSet& graph, const std::string& path, const std::u16string& name,
                       platform::ModuleLoader& loader, std::shared_ptr<OggLibraries>& libraries);

}  // namespace mux::graph

#endif
