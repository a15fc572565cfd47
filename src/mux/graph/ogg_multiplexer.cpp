/*
 * Builds the two filters unconnected, with their first pins in place; offer_free_input then grows
 * a multiplexer by one input at a time.
 */
#include "mux/graph/ogg_multiplexer.h"

namespace mux::graph {

std::shared_ptr<FilterNode> make_ogg_multiplexer() {
    auto multiplexer = std::make_shared<FilterNode>(FilterKind::multiplexer, u"Ogg Multiplexer");
    multiplexer->add_pin(PinDirection::input, Media::muxable);
    multiplexer->add_pin(PinDirection::output, Media::ogm);
    return multiplexer;
}

void offer_free_input(FilterNode& multiplexer) {
    // Repeated calls add nothing while an input has no peer. A new one lands behind the output, so
    // the inputs are not contiguous in pins.
    for (const auto& pin : multiplexer.pins)
        if (pin->direction == PinDirection::input && pin->peer == nullptr) return;
    multiplexer.add_pin(PinDirection::input, Media::muxable);
}

std::shared_ptr<FilterNode> make_file_writer() {
    auto writer = std::make_shared<FilterNode>(FilterKind::file_writer, u"File Writer");
    writer->add_pin(PinDirection::input, Media::ogm);
    return writer;
}

}  // namespace mux::graph
