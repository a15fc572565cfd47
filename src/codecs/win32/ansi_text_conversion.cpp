// Wide text to the ANSI code page, as Windows converts it.
#include <windows.h>

#include "codecs/text_conversion.h"

namespace codecs {
namespace {

class AnsiConversion final : public TextConversion {
public:
    int to_narrow(const char16_t* text, char* buffer, int size) override {
        return WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(text), -1, buffer, size, nullptr,
                                   nullptr);
    }
};

}  // namespace

TextConversion& default_text_conversion() {
    static AnsiConversion conversion;
    return conversion;
}

}  // namespace codecs
