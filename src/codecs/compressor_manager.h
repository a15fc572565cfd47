// The video compression manager that GetCodecs asks: one operation per VCM
// call it makes, named for what it does, and the record it fills.
//
// Implementations: the Windows adapter over msvfw32 (win32/), the video
// encoders of the installed libavcodec (the default elsewhere), and fakes in
// the tests.
#ifndef CONVKIT_CODECS_COMPRESSOR_MANAGER_H
#define CONVKIT_CODECS_COMPRESSOR_MANAGER_H

#include <cstdint>

#include "platform/byte_order.h"

namespace codecs {

// The platform's ICINFO record, field for field (the Windows adapter checks
// the layout against <vfw.h>), under a name of its own so that a file can
// include both. Text is UTF-16, the platform's wide text.
struct CompressorInfo {
    std::uint32_t dwSize;
    std::uint32_t fccType;
    std::uint32_t fccHandler;
    std::uint32_t dwFlags;
    std::uint32_t dwVersion;
    std::uint32_t dwVersionICM;
    char16_t szName[16];
    char16_t szDescription[128];
    char16_t szDriver[128];
};

using platform::fourcc;

// ICTYPE_VIDEO: the type of every video compressor.
constexpr std::uint32_t kTypeVideo = fourcc("vidc");

// An open compressor (an HIC); each manager gives it its own meaning.
struct Compressor;

class CompressorManager {
public:
    virtual ~CompressorManager() = default;

    // ICInfo(type, index, info): true while a compressor of `type` exists at
    // `index`; then info->fccType and info->fccHandler name it. The first
    // false ends an enumeration.
    virtual bool info_at(std::uint32_t type, std::uint32_t index, CompressorInfo* info) = 0;
    // ICOpen(type, handler, ICMODE_COMPRESS): the compressor opened for
    // compression, or null when it cannot be.
    virtual Compressor* open_for_compression(std::uint32_t type, std::uint32_t handler) = 0;
    // ICGetInfo(compressor, info, sizeof(ICINFO)): fills the record, above all
    // szDescription. A compressor may fill less than the whole record.
    virtual void get_info(Compressor* compressor, CompressorInfo* info) = 0;
    // ICClose.
    virtual void close(Compressor* compressor) = 0;
};

// The manager GetCodecs uses: the real VCM in the DLL, libavcodec's video
// encoders everywhere else.
CompressorManager& default_compressor_manager();

}  // namespace codecs

#endif
