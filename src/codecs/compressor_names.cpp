#include <cstdlib>
#include <string>
#include <vector>

#include "codecs/codec_lists.h"

namespace codecs {

std::vector<std::string> compressor_names(bool graph) {
    // The lists take no length: room for every compressor the system may list.
    std::vector<char*> names(kMostNamesListed, nullptr);
    const int count = graph ? list_compressor_category(default_device_category(), default_text_conversion(), names.data())
                            : list_compressors(default_compressor_manager(), default_text_conversion(), names.data());
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(count));
    // The names are strdup copies (malloc): each is freed once it is copied.
    for (int k = 0; k < count; ++k) {
        texts.emplace_back(names[k] != nullptr ? names[k] : "");
        std::free(names[k]);
    }
    return texts;
}

}  // namespace codecs
