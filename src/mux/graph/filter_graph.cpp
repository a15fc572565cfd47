/*
 * Keeps the filters of one graph and joins their pins in pairs that point at each other. A peer is
 * a bare pointer and a filter may die once the set lets go of it, so remove() and the destructor
 * clear both ends of its links first. connect() checks two pins and then hands them to link(),
 * which checks nothing. The in_graph flag keeps a filter in one set at a time.
 */
#include "mux/graph/filter_graph.h"

#include <algorithm>
#include <cstdio>

#include "mux/graph/ogg_multiplexer.h"

namespace mux::graph {
namespace {

void disconnect(FilterNode& filter) {
    for (auto& pin : filter.pins) {
        if (pin->peer != nullptr) pin->peer->peer = nullptr;
        pin->peer = nullptr;
    }
}

bool takes(Media wanted, Media offered) {
    if (wanted == Media::muxable) return offered == Media::compressed_video || offered == Media::vorbis;
    return wanted == offered;
}

// The multiplexer writes one video stream.
bool has_video_input(const FilterNode& filter) {
    for (const auto& pin : filter.pins)
        if (pin->direction == PinDirection::input && pin->peer != nullptr && pin->peer->media == Media::compressed_video)
            return true;
    return false;
}

}  // namespace

PinNode& FilterNode::add_pin(PinDirection direction, Media media, int stream) {
    auto pin = std::make_unique<PinNode>();
    pin->filter = this;
    pin->direction = direction;
    pin->media = media;
    pin->stream = stream;
    pins.push_back(std::move(pin));
    return *pins.back();
}

FilterSet::~FilterSet() {
    for (auto& filter : filters_) {
        disconnect(*filter);
        filter->in_graph = false;
    }
}

bool FilterSet::contains(const FilterNode* filter) const {
    return std::any_of(filters_.begin(), filters_.end(), [&](const auto& f) { return f.get() == filter; });
}

GraphResult FilterSet::add(const std::shared_ptr<FilterNode>& filter) {
    if (filter == nullptr) return kPointer;
    if (filter->in_graph) return kInvalidArgument;
    const std::u16string base = filter->name;
    // Each try starts from the name the filter came with: with "A" and "A 0001" taken, it becomes
    // "A 0002". The filter keeps that name after its removal.
    for (int n = 1; find(filter->name) != nullptr; ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, " %04d", n);
        filter->name = base + std::u16string(suffix, suffix + std::char_traits<char>::length(suffix));
    }
    filter->in_graph = true;
    filters_.push_back(filter);
    return kOk;
}

GraphResult FilterSet::remove(FilterNode* filter) {
    if (filter == nullptr) return kPointer;
    const auto at = std::find_if(filters_.begin(), filters_.end(), [&](const auto& f) { return f.get() == filter; });
    if (at == filters_.end()) return kNotFound;
    disconnect(*filter);
    filter->in_graph = false;
    filters_.erase(at);
    return kOk;
}

std::shared_ptr<FilterNode> FilterSet::find(const std::u16string& name) const {
    for (const auto& filter : filters_)
        if (filter->name == name) return filter;
    return nullptr;
}

GraphResult FilterSet::connect(PinNode& output, PinNode& input) {
    if (output.direction != PinDirection::output || input.direction != PinDirection::input) return kNoDirection;
    if (!contains(output.filter) || !contains(input.filter)) return kNotInGraph;
    if (output.peer != nullptr || input.peer != nullptr) return kAlreadyConnected;
    if (!takes(input.media, output.media)) return kTypeNotAccepted;
    const bool into_multiplexer = input.filter->kind == FilterKind::multiplexer;
    // takes() lets compressed video into any free multiplexer input, so a second video is turned
    // away here. The test comes before link(), after which the new pin would find itself.
    if (into_multiplexer && output.media == Media::compressed_video && has_video_input(*input.filter))
        return kTypeNotAccepted;
    link(output, input);
    // The spare input is now used up, so another is offered. Pins joined by link() alone get none
    // from it.
    if (into_multiplexer) offer_free_input(*input.filter);
    return kOk;
}

void FilterSet::link(PinNode& output, PinNode& input) {
    output.peer = &input;
    input.peer = &output;
}

}  // namespace mux::graph
