// File names as the engine meets them: the 8-bit text the muxer is called
// with, the wide text its graph takes them in (MediaGraph::to_wide), and
// the 8-bit name again when a filter opens the file with the C library.
// On POSIX that 8-bit text is UTF-8; in the DLL it is the ANSI code page,
// the text DirectShow's graph converts from (mux/win32/).
#ifndef CONVKIT_MUX_GRAPH_NAME_TEXT_H
#define CONVKIT_MUX_GRAPH_NAME_TEXT_H

#include <string>

namespace mux::graph {

class NameText {
public:
    virtual ~NameText() = default;

    // As MediaGraph::to_wide: the wide form of `name`, terminator included,
    // in `buffer`; the units written, or 0 when it does not fit in `size`
    // units or is no text of this kind.
    virtual int to_wide(const char* name, char16_t* buffer, int size) = 0;
    // The 8-bit name that the zero-terminated wide `name` stands for.
    virtual std::string to_path(const char16_t* name) = 0;
};

// UTF-8 names: the default everywhere but Windows.
NameText& utf8_name_text();

}  // namespace mux::graph

#endif
