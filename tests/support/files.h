#ifndef CONVKIT_TESTS_SUPPORT_FILES_H
#define CONVKIT_TESTS_SUPPORT_FILES_H

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

void write_file(const std::string& path, const Bytes& bytes);
void write_file(const std::string& path, const std::string& text);
Bytes read_file(const std::string& path);
bool file_exists(const std::string& path);
// The names in `folder` (files, folders, links) that end in `extension`
// (all when it is empty), sorted.
std::vector<std::string> names_in(const std::string& folder, const std::string& extension = "");

// A file of `size` bytes that holds `head` at its start and a hole after it,
// so that files past 4 GiB cost no disk.
void write_sparse_file(const std::string& path, const Bytes& head, std::uint64_t size);

// Little-endian fields (RIFF, WAVE, Ogg page headers) at byte `at`;
// std::out_of_range past the end.
std::uint32_t le32_at(const Bytes& bytes, std::size_t at);
std::uint16_t le16_at(const Bytes& bytes, std::size_t at);

// Writable `char*` copy of a string for the C interface's non-const names.
class CName {
public:
    explicit CName(const std::string& text) : text_(text.begin(), text.end()) {
        text_.push_back('\0');
    }
    operator char*() { return text_.data(); }

private:
    std::vector<char> text_;
};

}  // namespace testing_support

#endif
