// convkit version, convkit filesize
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "cli.h"
#include "message.h"
#include "convkit/convkit.h"
#include "files.h"
#include "platform/file_kind.h"

namespace cli {
namespace {

void run_version(const Arguments&, Report& report) { report.add("version", std::string(get_version())); }

void run_filesize(const Arguments& args, Report& report) {
    const std::string name = args.positional[0];
    // Standard input is told by its descriptor, which a socket's is too:
    // it opens again by no name.
    const bool standard_input = name == "-";
    struct stat info {};
    const bool pipe = standard_input
                          ? fstat(STDIN_FILENO, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
                          : platform::path_kind(name.c_str()) == platform::FileKind::pipe;
    // A pipe has no size, and a FIFO is not even opened: that would wait
    // for a writer, or let one that waits write into a pipe closed at once.
    if (pipe) throw OperationFailed{compose("'{}' is a pipe, which has no size", name)};
    std::string path = standard_input ? "/dev/stdin" : name;
    // A folder opens and has a size of its own on POSIX: no answer to give.
    require_readable(path);
    long size = 0;
    if (getfilesize(path.data(), &size) != 0) throw OperationFailed{compose("cannot open '{}'", name)};
    report.add("input", name);
    report.add("size_bytes", static_cast<std::int64_t>(size));
}

}  // namespace

Command version_command() {
    return {"version", "", "print the library's version", {}, {}, 0, 0, run_version,
            {{"convkit version", "the library's version text"}},
            {}};
}

Command filesize_command() {
    return {"filesize", "FILE", "print a file's size in bytes",
            {{"The size is the library's 32-bit answer: -1 for a file of 2 GiB or more."}},
            {}, 1, 1, run_filesize,
            {{"convkit filesize film.avi", "the size of film.avi in bytes"}},
            {{0}, {}, {}}};
}

}  // namespace cli
