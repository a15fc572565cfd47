#include "codecs/name_buffer.h"

#include <cstring>

namespace codecs {

char* NameBuffer::copy(const char16_t* text) {
    // The result is not examined: a text that does not fit leaves what the
    // conversion wrote, and WideCharToMultiByte leaves that unterminated, so
    // the last byte is always made a terminator before strdup reads the buffer.
    conversion_.to_narrow(text, bytes_, kSize);
    bytes_[kSize - 1] = '\0';
    return strdup(bytes_);
}

}  // namespace codecs
