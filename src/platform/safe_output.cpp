#include "platform/safe_output.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/commit_section.h"
#include "platform/file_identity.h"
#include "platform/file_names.h"
#include "platform/output_place.h"
#include "platform/path_separators.h"
#include "platform/replace_file.h"

namespace platform {
namespace {

// Another output of this process for the same name (another thread's) makes
// the first choice taken: later attempts number on.
constexpr int kTemporaryNameAttempts = 100;

// FNV-1a, 64 bits: the short name of a long one, the same in every run.
std::uint64_t name_hash(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// `path` with `ending` (".part", ".old") and the process's id: the name
// itself followed by them where that fits, else a short hidden name in the
// same folder, so that a long name never has to be written in place.
std::string side_file_name(const std::string& path, int attempt, const char* ending) {
    std::string tail = "." + std::to_string(process_id());
    if (attempt > 0) tail += "-" + std::to_string(attempt);
    tail += ending;
    std::string name = path + tail;
    if (name_fits(name)) return name;
    const std::size_t leaf = file_name_start(path);
    static const char digits[] = "0123456789abcdef";
    std::string hex(16, '0');
    std::uint64_t hash = name_hash(path.substr(leaf));
    for (int i = 15; i >= 0; --i, hash >>= 4) hex[static_cast<std::size_t>(i)] = digits[hash & 15];
    return path.substr(0, leaf) + "." + hex + tail;
}

std::string temporary_file_name(const std::string& path, int attempt) {
    return side_file_name(path, attempt, ".part");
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
    const int error = errno;
    temporary_.clear();
    errno = error;
    return false;
}

bool SafeOutput::open(const char* name) {
    abandon();
    const OutputPlace place = output_place(name);
    if (place.refusal != 0) {
        errno = place.refusal;
        return false;
    }
    if (!place.direct) return open_temporary(place);
    file_ = open_named_file(name, "wb");
    if (file_ == nullptr) return false;
    target_ = name;
    buffer_stream();
    return true;
}

bool SafeOutput::reserve(const char* name) {
    abandon();
    errno = 0;
    const OutputPlace place = output_place(name);
    if (place.refusal != 0) {
        errno = place.refusal;
        return false;
    }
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
    // Written a MiB at a time, as a copy is: each write call costs the
    // kernel as much again as its bytes do at 64 KiB (a film's mux made
    // 1,300 of them), and the buffer lives only while the file is open.
    constexpr std::size_t kBufferBytes = 1 << 20;
    if (buffer_ == nullptr) buffer_ = std::make_unique<char[]>(kBufferBytes);
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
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
    if (!closed) {
        const int error = failed_before ? EIO : errno;
        abandon();
        errno = error;
    }
    return closed;
}

bool SafeOutput::commit() {
    if (!finish()) return false;
    const bool placed = temporary_.empty() || replace_file(temporary_.c_str(), target_.c_str());
    const int error = errno;
    if (placed) temporary_.clear();
    abandon();  // what is left: a temporary file that could not be placed
    errno = error;
    return placed;
}

void SafeOutput::abandon() {
    target_.clear();
    if (file_ != nullptr) std::fclose(file_);
    buffer_.reset();
    file_ = nullptr;
    if (!temporary_.empty()) remove_named_file(temporary_.c_str());
    temporary_.clear();
}

namespace {

// The old file of one output's name while a commit of several is under way.
struct KeptFile {
    std::string name;  // empty: the name was free, or is written directly
    bool renamed = false;
};

bool keep_old_file(const std::string& target, KeptFile& kept) {
    FileIdentity identity;
    if (identify_path(target.c_str(), identity) == PathLookup::absent) return true;  // nothing there to keep
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        std::string name = side_file_name(target, attempt, ".old");
        if (keep_aside(target, name, kept.renamed)) {
            // Moved, not copied: no allocation may fail between the old
            // file's keeping and its record, which the undoing reads.
            kept.name = std::move(name);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

bool SafeOutput::commit_together(SafeOutput* const* outputs, std::size_t count, std::size_t& failed) {
    const CommitSection section;
    std::vector<KeptFile> kept(count);
    int error = 0;
    // Every step undone when one fails: the outputs before `placed` have
    // taken their names, those from it on have not.
    const auto undo = [&](std::size_t placed) {
        for (std::size_t i = 0; i < count; ++i) {
            SafeOutput& output = *outputs[i];
            if (i < placed && !output.temporary_.empty()) {
                if (kept[i].name.empty())
                    remove_named_file(output.target_.c_str());
                else
                    replace_file(kept[i].name.c_str(), output.target_.c_str());
            } else if (!kept[i].name.empty()) {
                if (kept[i].renamed)
                    replace_file(kept[i].name.c_str(), output.target_.c_str());
                else
                    remove_named_file(kept[i].name.c_str());
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            // Those placed have given their temporary file its name: nothing to remove.
            if (i < placed) outputs[i]->temporary_.clear();
            outputs[i]->abandon();
        }
        errno = error;
        return false;
    };
    for (failed = 0; failed < count; ++failed)
        if (!outputs[failed]->finish()) {
            error = errno;
            return undo(0);
        }
    for (failed = 0; failed < count; ++failed) {
        const SafeOutput& output = *outputs[failed];
        try {
            if (!output.temporary_.empty() && !keep_old_file(output.target_, kept[failed])) {
                error = errno;
                return undo(0);
            }
        } catch (...) {
            // Memory ran out for a name: the old files kept so far go back.
            error = ENOMEM;
            undo(0);
            throw;
        }
    }
    for (failed = 0; failed < count; ++failed) {
        SafeOutput& output = *outputs[failed];
        if (!output.temporary_.empty() && !replace_file(output.temporary_.c_str(), output.target_.c_str())) {
            error = errno;
            return undo(failed);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!kept[i].name.empty()) remove_named_file(kept[i].name.c_str());
        outputs[i]->temporary_.clear();
        outputs[i]->abandon();
    }
    return true;
}

std::string pending_output_name(const char* name) {
    const OutputPlace place = output_place(name);
    return place.direct || place.refusal != 0 ? std::string(name) : temporary_file_name(place.path, 0);
}

}  // namespace platform
