// The one name buffer of a compressor-list call and the copies made from it.
#ifndef CONVKIT_CODECS_NAME_BUFFER_H
#define CONVKIT_CODECS_NAME_BUFFER_H

#include "codecs/text_conversion.h"

namespace codecs {

// A delivered name holds at most 127 bytes before its terminator.
class NameBuffer {
public:
    static constexpr int kSize = 128;

    explicit NameBuffer(TextConversion& conversion) : conversion_(conversion) {}

    // Converts `text` into the buffer, bounded by its size, and returns a
    // strdup copy that the caller owns (null when memory ran out). A text
    // whose 8-bit form does not fit is delivered as far as the conversion
    // got with it, cut at the buffer's last byte.
    char* copy(const char16_t* text);

private:
    TextConversion& conversion_;
    // Reused for every name and not cleared between them; zeroed once so
    // that nothing uninitialised can ever be copied.
    char bytes_[kSize] = {};
};

}  // namespace codecs

#endif
