// A host built by tests/win32/kit/check-kit from the unpacked Windows kit
// alone, by the MinGW link line of the kit's README.txt: it calls the exports
// through lib/mingw's import library and prints their answers, and the
// version resource of each DLL beside it as the system reads it.
//   mingw_host SAMPLES_FOLDER\ WORK_FOLDER\ DLL...
#include <windows.h>

#include <convkit/convkit.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string resource_text(void* block, const char* key) {
    char* value = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + key;
    if (!VerQueryValueA(block, path.c_str(), reinterpret_cast<void**>(&value), &length) || length == 0) return "-";
    return value;
}

void print_version_resource(const char* dll) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(dll, &ignored);
    std::string block(size, '\0');
    if (size == 0 || !GetFileVersionInfoA(dll, 0, size, block.data())) {
        std::printf("resource %s: none\n", dll);
        return;
    }
    std::printf("resource %s: %s | %s | %s | %s\n", dll, resource_text(block.data(), "ProductName").c_str(),
                resource_text(block.data(), "FileVersion").c_str(),
                resource_text(block.data(), "OriginalFilename").c_str(),
                resource_text(block.data(), "LegalCopyright").c_str());
}

std::string in(const char* folder, const char* name) { return std::string(folder) + name; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const char* samples = argv[1];
    const char* work = argv[2];
    std::printf("version: %s\n", get_version());

    std::string ac3 = in(samples, "noise-5.1-32k.ac3");
    long size = -1;
    const int size_result = getfilesize(ac3.data(), &size);
    std::printf("filesize: %d %ld\n", size_result, size);
    AC3_INFO info = {-1, -1, -1};
    const int ac3_result = GetAc3Info(ac3.data(), &info);
    std::printf("ac3: %d %d %d %d\n", ac3_result, info.bitrate, info.channels, info.samplerate);

    std::string log = in(samples, "credits.log");
    long credits = -1, last = -1;
    get_endcredits_pos(log.data(), &credits, &last, 10, 0);
    std::printf("credits: %ld %ld\n", credits, last);

    OggLibraryHandles handles = {nullptr, nullptr, nullptr};
    std::printf("ogg init: %d\n", Kel_Init_Ogg_dll(&handles));
    std::string ogg = in(samples, "tones.ogg"), first = in(work, "1.ogg"), second = in(work, "2.ogg");
    std::printf("cut: %d\n", cut_ogg_file(ogg.data(), first.data(), second.data(), 44100));
    std::printf("ogg close: %d\n", Kel_Close_Ogg_dll(&handles));

    // Room for as many names as a list can hold; each name is the caller's,
    // freed with msvcrt.dll's free, which a MinGW program links.
    static char* names[4096];
    const int count = GetCodecs(names);
    for (int k = 0; k < count; ++k) std::free(names[k]);
    std::printf("codecs: %s\n", count >= 0 && count <= 4096 ? "listed" : "out of range");

    for (int k = 3; k < argc; ++k) print_version_resource(argv[k]);
    return 0;
}
