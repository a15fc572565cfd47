// The AVI 1.0 index: idx1, one AVIINDEXENTRY per chunk of the first RIFF.
#ifndef CONVKIT_FORMATS_RIFF_IDX1_INDEX_H
#define CONVKIT_FORMATS_RIFF_IDX1_INDEX_H

#include <cstddef>
#include <cstdint>

#include "formats/riff/avi_headers.h"
#include "formats/riff/riff_file.h"
#include "formats/riff/stream_index.h"

namespace formats::riff {

constexpr std::uint32_t kAviIndexList = 0x01;  // AVIIF_LIST
constexpr std::uint32_t kAviIndexKeyFrame = 0x10;  // AVIIF_KEYFRAME

// What idx1 offsets count from. Writers disagree: most count from the
// "movi" list type (the first chunk is at offset 4), some count from the
// start of the file. Decided by looking for the indexed chunk's header at
// both places; the movi convention when neither holds. -1 without idx1.
std::int64_t idx1_offset_base(RiffFile& file, const AviHeaders& headers);

// Gives `sink` the idx1 entries of one stream in order, skipping palette
// changes ("##pc") and list entries. Returns the number given.
//
// The key-frame flag is taken as stored whatever avih says: ffmpeg sets
// AVIF_TRUSTCKTYPE and names every video chunk "##dc", and its idx1 flags
// are the only record of its key frames.
std::size_t read_idx1_index(RiffFile& file, const AviHeaders& headers, std::size_t stream,
                            const IndexSink& sink);

}  // namespace formats::riff

#endif
