// Makes the muxes of a case list through convkit.dll, as the POSIX build's
// mux_reference makes them (see support/mux_case_runs.h):
//   mux_host [--threads N] [--label L] [--code-page CP] DIR LIST
// Names in LIST are UTF-8; each is passed to the DLL in the ANSI code page,
// as a host passes them, and a name that code page cannot spell fails the
// run. '@' is read as L ("dll"); the results go to DIR\LIST.L.results. With
// --threads the cases run N at a time on threads of this one process; with
// --code-page the run fails unless Wine gave it that ANSI code page.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <string>

#include "convkit_dll.h"
#include "support/mux_case_runs.h"

namespace {

// The ANSI form of UTF-8 `text`; false when the code page lacks one of
// its characters.
bool to_ansi(const std::string& text, std::string& ansi) {
    std::wstring wide(text.size() + 1, L'\0');
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(), -1, &wide[0],
                                          static_cast<int>(wide.size()));
    if (units == 0) return false;
    BOOL lossy = FALSE;
    ansi.assign(wide.size() * 2 + 1, '\0');
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, &ansi[0],
                                          static_cast<int>(ansi.size()), nullptr, &lossy);
    if (bytes == 0 || lossy) return false;
    ansi.resize(static_cast<std::size_t>(bytes) - 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int threads = 1;
    std::string label = "dll";
    unsigned code_page = 0;
    int k = 1;
    for (; k + 1 < argc && argv[k][0] == '-'; k += 2) {
        const std::string option = argv[k];
        if (option == "--threads") threads = std::atoi(argv[k + 1]);
        else if (option == "--label") label = argv[k + 1];
        else if (option == "--code-page") code_page = static_cast<unsigned>(std::atoi(argv[k + 1]));
        else break;
    }
    if (argc - k != 2 || threads < 1) {
        std::cerr << "usage: mux_host [--threads N] [--label L] [--code-page CP] DIR LIST\n";
        return 2;
    }
    if (code_page != 0 && GetACP() != code_page) {
        std::cerr << "mux_host: the ANSI code page is " << GetACP() << ", not " << code_page << "\n";
        return 1;
    }
    const std::string dir = argv[k], list = dir + "\\" + argv[k + 1];
    auto combine = ConvkitDll::get().bind<exported::CombineAviOggFn>(exported::kCombineAviOgg);
    if (combine == nullptr) {
        std::cerr << "mux_host: convkit.dll has no combine_avi_ogg\n";
        return 1;
    }
    const auto cases = testing_support::read_mux_cases(list);
    std::atomic<bool> spelled{!cases.empty()};
    const auto in_dir = [&](const std::string& name) {
        std::string ansi;
        if (!to_ansi(name, ansi)) {
            std::cerr << "mux_host: code page " << GetACP() << " cannot spell " << name << "\n";
            spelled = false;
        }
        for (char& c : ansi)
            if (c == '/') c = '\\';
        return dir + "\\" + ansi;
    };
    const auto call = [combine](std::string avi, std::string ogg, std::string out, long split_ms) {
        return combine(&avi[0], &ogg[0], &out[0], split_ms);
    };
    const auto outcomes = testing_support::run_mux_cases(cases, label, in_dir, call, threads);
    if (!testing_support::write_mux_results(list + "." + label + ".results", cases, outcomes)) return 1;
    std::cout << "mux_host: " << cases.size() << " muxes, " << threads << " at a time, code page " << GetACP()
              << "\n";
    return spelled ? 0 : 1;
}
