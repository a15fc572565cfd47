// File names as the engine meets them: the 8-bit name the muxer is called
// with, the wide text its graph takes them in (MediaGraph::to_wide), and
// the 8-bit name again when a filter opens the file with the C library.
// On POSIX a name is bytes of any length (engine_names.h); in the DLL it
// is text of the ANSI code page, converted as DirectShow's graph converts
// it (mux/win32/).
#ifndef CONVKIT_MUX_GRAPH_NAME_TEXT_H
#define CONVKIT_MUX_GRAPH_NAME_TEXT_H

#include <string>

namespace mux::graph {

class NameText {
public:
    virtual ~NameText() = default;

    // As MediaGraph::to_wide: the wide form of `name` in `wide`; false when
    // there is none.
    virtual bool to_wide(const char* name, std::u16string& wide) = 0;
    // The 8-bit name that the zero-terminated wide `name` stands for.
    virtual std::string to_path(const char16_t* name) = 0;
};

// Names as bytes: the default everywhere but Windows.
NameText& byte_name_text();

}  // namespace mux::graph

#endif
