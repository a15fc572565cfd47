// The UTF-16 form of a name in the running call's form (platform/file_names.h),
// for the wide calls that every Windows adapter makes with a name.
#ifndef CONVKIT_PLATFORM_WIN32_WIDE_NAMES_H
#define CONVKIT_PLATFORM_WIN32_WIDE_NAMES_H

#include <string>

namespace platform {

// A name of the system form is read in the code page the ANSI calls use
// (the ANSI one, or OEM after SetFileApisToOEM), so that the wide call sees
// what the ANSI call would have, limits included. A UTF-8 name whose full
// path reaches MAX_PATH is given as that full path in the \\?\ form (the
// \\?\UNC form for a share), which the wide calls take up to 32767
// characters long.
std::wstring wide_name(const char* name);

// `name` made absolute as GetFullPathNameW makes it (a \\?\ name stays as
// it is); empty when it cannot be.
std::wstring full_wide_path(const std::wstring& name);

}  // namespace platform

#endif
