// The media-graph service's answers that more than one implementation of
// the port gives (the portable engine, the tests' fake): COM and
// DirectShow HRESULTs under names of their own, as winerror.h and
// vfwmsgs.h define them.
#ifndef CONVKIT_MUX_GRAPH_RESULTS_H
#define CONVKIT_MUX_GRAPH_RESULTS_H

#include "mux/media_graph.h"

namespace mux {

constexpr GraphResult kNoInterface = static_cast<GraphResult>(0x80004002u);       // E_NOINTERFACE
constexpr GraphResult kPointer = static_cast<GraphResult>(0x80004003u);           // E_POINTER
constexpr GraphResult kAccessDenied = static_cast<GraphResult>(0x80070005u);      // E_ACCESSDENIED
constexpr GraphResult kNotRegistered = static_cast<GraphResult>(0x80040154u);    // REGDB_E_CLASSNOTREG
constexpr GraphResult kNotInitialized = static_cast<GraphResult>(0x800401F0u);    // CO_E_NOTINITIALIZED
constexpr GraphResult kAlreadyConnected = static_cast<GraphResult>(0x80040204u);  // VFW_E_ALREADY_CONNECTED
constexpr GraphResult kNoDirection = static_cast<GraphResult>(0x80040208u);       // VFW_E_INVALID_DIRECTION
constexpr GraphResult kNotFound = static_cast<GraphResult>(0x80040216u);          // VFW_E_NOT_FOUND
constexpr GraphResult kCannotRender = static_cast<GraphResult>(0x80040218u);      // VFW_E_CANNOT_RENDER
constexpr GraphResult kWrongState = static_cast<GraphResult>(0x80040227u);        // VFW_E_WRONG_STATE
constexpr GraphResult kTypeNotAccepted = static_cast<GraphResult>(0x8004022Au);   // VFW_E_TYPE_NOT_ACCEPTED
constexpr GraphResult kNotInGraph = static_cast<GraphResult>(0x8004025Fu);        // VFW_E_NOT_IN_GRAPH

}  // namespace mux

#endif
