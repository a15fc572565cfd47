// The names of the two parts of a split output: the part's index put in
// front of the extension, film.ogm → film0.ogm and film1.ogm.
#ifndef CONVKIT_MUX_PART_FILE_H
#define CONVKIT_MUX_PART_FILE_H

#include <string>

namespace mux {

// `name` with the decimal `index` put in front of the last '.' of the
// file's own name (a.b.ogm → a.b0.ogm), also one that begins it
// (dir/.ogm → dir/0.ogm); a name without one gets the index at its end
// (film → film0, dir.d/film → dir.d/film0). Any length. On Windows the
// name is read by characters of the ANSI code page, so a double-byte
// character whose second byte is 0x5C is not taken for a '\'.
std::string part_file_name(const char* name, int index);

}  // namespace mux

#endif
