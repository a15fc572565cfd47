// The compressor manager over the Windows video compression manager.
#include <windows.h>
#include <vfw.h>

#include <cstddef>

#include "codecs/compressor_manager.h"

namespace codecs {
namespace {

// codecs::ICINFO is handed to the VCM as its own ICINFO.
static_assert(sizeof(codecs::ICINFO) == sizeof(::ICINFO), "ICINFO layout");
static_assert(offsetof(codecs::ICINFO, fccHandler) == offsetof(::ICINFO, fccHandler), "ICINFO layout");
static_assert(offsetof(codecs::ICINFO, szName) == offsetof(::ICINFO, szName), "ICINFO layout");
static_assert(offsetof(codecs::ICINFO, szDescription) == offsetof(::ICINFO, szDescription), "ICINFO layout");
static_assert(offsetof(codecs::ICINFO, szDriver) == offsetof(::ICINFO, szDriver), "ICINFO layout");
static_assert(sizeof(WCHAR) == sizeof(char16_t), "wide text is UTF-16");

::ICINFO* platform_record(codecs::ICINFO* info) { return reinterpret_cast<::ICINFO*>(info); }

class VcmCompressorManager final : public CompressorManager {
public:
    bool info_at(std::uint32_t type, std::uint32_t index, codecs::ICINFO* info) override {
        return ICInfo(type, index, platform_record(info)) != FALSE;
    }

    Compressor* open_for_compression(std::uint32_t type, std::uint32_t handler) override {
        return reinterpret_cast<Compressor*>(ICOpen(type, handler, ICMODE_COMPRESS));
    }

    void get_info(Compressor* compressor, codecs::ICINFO* info) override {
        ICGetInfo(reinterpret_cast<HIC>(compressor), platform_record(info), sizeof(::ICINFO));
    }

    void close(Compressor* compressor) override { ICClose(reinterpret_cast<HIC>(compressor)); }
};

}  // namespace

CompressorManager& default_compressor_manager() {
    static VcmCompressorManager manager;
    return manager;
}

}  // namespace codecs
