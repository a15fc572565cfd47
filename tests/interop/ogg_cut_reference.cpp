// Makes the interop cut cases with this build's cutter, for a comparison
// with another build of it (the DLL under Wine, tests/win32):
//   ogg_cut_reference DIR
// writes each case's input into DIR, and DIR/cases.tsv with one line a cut:
//   name  input  first  second  cut point  result it must give
// (names relative to DIR; '@' in an output name stands for the build that
// cuts, here "posix"). Each cut of this build leaves its halves,
// DIR/NAME.posix.err (its diagnostics) and a line "NAME RESULT" in
// DIR/posix.results. Exits 1 when a cut's result is not the one listed.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "ogg/cut_ogg_file.h"
#include "support/files.h"
#include "support/ogg_cut_cases.h"
#include "support/ogg_table.h"

namespace {

struct Cut {
    std::string name, input, first, second;
    long cut;
    int result;
};

std::string for_build(std::string name) {
    const auto at = name.find('@');
    if (at != std::string::npos) name.replace(at, 1, "posix");
    return name;
}

// The cut of `c` with stderr sent to `err_file`.
int cut_with_diagnostics_to(const std::string& dir, const Cut& c, const std::string& err_file) {
    std::fflush(stderr);
    const int saved = dup(2);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    close(err);
    const int result = ogg::cut_file(testing_support::installed_ogg_table(), (dir + "/" + c.input).c_str(),
                                     (dir + "/" + for_build(c.first)).c_str(),
                                     (dir + "/" + for_build(c.second)).c_str(), c.cut);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ogg_cut_reference DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<Cut> cuts;
    const auto add = [&](const testing_support::OggCutCase& c) {
        testing_support::write_file(dir + "/" + c.name + ".ogg", c.input);
        cuts.push_back({c.name, c.name + ".ogg", c.name + ".@.1.ogg", c.name + ".@.2.ogg", static_cast<long>(c.cut),
                        c.result});
    };
    for (const auto& c : testing_support::interop_cut_cases()) {
        add(c);
        // A second half whose start is trimmed is itself cut; both builds
        // cut the one this build made.
        if (!testing_support::makes_trimmed_start(c)) continue;
        const std::string second = dir + "/" + c.name + ".trimmed.ogg";
        if (ogg::cut_file(testing_support::installed_ogg_table(), (dir + "/" + c.name + ".ogg").c_str(),
                          (dir + "/" + c.name + ".untrimmed.ogg").c_str(), second.c_str(),
                          static_cast<long>(c.cut)) != 0) {
            std::cerr << c.name << ": the cut that makes a trimmed start failed\n";
            return 1;
        }
        for (const auto& t : testing_support::trimmed_start_cases(c.name, testing_support::read_file(second))) add(t);
    }
    // Inputs and outputs that the cut refuses, each with its own message.
    const std::string sample = cuts.front().input;
    testing_support::write_file(dir + "/text.txt", std::string("not an Ogg file\n"));
    testing_support::write_file(dir + "/empty.ogg", std::string());
    cuts.push_back({"text-input", "text.txt", "text.@.1.ogg", "text.@.2.ogg", 1000, 1});
    cuts.push_back({"empty-input", "empty.ogg", "empty.@.1.ogg", "empty.@.2.ogg", 1000, 1});
    cuts.push_back({"missing-input", "absent.ogg", "absent.@.1.ogg", "absent.@.2.ogg", 1000, 1});
    cuts.push_back({"output-is-input", sample, sample, "same.@.2.ogg", 1000, 1});
    cuts.push_back({"outputs-are-one", sample, "one.@.ogg", "one.@.ogg", 1000, 1});
    cuts.push_back({"no-output-folder", sample, "absent/@.1.ogg", "absent/@.2.ogg", 1000, 1});

    std::ofstream list(dir + "/cases.tsv"), results(dir + "/posix.results");
    int status = 0;
    for (const Cut& c : cuts) {
        list << c.name << '\t' << c.input << '\t' << c.first << '\t' << c.second << '\t' << c.cut << '\t'
             << c.result << '\n';
        const int result = cut_with_diagnostics_to(dir, c, dir + "/" + c.name + ".posix.err");
        results << c.name << ' ' << result << '\n';
        if (result != c.result) {
            std::cerr << c.name << ": result " << result << ", not " << c.result << '\n';
            status = 1;
        }
    }
    return status;
}
