#ifndef CONVKIT_TESTS_SUPPORT_TEMP_DIR_H
#define CONVKIT_TESTS_SUPPORT_TEMP_DIR_H

#include <filesystem>
#include <string>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of `name` inside the folder, as the 8-bit string the library takes.
    std::string file(const std::string& name) const;

private:
    std::filesystem::path path_;
};

}  // namespace testing_support

#endif
