// The compressor manager over the Windows video compression manager.
#include <windows.h>
#include <vfw.h>

#include <cstddef>

#include "codecs/compressor_manager.h"

namespace codecs {
namespace {

// A CompressorInfo is handed to the VCM as its ICINFO.
static_assert(sizeof(CompressorInfo) == sizeof(ICINFO), "ICINFO layout");
// Equal total size would not reveal two fields that had changed places, so the offsets of the
// fields are compared as well.
static_assert(offsetof(CompressorInfo, fccHandler) == offsetof(ICINFO, fccHandler), "ICINFO layout");
static_assert(offsetof(CompressorInfo, szName) == offsetof(ICINFO, szName), "ICINFO layout");
static_assert(offsetof(CompressorInfo, szDescription) == offsetof(ICINFO, szDescription), "ICINFO layout");
static_assert(offsetof(CompressorInfo, szDriver) == offsetof(ICINFO, szDriver), "ICINFO layout");
static_assert(sizeof(WCHAR) == sizeof(char16_t), "wide text is UTF-16");

// The same memory is passed on, with no copy, so what the VCM writes lands directly in the
// caller's CompressorInfo.
ICINFO* platform_record(CompressorInfo* info) { return reinterpret_cast<ICINFO*>(info); }

class VcmCompressorManager final : public CompressorManager {
public:
    bool info_at(std::uint32_t type, std::uint32_t index, CompressorInfo* info) override {
        return ICInfo(type, index, platform_record(info)) != FALSE;
    }

    // Null when ICOpen finds no compressor that opens for this type and handler. Otherwise the
    // result is the HIC itself, which the caller hands back to close.
    Compressor* open_for_compression(std::uint32_t type, std::uint32_t handler) override {
        return reinterpret_cast<Compressor*>(ICOpen(type, handler, ICMODE_COMPRESS));
    }

    void get_info(Compressor* compressor, CompressorInfo* info) override {
        // The size passed tells the VCM how much it may write; the layout assertions make it the
        // size of CompressorInfo too.
        ICGetInfo(reinterpret_cast<HIC>(compressor), platform_record(info), sizeof(ICINFO));
    }

    void close(Compressor* compressor) override { ICClose(reinterpret_cast<HIC>(compressor)); }
};

}  // namespace

CompressorManager& default_compressor_manager() {
    static VcmCompressorManager manager;
    return manager;
}

}  // namespace codecs
