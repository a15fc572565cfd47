#include "platform/safe_output.h"

#include <cerrno>

#include "platform/output_place.h"
#include "platform/replace_file.h"

namespace platform {
namespace {

// Another output of this process for the same name (another thread's) makes
// the first choice taken: later attempts number on.
constexpr int kTemporaryNameAttempts = 100;

std::string temporary_file_name(const std::string& path, int attempt) {
    std::string name = path + "." + std::to_string(process_id());
    if (attempt > 0) name += "-" + std::to_string(attempt);
    return name + ".part";
}

}  // namespace

bool SafeOutput::open_temporary(const OutputPlace& place) {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        temporary_ = temporary_file_name(place.path, attempt);
        bool exists = false;
        file_ = create_new_file(temporary_, place.path, exists);
        if (file_ != nullptr) {
            target_ = place.path;
            buffer_stream();
            return true;
        }
        if (!exists) break;
    }
    temporary_.clear();
    return false;
}

bool SafeOutput::open(const char* name) {
    abandon();
    const OutputPlace place = output_place(name);
    if (!place.direct && open_temporary(place)) return true;
    file_ = std::fopen(name, "wb");
    if (file_ == nullptr) return false;
    target_ = name;
    buffer_stream();
    return true;
}

bool SafeOutput::reserve(const char* name) {
    abandon();
    errno = 0;
    const OutputPlace place = output_place(name);
    if (place.direct) {
        // Why the name could not be looked at, or: it is no regular file.
        if (errno == 0) errno = EINVAL;
        return false;
    }
    if (!open_temporary(place)) return false;
    if (finish()) return true;
    abandon();
    return false;
}

void SafeOutput::buffer_stream() {
    constexpr std::size_t bytes = 64 * 1024;
    if (buffer_ == nullptr) buffer_ = std::make_unique<char[]>(bytes);
    std::setvbuf(file_, buffer_.get(), _IOFBF, bytes);
}

bool SafeOutput::finish() {
    if (file_ == nullptr) return !target_.empty();
    // A write that failed earlier is not reported by the closing when its
    // bytes bypassed the stream's buffer.
    const bool failed_before = std::ferror(file_) != 0;
    const bool closed = std::fclose(file_) == 0 && !failed_before;
    file_ = nullptr;
    // A writer of many parts keeps each finished one until it commits them
    // all: the buffer is only the open stream's.
    buffer_.reset();
    if (!closed) abandon();
    return closed;
}

bool SafeOutput::commit() {
    if (!finish()) return false;
    const bool placed = temporary_.empty() || replace_file(temporary_.c_str(), target_.c_str());
    if (placed) temporary_.clear();
    abandon();  // what is left: a temporary file that could not be placed
    return placed;
}

void SafeOutput::abandon() {
    target_.clear();
    if (file_ != nullptr) std::fclose(file_);
    buffer_.reset();
    file_ = nullptr;
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    temporary_.clear();
}

std::string pending_output_name(const char* name) {
    const OutputPlace place = output_place(name);
    return place.direct ? std::string(name) : temporary_file_name(place.path, 0);
}

}  // namespace platform
