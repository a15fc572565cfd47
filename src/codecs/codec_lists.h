// The two lists of installed video compressors, over the platform ports, so
// that any manager or category can be put underneath.
#ifndef CONVKIT_CODECS_CODEC_LISTS_H
#define CONVKIT_CODECS_CODEC_LISTS_H

#include <string>
#include <vector>

#include "codecs/compressor_manager.h"
#include "codecs/compressor_records.h"
#include "codecs/device_category.h"
#include "codecs/text_conversion.h"

namespace codecs {

// The most names either list gives, in every build: the caller's array has
// no length, so this is the room a host must give it (the header says so).
// A system lists far fewer compressors than that.
constexpr int kMostNamesListed = 4096;

// GetCodecs: the descriptions of the video compressors that open for
// compression, in enumeration order, as strdup copies in names[0..n-1];
// returns n, at most kMostNamesListed (the enumeration stops there). 0 (and
// names untouched) when memory for the records runs out; `allocate` gives
// that memory.
int list_compressors(CompressorManager& manager, TextConversion& conversion, char** names,
                     Allocate allocate = std::malloc);

// GetCodecInfo: the friendly names of the video-compressor category, as
// strdup copies in names[0..n-1]; returns n, at most kMostNamesListed.
// Entries without a readable string name are skipped without using an entry.
int list_compressor_category(DeviceCategory& category, TextConversion& conversion, char** names);

// The list `convkit codecs` reports, as strings the caller owns: GetCodecInfo's
// when `graph`, GetCodecs's otherwise, from the default services.
std::vector<std::string> compressor_names(bool graph);

}  // namespace codecs

#endif
