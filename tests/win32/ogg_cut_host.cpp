// Makes the cuts that tests/interop's ogg_cut_reference listed, through
// convkit.dll, with the Ogg modules of the program's own folder:
//   ogg_cut_host DIR
// For each line of DIR\cases.tsv it cuts with '@' in the output names read
// as "dll", leaves the cut's diagnostics in DIR\NAME.dll.err and a line
// "NAME RESULT" in DIR\dll.results. Exits 1 when the modules do not bind.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "convkit_dll.h"

namespace {

using exported::CutOggFileFn;

std::string in_dir(const std::string& dir, std::string name) {
    const auto at = name.find('@');
    if (at != std::string::npos) name.replace(at, 1, "dll");
    for (char& c : name)
        if (c == '/') c = '\\';
    return dir + "\\" + name;
}

// The cut with stderr, which the DLL shares with this program through
// msvcrt.dll, sent to `err_file`.
int cut_with_diagnostics_to(CutOggFileFn cut, std::string input, std::string first, std::string second, long point,
                            const std::string& err_file) {
    std::fflush(stderr);
    const int saved = _dup(2);
    const int err = _open(err_file.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0644);
    _dup2(err, 2);
    _close(err);
    const int result = cut(&input[0], &first[0], &second[0], point);
    std::fflush(stderr);
    _dup2(saved, 2);
    _close(saved);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ogg_cut_host DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    const ConvkitDll& dll = ConvkitDll::get();
    auto init = dll.bind<exported::KelInitFn>(exported::kKelInit);
    auto close = dll.bind<exported::KelCloseFn>(exported::kKelClose);
    auto cut = dll.bind<CutOggFileFn>(exported::kCutOggFile);
    OggLibraryHandles handles{nullptr, nullptr, nullptr};
    if (init == nullptr || close == nullptr || cut == nullptr || init(&handles) != 0 || handles.ogg == nullptr ||
        handles.vorbis == nullptr || handles.vorbisenc == nullptr) {
        std::cerr << "ogg_cut_host: the Ogg modules did not bind\n";
        return 1;
    }
    std::ifstream list(dir + "\\cases.tsv");
    std::ofstream results(dir + "\\dll.results", std::ios::binary);
    std::string line;
    int cuts = 0;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string name, input, first, second;
        long point = 0;
        std::getline(fields, name, '\t');
        std::getline(fields, input, '\t');
        std::getline(fields, first, '\t');
        std::getline(fields, second, '\t');
        fields >> point;
        const int result = cut_with_diagnostics_to(cut, in_dir(dir, input), in_dir(dir, first), in_dir(dir, second),
                                                   point, dir + "\\" + name + ".dll.err");
        results << name << ' ' << result << '\n';
        ++cuts;
    }
    close(&handles);
    std::cout << "ogg_cut_host: " << cuts << " cuts\n";
    return cuts > 0 ? 0 : 1;
}
