/*
 * Supplies one shared, stateless name converter that passes names through the byte-keeping
 * functions of engine_names.h, so to_wide() has no failure to report.
 */
#include "mux/graph/engine_names.h"
#include "mux/graph/name_text.h"

namespace mux::graph {
namespace {

class ByteNameText final : public NameText {
public:
    bool to_wide(const char* name, std::u16string& wide) override {
        wide = wide_from_file_name(name);
        return true;
    }
    std::string to_path(const char16_t* name) override { return file_name_from_wide(name); }
};

}  // namespace

NameText& byte_name_text() {
    static ByteNameText names;
    return names;
}

}  // namespace mux::graph
