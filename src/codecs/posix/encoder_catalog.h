// The encoder table made from what libavcodec reports: the names both
// lists show, the handler codes, and which encoders the compressor list
// offers in which order. Pure, so that tests can feed it any table.
#ifndef CONVKIT_CODECS_POSIX_ENCODER_CATALOG_H
#define CONVKIT_CODECS_POSIX_ENCODER_CATALOG_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include "codecs/posix/encoder_table.h"

namespace codecs {

// One libavcodec video encoder, as the library describes it.
struct EncoderFacts {
    std::string name;       // "mpeg4"
    std::string long_name;  // "MPEG-4 part 2", UTF-8
    AVCodecID id;
    const void* codec;      // the library's record, carried through
};

struct EncoderCatalog {
    // Every encoder, in the order of `facts`.
    std::vector<InstalledEncoder> encoders;
    // The AVI compressors among them, as indexes into `encoders`, in the
    // order the compressor list shows them.
    std::vector<std::size_t> compressors;
};

// `facts` in libavcodec's order. Each description is the encoder's long
// name; long names that would be equal as the lists deliver them (in at most
// 127 bytes, cut at a character) are each followed by their encoder's name,
// "Apple ProRes (prores_aw)", the long name cut so that the bracket fits.
// Compressors: the encoders of the well-known codecs first, by codec, each
// codec's encoders in libavcodec's order (its default encoder first); then
// the others alphabetically by description, ignoring case.
EncoderCatalog make_encoder_catalog(const std::vector<EncoderFacts>& facts);

}  // namespace codecs

#endif
