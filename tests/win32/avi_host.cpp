// Asks convkit.dll's three AVI functions about each file that LIST names
// (one name a line), as a host does, one line a file:
//   avi_host LIST
// "NAME rate count duration | key frames at 0, 1 and 5 s | size walks"
// goes to standard output before the next file is opened, so a file that
// brings the process down is the one after the last line written.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "convkit_dll.h"

namespace {

using GetAviInfoFn = int(__cdecl*)(char*, double*, long*, long*);
using GetNearestKeyframeFn = int(__cdecl*)(char*, int, long*, double*);
using Filesize2FrameFn = int(__cdecl*)(char*, long, int, long*);

}  // namespace

int main(int argc, char** argv) {
    // A fault inside the platform's AVIFile must end the process, not open
    // a debugger's dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    auto get_avi_info = ConvkitDll::get().bind<GetAviInfoFn>("?get_avi_info@@YAHPADPANPAJ2@Z");
    auto get_nearest_keyframe = ConvkitDll::get().bind<GetNearestKeyframeFn>("?get_nearest_keyframe@@YAHPADHPAJPAN@Z");
    auto filesize2frame = ConvkitDll::get().bind<Filesize2FrameFn>("?filesize2frame@@YAHPADJHPAJ@Z");
    if (get_avi_info == nullptr || get_nearest_keyframe == nullptr || filesize2frame == nullptr) {
        std::fprintf(stderr, "avi_host: convkit.dll lacks an AVI function\n");
        return 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: avi_host LIST\n");
        return 2;
    }
    std::ifstream list(argv[1]);
    std::string name;
    while (std::getline(list, name)) {
        const std::string shown = name;
        double rate = -1;
        long count = -1, duration = -1;
        get_avi_info(&name[0], &rate, &count, &duration);
        std::printf("%s %g %ld %ld |", shown.c_str(), rate, count, duration);
        for (int seconds : {0, 1, 5}) {
            long key = -99;
            double key_rate = -1;
            get_nearest_keyframe(&name[0], seconds, &key, &key_rate);
            std::printf(" %ld", key);
        }
        std::printf(" |");
        for (long limit : {0L, 4000L, 2000000000L}) {
            long frame = -99;
            const int status = filesize2frame(&name[0], limit, 128, &frame);
            std::printf(" %d:%ld", status, frame);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
