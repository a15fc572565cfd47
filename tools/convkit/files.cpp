#include "files.h"

#include <cstdio>
#include <filesystem>

#include "cli.h"

namespace cli {

void require_readable(const std::string& name) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) throw OperationFailed{"cannot open '" + name + "'"};
    std::fclose(file);
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) throw OperationFailed{"'" + name + "' is a folder"};
}

}  // namespace cli
