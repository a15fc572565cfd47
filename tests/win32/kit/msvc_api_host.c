/* A C front end of the interface built by tests/win32/kit/check-kit from
 * the unpacked kit alone, by the clang-cl line of the kit's README.txt for
 * the C interface: compiled as C for the MSVC ABI and linked with lld-link
 * against lib/msvc/convkitapi.lib. Like msvc_host.cpp it brings its own
 * entry point and output over kernel32 alone (no MSVC runtime here).
 *   msvc_api_host SAMPLES_FOLDER\  (read from the command line) */
#include <convkit/convkit_api.h>

__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size, unsigned long* written,
                                              void* overlapped);
__declspec(dllimport) char* __stdcall GetCommandLineA(void);
__declspec(dllimport) void __stdcall ExitProcess(unsigned code);
/* The compiler refers to it in any program that uses floating point. */
int _fltused = 0;

static void put(const char* text) {
    unsigned long length = 0, written = 0;
    while (text[length] != '\0') ++length;
    WriteFile(GetStdHandle((unsigned long)-11), text, length, &written, 0);
}

static void put_number(long value) {
    char digits[24];
    char* p = digits + sizeof digits;
    unsigned long magnitude = value < 0 ? 0ul - (unsigned long)value : (unsigned long)value;
    *--p = '\0';
    do *--p = (char)('0' + magnitude % 10); while ((magnitude /= 10) != 0);
    if (value < 0) *--p = '-';
    put(p);
}

void host_main(void) {
    static char name[600];
    const char* line = GetCommandLineA();
    const char* samples = line;
    const char* file = "noise-5.1-32k.ac3";
    convkit_context* ctx;
    convkit_ac3* ac3 = 0;
    convkit_status status;
    int n = 0;
    /* The one argument: the second word of the line, unquoted. */
    while (*samples != '\0' && *samples != ' ') ++samples;
    while (*samples == ' ') ++samples;
    while (samples[n] != '\0' && samples[n] != ' ' && n < 500) name[n] = samples[n], ++n;
    while (*file != '\0') name[n++] = *file++;
    name[n] = '\0';
    put("api version: "), put_number(convkit_api_version()), put("\n");
    ctx = convkit_context_new();
    status = convkit_ac3_read(ctx, name, &ac3);
    put("api ac3: "), put_number((long)status), put(" "), put_number(convkit_ac3_bitrate_kbps(ac3)), put(" ");
    put_number(convkit_ac3_channels(ac3)), put(" "), put_number(convkit_ac3_samplerate_hz(ac3)), put("\n");
    convkit_ac3_free(ac3);
    convkit_context_free(ctx);
    ExitProcess(0);
}
