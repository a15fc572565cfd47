// convkit version, convkit filesize
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "cli.h"
#include "message.h"
#include "convkit/convkit_api.h"
#include "library_context.h"

namespace cli {
namespace {

void run_version(const Arguments&, Report& report) { report.add("version", std::string(convkit_library_version())); }

void run_filesize(const Arguments& args, Report& report) {
    const std::string name = args.positional[0];
    // Standard input is told by its descriptor, which a socket's is too:
    // it opens again by no name. The library refuses a named pipe alike.
    const bool standard_input = name == "-";
    struct stat info {};
    // The status is looked at only when fstat succeeded; if it failed, the library's own attempt
    // to open the input decides.
    if (standard_input && fstat(STDIN_FILENO, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
        throw OperationFailed{compose("'{}' is a pipe, which has no size", name)};
    // With "film.avi" redirected to standard input, this path lets the library open it by name. A
    // file really called "-" has to be given as "./-".
    const std::string path = standard_input ? "/dev/stdin" : name;
    LibraryContext library(report);
    library.name(path, name);
    convkit_filesize* size = nullptr;
    library.run(nullptr, [&](convkit_context* ctx) { return convkit_filesize_read(ctx, path.c_str(), &size); });
    // Copied out before the handle is freed on the next line, since it cannot be asked afterwards.
    // The -1 for a large file is a normal answer here and goes into the report as it is.
    const std::int64_t bytes = convkit_filesize_bytes(size);
    convkit_filesize_free(size);
    report.add("input", name);
    report.add("size_bytes", bytes);
}

}  // namespace

Command version_command() {
    return {"version", "", "print the library's version", {}, {}, 0, 0, run_version,
            {{"convkit version", "the library's version text"}},
            {}};
}

Command filesize_command() {
    // Exactly one FILE is accepted, which is what lets run_filesize use positional[0] directly.
    return {"filesize", "FILE", "print a file's size in bytes",
            {{"The size is the library's 32-bit answer: -1 for a file of 2 GiB or more."}},
            {}, 1, 1, run_filesize,
            {{"convkit filesize film.avi", "the size of film.avi in bytes"}},
            {{0}, {}, {}}};
}

}  // namespace cli
