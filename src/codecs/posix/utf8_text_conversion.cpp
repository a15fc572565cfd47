// The POSIX text conversion: names pass as UTF-8 bytes, with the same bound
// on their length as the ANSI conversion on Windows.
#include "codecs/text_conversion.h"
#include "platform/utf16.h"

namespace codecs {
namespace {

class Utf8Conversion final : public TextConversion {
public:
    int to_narrow(const char16_t* text, char* buffer, int size) override {
        return platform::utf8_from_utf16(text, buffer, size);
    }
};

}  // namespace

TextConversion& default_text_conversion() {
    static Utf8Conversion conversion;
    return conversion;
}

}  // namespace codecs
