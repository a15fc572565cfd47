#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli.h"

namespace cli {
namespace {

std::string temporary_folder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// Copies everything `in` gives to `out`; the failure's text, or empty.
std::string copy_all(int in, int out) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0) return {};
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::string("cannot read it: ") + std::strerror(errno);
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return std::string("cannot copy it to a temporary file: ") + std::strerror(errno);
            done += put;
        }
    }
}

// `name` opened for reading; throws as require_readable says.
int open_readable(const std::string& name) {
    const int in = open(name.c_str(), O_RDONLY);
    if (in < 0) throw OperationFailed{"cannot open '" + name + "': " + std::strerror(errno)};
    struct stat info;
    if (fstat(in, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(in);
        throw OperationFailed{"'" + name + "' is a folder"};
    }
    return in;
}

}  // namespace

void require_readable(const std::string& name) { close(open_readable(name)); }

SeekableInput::SeekableInput(const std::string& name) : path_(name) {
    // Opened once only: a writer into a FIFO that no one holds open any
    // more would be stopped.
    const int in = open_readable(name);
    if (lseek(in, 0, SEEK_CUR) >= 0) {
        close(in);
        return;
    }
    std::string copy = temporary_folder() + "/convkit-input-XXXXXX";
    const int out = mkstemp(copy.data());
    if (out < 0) {
        const std::string reason = std::strerror(errno);
        close(in);
        throw OperationFailed{"'" + name + "' is a pipe, and no temporary file for it can be made: " + reason};
    }
    std::string failure = copy_all(in, out);
    if (close(out) != 0 && failure.empty())
        failure = std::string("cannot copy it to a temporary file: ") + std::strerror(errno);
    close(in);
    if (!failure.empty()) {
        std::remove(copy.c_str());
        throw OperationFailed{"'" + name + "' is a pipe, and " + failure};
    }
    path_ = copy;
    copied_ = true;
}

SeekableInput::~SeekableInput() {
    if (copied_) std::remove(path_.c_str());
}

}  // namespace cli
