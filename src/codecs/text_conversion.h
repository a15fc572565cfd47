// Wide text to the 8-bit text that the compressor lists deliver: the ANSI
// code page on Windows, UTF-8 elsewhere.
#ifndef CONVKIT_CODECS_TEXT_CONVERSION_H
#define CONVKIT_CODECS_TEXT_CONVERSION_H

namespace codecs {

class TextConversion {
public:
    virtual ~TextConversion() = default;

    // WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, size, NULL, NULL):
    // the 8-bit form of the zero-terminated `text`, terminator included, in
    // `buffer`; the bytes written, or 0 when the whole text does not fit in
    // `size` bytes (the buffer may then hold a part of it, unterminated).
    virtual int to_narrow(const char16_t* text, char* buffer, int size) = 0;
};

// WideCharToMultiByte in the DLL, UTF-16 to UTF-8 everywhere else.
TextConversion& default_text_conversion();

}  // namespace codecs

#endif
