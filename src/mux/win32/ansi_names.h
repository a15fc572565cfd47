// File names of the DLL's muxer: text of the ANSI code page, in wide text
// for the graph (at most kWideNameSize units with the terminator, as
// DirectShow's graph takes them) and back for the C runtime.
#ifndef CONVKIT_MUX_WIN32_ANSI_NAMES_H
#define CONVKIT_MUX_WIN32_ANSI_NAMES_H

#include <windows.h>

#include <string>

#include "mux/media_graph.h"

namespace mux {

// MultiByteToWideChar(CP_ACP, 0, name, -1, buffer, kWideNameSize).
inline bool ansi_to_wide(const char* name, std::u16string& wide) {
    WCHAR buffer[kWideNameSize];
    if (MultiByteToWideChar(CP_ACP, 0, name, -1, buffer, kWideNameSize) == 0) return false;
    wide.assign(reinterpret_cast<const char16_t*>(buffer));
    return true;
}

// The ANSI text of wide `name` (empty when it has none).
inline std::string ansi_from_wide(const char16_t* name) {
    const WCHAR* text = reinterpret_cast<const WCHAR*>(name);
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string ansi(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, &ansi[0], size, nullptr, nullptr);
    ansi.resize(static_cast<std::size_t>(size) - 1);
    return ansi;
}

}  // namespace mux

#endif
