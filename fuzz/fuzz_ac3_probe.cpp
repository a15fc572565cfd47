// Any bytes through the AC-3 probe: it must end with one of its two results,
// reading only what the file holds, and describe only streams it can parse.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ac3/ac3_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;  // fmemopen wants at least one byte
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (file == nullptr) return 0;
    ac3::WAVEFORMATEX format{};
    format.nBlockAlign = 7;  // a value Probe never writes: tells whether it wrote
    const int result = ac3::Ac3Probe(file).Probe(&format);
    std::fclose(file);
    if (result != 0 && result != 1) std::abort();
    if (result == 0 && format.nBlockAlign != 7) std::abort();
    if (result == 1) {
        const std::uint32_t rate = format.nSamplesPerSec;
        if (format.wFormatTag != 0x2000 || format.nBlockAlign != 1) std::abort();
        if (format.nChannels < 1 || format.nChannels > 5) std::abort();
        if (rate != 48000 && rate != 44100 && rate != 32000) std::abort();  // fscod 3 never opens a syncframe
        if (format.nAvgBytesPerSec < 4000 || format.nAvgBytesPerSec > 80000) std::abort();
    }
    return 0;
}
