/*
 * Moves whole files between disk and byte vectors, lists folders, and reads little-endian numbers
 * out of bytes. Both text and bytes are written in binary mode, so line ends stay as given.
 */
#include "support/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state and the write then does nothing, so this
    // one check covers both.
    if (!out) throw std::runtime_error("cannot write " + path);
}

void write_file(const std::string& path, const std::string& text) {
    write_file(path, Bytes(text.begin(), text.end()));
}

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    // Stream buffer iterators take the raw bytes, whitespace included.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> names_in(const std::string& folder, const std::string& extension) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The length test comes first because the unsigned subtraction would wrap for a name
        // shorter than the extension.
        if (name.size() >= extension.size() && name.compare(name.size() - extension.size(), std::string::npos, extension) == 0)
            names.push_back(name);
    }
    // Directory iteration has no set order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

void write_sparse_file(const std::string& path, const Bytes& head, std::uint64_t size) {
    write_file(path, head);
    // A size below the head's length would cut the head short.
    std::filesystem::resize_file(path, size);
}

std::uint32_t le32_at(const Bytes& bytes, std::size_t at) {
    // Bytes 78 56 34 12 (hex) give 0x12345678. Each is widened to unsigned before its shift, so a
    // high top byte cannot reach a sign bit.
    return static_cast<std::uint32_t>(bytes.at(at)) | static_cast<std::uint32_t>(bytes.at(at + 1)) << 8 |
           static_cast<std::uint32_t>(bytes.at(at + 2)) << 16 | static_cast<std::uint32_t>(bytes.at(at + 3)) << 24;
}

std::uint16_t le16_at(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

}  // namespace testing_support
