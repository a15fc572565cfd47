// The file names a call passes in, and the calls that open, look at and
// remove files by them. Every name the library hands to the system goes
// through here (and through the other platform calls that take a name:
// file_kind.h, file_identity.h, output_place.h, replace_file.h), so that one
// place knows the form a name is in.
//
// The form belongs to the call: the fourteen exports take names in the
// platform's own narrow form (bytes on POSIX, the ANSI code page on
// Windows), as their hosts always gave them; the C interface takes UTF-8 on
// every platform. A call that takes UTF-8 sets a NameFormScope where it
// enters, as it sets its MessageScope; work handed to another thread takes
// the form along (current_name_form() there, then a scope on the new thread).
#ifndef CONVKIT_PLATFORM_FILE_NAMES_H
#define CONVKIT_PLATFORM_FILE_NAMES_H

#include <cstdint>
#include <cstdio>

namespace platform {

enum class NameForm {
    system,  // the platform's narrow names: the ANSI code page on Windows
    utf8,    // UTF-8: on Windows made UTF-16 for the wide calls, long paths in the \\?\ form
};

// This thread's form: `system` outside every scope.
NameForm current_name_form();

// `form` is this thread's from construction to destruction; the one before
// it comes back after.
class NameFormScope {
public:
    explicit NameFormScope(NameForm form);
    ~NameFormScope();
    NameFormScope(const NameFormScope&) = delete;
    NameFormScope& operator=(const NameFormScope&) = delete;

private:
    NameForm previous_;
};

// fopen(name, mode); null with errno set when it cannot be opened.
std::FILE* open_named_file(const char* name, const char* mode);

// remove(name) of a file; false when it could not be removed (also when
// memory runs out for the name's wide form: it throws nothing).
bool remove_named_file(const char* name);

// The length of the regular file `name` (links followed); -1 when it is no
// regular file or cannot be looked at.
std::int64_t regular_file_size(const char* name);

}  // namespace platform

#endif
