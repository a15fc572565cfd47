#include "files.h"

#include <cstdio>

#include "cli.h"

namespace cli {

void require_readable(const std::string& name) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) throw OperationFailed{"cannot open '" + name + "'"};
    std::fclose(file);
}

}  // namespace cli
