// A host built by tests/win32/kit/check-kit from the unpacked Windows kit
// alone, by the clang-cl link line of the kit's README.txt: compiled for the
// MSVC ABI (so convkit.h's declarations take MSVC's decorated names) and
// linked with lld-link against lib/msvc/convkit.lib. No MSVC runtime is
// installed here, so the program brings its own entry point and output over
// kernel32 alone; it prints the same lines as the MinGW host.
//   msvc_host SAMPLES_FOLDER\ WORK_FOLDER\  (read from the command line)
#include <convkit/convkit.h>

extern "C" {
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size, unsigned long* written,
                                              void* overlapped);
__declspec(dllimport) char* __stdcall GetCommandLineA();
__declspec(dllimport) void* __stdcall GetModuleHandleA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) void __stdcall ExitProcess(unsigned code);
// The compiler refers to this symbol in any program that uses floating point,
// and calls memset to clear local arrays: both come from the C runtime
// otherwise.
int _fltused = 0;
void* memset(void* to, int value, decltype(sizeof 0) count) {
    for (volatile unsigned char* p = static_cast<unsigned char*>(to); count-- != 0;) *p++ = static_cast<unsigned char>(value);
    return to;
}
}

namespace {

constexpr unsigned long kStandardOutput = static_cast<unsigned long>(-11);

void put(const char* text) {
    unsigned long length = 0, written = 0;
    while (text[length] != '\0') ++length;
    WriteFile(GetStdHandle(kStandardOutput), text, length, &written, nullptr);
}

void put(long value) {
    char digits[24];
    char* p = digits + sizeof digits;
    *--p = '\0';
    const bool negative = value < 0;
    unsigned long magnitude = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do *--p = static_cast<char>('0' + magnitude % 10); while ((magnitude /= 10) != 0);
    if (negative) *--p = '-';
    put(p);
}

// Text storage for the two folder arguments and the file names made from them.
struct Name {
    char text[520];
    void set(const char* folder, const char* file) {
        int n = 0;
        for (const char* p = folder; *p != '\0' && n < 259; ++p) text[n++] = *p;
        for (const char* p = file; *p != '\0' && n < 519; ++p) text[n++] = *p;
        text[n] = '\0';
    }
};

// The program's two arguments, separated by spaces, none quoted.
void arguments(char* line, char*& samples, char*& work) {
    char* words[3] = {nullptr, nullptr, nullptr};
    int count = 0;
    for (char* p = line; *p != '\0' && count < 3;) {
        while (*p == ' ') *p++ = '\0';
        if (*p == '\0') break;
        words[count++] = p;
        while (*p != '\0' && *p != ' ') ++p;
    }
    samples = words[1] != nullptr ? words[1] : const_cast<char*>("");
    work = words[2] != nullptr ? words[2] : const_cast<char*>("");
}

char* g_names[4096];

}  // namespace

extern "C" void host_main() {
    char* samples = nullptr;
    char* work = nullptr;
    arguments(GetCommandLineA(), samples, work);
    put("version: ");
    put(get_version());
    put("\n");

    Name ac3;
    ac3.set(samples, "noise-5.1-32k.ac3");
    long size = -1;
    const int size_result = getfilesize(ac3.text, &size);
    put("filesize: "), put(static_cast<long>(size_result)), put(" "), put(size), put("\n");
    AC3_INFO info = {-1, -1, -1};
    const int ac3_result = GetAc3Info(ac3.text, &info);
    put("ac3: "), put(static_cast<long>(ac3_result)), put(" "), put(static_cast<long>(info.bitrate)), put(" ");
    put(static_cast<long>(info.channels)), put(" "), put(static_cast<long>(info.samplerate)), put("\n");

    Name log;
    log.set(samples, "credits.log");
    long credits = -1, last = -1;
    get_endcredits_pos(log.text, &credits, &last, 10, 0);
    put("credits: "), put(credits), put(" "), put(last), put("\n");

    OggLibraryHandles handles = {nullptr, nullptr, nullptr};
    put("ogg init: "), put(static_cast<long>(Kel_Init_Ogg_dll(&handles))), put("\n");
    Name ogg, first, second;
    ogg.set(samples, "tones.ogg");
    first.set(work, "1.ogg");
    second.set(work, "2.ogg");
    put("cut: "), put(static_cast<long>(cut_ogg_file(ogg.text, first.text, second.text, 44100))), put("\n");
    put("ogg close: "), put(static_cast<long>(Kel_Close_Ogg_dll(&handles))), put("\n");

    // The names live on msvcrt.dll's heap: they go back to its free, as
    // README.txt tells a host of another runtime.
    using Free = void(__cdecl*)(void*);
    const Free msvcrt_free = reinterpret_cast<Free>(GetProcAddress(GetModuleHandleA("msvcrt.dll"), "free"));
    const int count = GetCodecs(g_names);
    for (int k = 0; k < count; ++k) msvcrt_free(g_names[k]);
    put("codecs: "), put(msvcrt_free != nullptr && count >= 0 && count <= 4096 ? "listed" : "out of range"), put("\n");
    ExitProcess(0);
}
