#include "info/ogg_streams.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "formats/ogg/page_fields.h"
#include "formats/ogg/stream_codec.h"

namespace cli {
namespace {

using formats::ogg::page_header_bytes;

}  // namespace

std::vector<std::string> stream_codecs(const std::string& name) {
    std::vector<std::string> codecs;
    // A pipe read here would lose its start to the cut.
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error)) return codecs;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) return codecs;
    unsigned char header[page_header_bytes + 255];
    // Streams begin before any of them carries data, so the pages looked at
    // end with the first page that has a position past 0. An opening page
    // holds just its stream's first packet, whose leading bytes tell the codec.
    while (std::fread(header, 1, page_header_bytes, file) == page_header_bytes && std::memcmp(header, "OggS", 4) == 0) {
        if (formats::ogg::granule_position(header) != 0) break;
        const std::size_t segments = static_cast<std::size_t>(formats::ogg::segment_count(header));
        if (std::fread(header + page_header_bytes, 1, segments, file) != segments) break;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += formats::ogg::lacing_values(header)[i];
        unsigned char packet[16] = {};
        const std::size_t peek = body < sizeof packet ? body : sizeof packet;
        if (std::fread(packet, 1, peek, file) != peek) break;
        if (formats::ogg::begins_stream(header)) codecs.push_back(formats::ogg::stream_codec(packet, peek).id);
        if (std::fseek(file, static_cast<long>(body - peek), SEEK_CUR) != 0) break;
    }
    std::fclose(file);
    return codecs;
}

std::vector<std::string> streams_beside_first(const std::string& name) {
    std::vector<std::string> codecs = stream_codecs(name);
    if (!codecs.empty()) codecs.erase(codecs.begin());
    return codecs;
}

}  // namespace cli
