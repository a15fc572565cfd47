/*
 * Renders an Ogg file into the graph in two stages, so that the graph changes only once the file
 * is known to be usable. render_ogg first makes sure that a multiplexer input is free and the
 * libraries are loaded, then read_streams goes through the whole file and fills an OggInput with
 * each stream's rate and length. Only then is a source node built around that OggInput, with one
 * output pin per stream, and each pin is connected to a free input. Problems with the file or the
 * libraries are thrown as GraphFailure, while a refused connection comes back as a result code.
 */
#include "mux/graph/ogg_source_filter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "mux/input/ogg_lengths.h"
#include "mux/input/ogg_source.h"
#include "platform/messages.h"
#include "platform/owned_file.h"

namespace mux::graph {
namespace {

// Takes the first unconnected input in the order of the graph's filters and pins. The pointer
// belongs to its filter, so it must not outlive it.
PinNode* free_multiplexer_input(const FilterSet& graph) {
    for (const auto& filter : graph.filters())
        if (filter->kind == FilterKind::multiplexer)
            for (const auto& pin : filter->pins)
                if (pin->direction == PinDirection::input && pin->peer == nullptr) return pin.get();
    return nullptr;
}

// Reads errno, so it must be called straight after the failed open. Anything but EACCES counts as
// a missing file.
[[noreturn]] void cannot_open(const std::string& path) {
    throw GraphFailure(errno == EACCES ? kAccessDenied : kFileNotFound, path + ": cannot be opened");
}

// Opens the file and reads it through once, for each stream's length: in
// large blocks for a file without surprises, else packet by packet.
GraphResult read_streams(const OggLibraries& libraries, OggInput& input) {
    OggSource source(libraries.table());
    errno = 0;
    // Tried before the source opens the file, so that a path that cannot be opened is told apart
    // from a file that is not Ogg.
    if (!platform::open_file(input.path.c_str(), "rb")) cannot_open(input.path);
    if (!source.open(input.path.c_str()))
        throw GraphFailure(source.streams().empty() && source.left_out().empty() ? kUnknownFileType : kUnsupportedStream,
                           source.error());
    for (const VorbisStream& stream : source.streams()) input.rates.push_back(stream.rate);
    // On false the lengths are started again from 0 and counted below, so nothing left in
    // input.samples by this call is used.
    if (!clean_stream_lengths(libraries.table(), input.path, source.streams(), source.left_out_serials(),
                              input.samples)) {
        input.samples.assign(source.streams().size(), 0);
        source.keep_data(false);
        SourcePacket packet;
        int result;
        // A stream's length is the furthest packet end seen: ends of 1024, 2048 and 1900 give
        // 2048. A stream without data packets keeps 0.
        while ((result = source.next(packet)) == 1)
            input.samples[packet.stream] = std::max(input.samples[packet.stream], packet.end);
        if (result < 0) throw GraphFailure(kInvalidFileFormat, source.error());
    }
    // As DirectShow renders what it can: the other streams stay unconnected.
    // One message a codec, however many streams of it a file begins.
    std::vector<std::pair<std::string, std::size_t>> codecs;
    // Counts in order of first appearance: Theora, Opus, Theora gives Theora 2, Opus 1, and so two
    // warnings.
    for (const formats::ogg::StreamCodec& codec : source.left_out()) {
        auto same = std::find_if(codecs.begin(), codecs.end(), [&](const auto& c) { return c.first == codec.name; });
        if (same == codecs.end()) codecs.emplace_back(codec.name, 1);
        else ++same->second;
    }
    for (const auto& [codec, count] : codecs)
        platform::say(platform::MessageLevel::warning,
                      input.path + ": " +
                          (count == 1 ? "a stream of " + codec + " is"
                                      : std::to_string(count) + " streams of " + codec + " are") +
                          " left out; only Vorbis streams are muxed");
    return source.left_out().empty() ? kOk : kPartialRender;
}

}  // namespace

GraphResult render_ogg(FilterSet& graph, const std::string& path, const std::u16string& name,
                       platform::ModuleLoader& loader, std::shared_ptr<OggLibraries>& libraries) {
    // Checked first, as reading a long file through would be wasted work if nothing could take its
    // streams.
    if (free_multiplexer_input(graph) == nullptr)
        throw GraphFailure(kCannotRender,
                           path + ": an Ogg file renders only into an Ogg multiplexer, and none has a free input");
    if (libraries == nullptr) libraries = std::make_shared<OggLibraries>(loader);
    if (!libraries->ok()) throw GraphFailure(kModuleNotFound, path + ": " + libraries->error());
    auto input = std::make_shared<OggInput>();
    input->path = path;
    input->libraries = libraries;
    const GraphResult read = read_streams(*libraries, *input);
    if (failed(read)) return read;

    auto source = std::make_shared<FilterNode>(FilterKind::ogg_source, name);
    source->ogg = input;
    // The pin's number is the stream's index, the same one that orders rates and samples in the
    // OggInput.
    for (std::size_t i = 0; i < input->rates.size(); ++i)
        source->add_pin(PinDirection::output, Media::vorbis, static_cast<int>(i));
    graph.add(source);
    for (const auto& pin : source->pins) {
        // Looked up anew for each pin, because the input found for the pin before is now taken.
        PinNode* free_input = free_multiplexer_input(graph);
        const GraphResult result = free_input != nullptr ? graph.connect(*pin, *free_input) : kCannotRender;
        if (failed(result)) {
            // The source goes as a whole when one stream cannot be connected, rather than staying
            // with only some of them.
            graph.remove(source.get());
            return result;
        }
    }
    return read;
}

}  // namespace mux::graph
