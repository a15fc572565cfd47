// The portable video compression manager: one compressor of type "vidc" per
// installed encoder that AVI can carry and that compresses, in the order the
// list shows them, opening for compression where it can run.
#include <cstring>

#include "codecs/compressor_manager.h"
#include "codecs/posix/encoder_table.h"

namespace codecs {
namespace {

// ICVERSION, the compression-manager version a compressor reports.
constexpr std::uint32_t kManagerVersion = 0x0104;

template <std::size_t N>
void copy_text(char16_t (&field)[N], const std::u16string& text) {
    const std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), length * sizeof(char16_t));
    field[length] = u'\0';
}

const InstalledEncoder* find_encoder(std::uint32_t handler) {
    for (const InstalledEncoder* encoder : avi_compressors())
        if (encoder->handler == handler) return encoder;
    return nullptr;
}

class EncoderCompressorManager final : public CompressorManager {
public:
    bool info_at(std::uint32_t type, std::uint32_t index, CompressorInfo* info) override {
        const auto& compressors = avi_compressors();
        if (type != kTypeVideo || index >= compressors.size()) return false;
        info->fccType = kTypeVideo;
        info->fccHandler = compressors[index]->handler;
        return true;
    }

    // A compressor handle is the encoder's entry in the table, which lives
    // as long as the process; closing it frees nothing.
    Compressor* open_for_compression(std::uint32_t type, std::uint32_t handler) override {
        if (type != kTypeVideo) return nullptr;
        const InstalledEncoder* encoder = find_encoder(handler);
        if (encoder == nullptr || !encoder_runs_here(*encoder)) return nullptr;
        return reinterpret_cast<Compressor*>(const_cast<InstalledEncoder*>(encoder));
    }

    void get_info(Compressor* compressor, CompressorInfo* info) override {
        const auto& encoder = *reinterpret_cast<const InstalledEncoder*>(compressor);
        std::memset(info, 0, sizeof *info);
        info->dwSize = sizeof *info;
        info->fccType = kTypeVideo;
        info->fccHandler = encoder.handler;
        info->dwVersionICM = kManagerVersion;
        copy_text(info->szName, std::u16string(encoder.name.begin(), encoder.name.end()));
        copy_text(info->szDescription, encoder.description);
        copy_text(info->szDriver, u"libavcodec");
    }

    void close(Compressor*) override {}
};

}  // namespace

CompressorManager& default_compressor_manager() {
    static EncoderCompressorManager manager;
    return manager;
}

}  // namespace codecs
