// File names in the engine's graph. The graph takes names as UTF-16, as
// DirectShow does; on POSIX a file name is any string of bytes of any
// length, so the engine's wide form keeps every byte: well-formed UTF-8
// becomes its UTF-16 text, and each other byte b an unpaired low surrogate
// U+DC00 + b, which no text holds and which turns back into b.
#ifndef CONVKIT_MUX_GRAPH_ENGINE_NAMES_H
#define CONVKIT_MUX_GRAPH_ENGINE_NAMES_H

#include <string>

namespace mux::graph {

std::u16string wide_from_file_name(const std::string& name);

// The bytes `wide_from_file_name` was given.
std::string file_name_from_wide(const char16_t* wide);

}  // namespace mux::graph

#endif
