// Every result the muxer and its media-graph services answer with: COM,
// Win32 (as HRESULT_FROM_WIN32 makes them) and DirectShow HRESULTs under
// one name each, as winerror.h and vfwmsgs.h define them.
#ifndef CONVKIT_MUX_GRAPH_RESULTS_H
#define CONVKIT_MUX_GRAPH_RESULTS_H

#include <cstdint>

namespace mux {

// Negative is a failure, 0 (S_OK) and positive values (S_FALSE…) successes.
using GraphResult = std::int32_t;

constexpr bool failed(GraphResult result) { return result < 0; }

// The muxer gives five of them for refusals of its own:
// - kPointer: a name is missing;
// - kAbort: the graph gave up before its streams ended (also what
//   wait_for_completion() gives when its time-out ran out);
// - kPartNotWritten: a part's file could not be created beside its name,
//   or not be put in place;
// - kInvalidArgument: an output, or a part, would be one of the inputs;
// - kNameNotConvertible: a name is too long for the graph (Windows:
//   kWideNameSize wide units) or the file system, or is no text of the
//   ANSI code page;
// - kOutputNotAFile: a split's OUT or part name is something other than a
//   regular file (a device, a pipe, a folder).
constexpr GraphResult kOk = 0;                                                      // S_OK
constexpr GraphResult kPartialRender = 0x00040242;                                  // VFW_S_PARTIAL_RENDER
constexpr GraphResult kNoInterface = static_cast<GraphResult>(0x80004002u);         // E_NOINTERFACE
constexpr GraphResult kPointer = static_cast<GraphResult>(0x80004003u);             // E_POINTER
constexpr GraphResult kAbort = static_cast<GraphResult>(0x80004004u);               // E_ABORT
constexpr GraphResult kUnexpected = static_cast<GraphResult>(0x8000FFFFu);          // E_UNEXPECTED
constexpr GraphResult kNotRegistered = static_cast<GraphResult>(0x80040154u);       // REGDB_E_CLASSNOTREG
constexpr GraphResult kNotInitialized = static_cast<GraphResult>(0x800401F0u);      // CO_E_NOTINITIALIZED
constexpr GraphResult kFileNotFound = static_cast<GraphResult>(0x80070002u);        // ERROR_FILE_NOT_FOUND
constexpr GraphResult kAccessDenied = static_cast<GraphResult>(0x80070005u);        // E_ACCESSDENIED
constexpr GraphResult kOutOfMemory = static_cast<GraphResult>(0x8007000Eu);         // E_OUTOFMEMORY
constexpr GraphResult kWriteFault = static_cast<GraphResult>(0x8007001Du);          // ERROR_WRITE_FAULT
constexpr GraphResult kPartNotWritten = static_cast<GraphResult>(0x80070052u);      // ERROR_CANNOT_MAKE
constexpr GraphResult kInvalidArgument = static_cast<GraphResult>(0x80070057u);     // E_INVALIDARG
constexpr GraphResult kModuleNotFound = static_cast<GraphResult>(0x8007007Eu);      // ERROR_MOD_NOT_FOUND
constexpr GraphResult kNameNotConvertible = static_cast<GraphResult>(0x800700CEu);  // ERROR_FILENAME_EXCED_RANGE
constexpr GraphResult kOutputNotAFile = static_cast<GraphResult>(0x800700DEu);      // ERROR_BAD_FILE_TYPE
constexpr GraphResult kAlreadyConnected = static_cast<GraphResult>(0x80040204u);    // VFW_E_ALREADY_CONNECTED
constexpr GraphResult kNoDirection = static_cast<GraphResult>(0x80040208u);         // VFW_E_INVALID_DIRECTION
constexpr GraphResult kNotConnected = static_cast<GraphResult>(0x80040209u);        // VFW_E_NOT_CONNECTED
constexpr GraphResult kNotFound = static_cast<GraphResult>(0x80040216u);            // VFW_E_NOT_FOUND
constexpr GraphResult kCannotRender = static_cast<GraphResult>(0x80040218u);        // VFW_E_CANNOT_RENDER
constexpr GraphResult kWrongState = static_cast<GraphResult>(0x80040227u);          // VFW_E_WRONG_STATE
constexpr GraphResult kTypeNotAccepted = static_cast<GraphResult>(0x8004022Au);     // VFW_E_TYPE_NOT_ACCEPTED
constexpr GraphResult kInvalidFileFormat = static_cast<GraphResult>(0x8004022Fu);   // VFW_E_INVALID_FILE_FORMAT
constexpr GraphResult kUnknownFileType = static_cast<GraphResult>(0x80040240u);     // VFW_E_UNKNOWN_FILE_TYPE
constexpr GraphResult kNotInGraph = static_cast<GraphResult>(0x8004025Fu);          // VFW_E_NOT_IN_GRAPH
constexpr GraphResult kUnsupportedStream = static_cast<GraphResult>(0x80040265u);   // VFW_E_UNSUPPORTED_STREAM

}  // namespace mux

#endif
