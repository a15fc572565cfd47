// The caller's side of the compressor lists: an array with sentinel entries,
// so that a test sees every entry that was written, and owns the strings.
#ifndef CONVKIT_TESTS_UNIT_CODECS_NAMES_ARRAY_H
#define CONVKIT_TESTS_UNIT_CODECS_NAMES_ARRAY_H

#include <cstdlib>
#include <string>
#include <vector>

namespace codecs_testing {

class NamesArray {
public:
    explicit NamesArray(std::size_t room) : entries_(room, sentinel()) {}
    ~NamesArray() {
        for (char* entry : entries_)
            if (entry != sentinel()) std::free(entry);
    }
    NamesArray(const NamesArray&) = delete;
    NamesArray& operator=(const NamesArray&) = delete;

    char** data() { return entries_.data(); }

    // The texts of entries 0..count-1 ("<null>" for a null entry).
    std::vector<std::string> texts(int count) const {
        std::vector<std::string> out;
        for (int k = 0; k < count; ++k) out.push_back(entries_[k] != nullptr ? entries_[k] : "<null>");
        return out;
    }

    // Entries from `count` on that are no longer the sentinel.
    std::size_t written_past(int count) const {
        std::size_t written = 0;
        for (std::size_t k = static_cast<std::size_t>(count); k < entries_.size(); ++k)
            if (entries_[k] != sentinel()) ++written;
        return written;
    }

private:
    static char* sentinel() {
        static char mark[] = "untouched";
        return mark;
    }
    std::vector<char*> entries_;
};

}  // namespace codecs_testing

#endif
