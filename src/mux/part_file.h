// The names of the two parts of a split output: the part's index put in
// front of the extension, film.ogm → film0.ogm and film1.ogm.
#ifndef CONVKIT_MUX_PART_FILE_H
#define CONVKIT_MUX_PART_FILE_H

#include <string>

namespace mux {

// `name` with the decimal `index` put in front of its last '.' (a.b.ogm →
// a.b0.ogm). Only a '.' inside the file's own name counts, and not one that
// begins it: a name without one gets the index at its end (film → film0,
// dir.d/film → dir.d/film0, .ogm → .ogm0). Any length.
std::string part_file_name(const char* name, int index);

// Renames the file `name` to part_file_name(name, index), replacing a file
// of that name, on every platform. 0 on success, -1 when the file could not
// be renamed (both names are then as they were).
int rename_part_file(const char* name, int index);

}  // namespace mux

#endif
