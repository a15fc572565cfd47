#include "info/ogg_streams.h"

#include <algorithm>
#include <cstdio>

#include "formats/ogg/page_fields.h"
#include "formats/ogg/page_reader.h"
#include "formats/ogg/stream_codec.h"
#include "platform/file_kind.h"
#include "platform/owned_file.h"

namespace info {
namespace {

using namespace formats::ogg;

}  // namespace

std::vector<std::string> stream_codecs(const std::string& name) {
    std::vector<std::string> codecs;
    // A pipe read here would lose its start to the cut.
    if (platform::path_kind(name.c_str()) != platform::FileKind::regular) return codecs;
    const platform::OwnedFile owned = platform::open_file(name.c_str(), "rb");
    if (!owned) return codecs;
    std::FILE* const file = owned.get();
    // Streams begin before any of them carries data, so the pages looked at
    // end with the first page that has a position past 0. An opening page
    // holds just its stream's first packet, whose leading bytes tell the codec.
    PageWalker pages(file);
    while (pages.next() && granule_position(pages.header()) == 0) {
        const std::size_t peek = std::min<std::size_t>(pages.body_size(), 16);
        if (pages.body_held() < peek) break;
        if (begins_stream(pages.header())) codecs.push_back(stream_codec(pages.body(), peek).id);
    }
    return codecs;
}

std::vector<std::string> streams_beside_first(const std::string& name) {
    std::vector<std::string> codecs = stream_codecs(name);
    if (!codecs.empty()) codecs.erase(codecs.begin());
    return codecs;
}

}  // namespace info
