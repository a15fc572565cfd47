// The portable engine's filter graph: named filters with pins, and the
// connections between pins. Filters are shared: the graph holds the ones in
// it, and a handle holds the one it names, so a filter outlives its removal
// for as long as a handle to it is held. Pins live as long as their filter.
#ifndef CONVKIT_MUX_GRAPH_FILTER_GRAPH_H
#define CONVKIT_MUX_GRAPH_FILTER_GRAPH_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mux/input/avi_video_input.h"
#include "mux/ogm/ogg_libraries.h"
#include "mux/graph_results.h"
#include "mux/media_graph.h"
#include "platform/failure.h"

namespace mux::graph {

// What flows through a pin; an input pin names what it takes.
enum class Media {
    compressed_video,  // an AVI's video chunks
    picture,           // decoded video
    audio,             // an AVI's audio chunks
    sound,             // decoded audio
    vorbis,            // an Ogg file's Vorbis packets
    muxable,           // a multiplexer input: compressed video or Vorbis
    ogm,               // the multiplexer's Ogg media output
    other,             // an AVI's text or other stream, which nothing plays
};

enum class FilterKind { splitter, decoder, renderer, subtitles, ogg_source, multiplexer, file_writer };

struct FilterNode;

struct PinNode {
    FilterNode* filter = nullptr;  // the owner
    PinDirection direction = PinDirection::input;
    Media media = Media::compressed_video;
    int stream = 0;  // an output's stream in its file
    PinNode* peer = nullptr;
};

// The Ogg file that an Ogg source filter reads: its path, its streams'
// sample rates and lengths, and the libraries that read it.
struct OggInput {
    std::string path;
    std::vector<long> rates;
    std::vector<std::int64_t> samples;
    std::shared_ptr<OggLibraries> libraries;
};

struct FilterNode {
    FilterNode(FilterKind kind, std::u16string name) : kind(kind), name(std::move(name)) {}
    PinNode& add_pin(PinDirection direction, Media media, int stream = 0);

    FilterKind kind;
    std::u16string name;
    std::vector<std::unique_ptr<PinNode>> pins;  // in the filter's order; addresses stay
    bool in_graph = false;
    std::shared_ptr<AviVideoInput> avi;  // a splitter's file
    std::shared_ptr<OggInput> ogg;       // an Ogg source's file
    std::string file_name;               // a file writer's output (UTF-8), empty until set
};

class FilterSet {
public:
    FilterSet() = default;
    // Disconnects every pin, so that filters still held elsewhere point at
    // nothing that is gone.
    ~FilterSet();
    FilterSet(const FilterSet&) = delete;
    FilterSet& operator=(const FilterSet&) = delete;

    // Adds the filter; a name taken already gets " 0001", " 0002"… as
    // the graph builder names duplicates. Fails for a filter in a graph.
    GraphResult add(const std::shared_ptr<FilterNode>& filter);
    // Takes the filter out, its pins disconnected; VFW_E_NOT_FOUND when it
    // is not in this graph.
    GraphResult remove(FilterNode* filter);
    // The filter of exactly that name, or null.
    std::shared_ptr<FilterNode> find(const std::u16string& name) const;
    // ConnectDirect's rules: an output to an input of filters in this
    // graph, both free, the input taking the output's media. A multiplexer
    // offers a new free input once one is taken.
    GraphResult connect(PinNode& output, PinNode& input);
    // Connects two pins that rendering made for each other.
    static void link(PinNode& output, PinNode& input);

    const std::vector<std::shared_ptr<FilterNode>>& filters() const { return filters_; }

private:
    bool contains(const FilterNode* filter) const;
    std::vector<std::shared_ptr<FilterNode>> filters_;
};

// A render or a run that fails throws a GraphFailure: its result for the
// port and the line that tells the user why. The engine's port operations
// catch it (answer_failures in engine_media_graph.cpp), send the line to the
// call's sink and give the result.
class GraphFailure : public platform::Failure {
public:
    GraphFailure(GraphResult result, const std::string& why) : platform::Failure(why), result_(result) {}
    GraphResult result() const { return result_; }

private:
    GraphResult result_;
};

}  // namespace mux::graph

#endif
