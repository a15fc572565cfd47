#include <cstdio>
#include <cstdint>
#include <memory>
#include <new>

#include "ac3/ac3_info.h"
#include "ac3/ac3_probe.h"
#include "convkit/convkit.h"
#include "platform/export_guard.h"
#include "platform/owned_file.h"

namespace ac3 {

AC3_INFO corrected_info(const WAVEFORMATEX& format) {
    AC3_INFO info;
    info.bitrate = static_cast<std::int32_t>(format.nAvgBytesPerSec * 8u / 1000u);
    info.channels = format.nChannels;
    info.samplerate = static_cast<std::int32_t>(format.nSamplesPerSec);
    // 80000 bytes/s gives 640 kbit/s, outside 192 to 448, so six channels get 384; a stereo stream
    // at 128 gets 192.
    if (info.bitrate < 192 || info.bitrate > 448) info.bitrate = info.channels == 2 ? 192 : 384;
    if (info.channels <= 0 || info.channels == 4) info.channels = 5;
    if (info.samplerate > 48000 || info.samplerate <= 0) info.samplerate = 48000;
    return info;
}

int probe_info(std::FILE* file, AC3_INFO* info) {
    WAVEFORMATEX format{};
    int found = 0;
    {
        std::unique_ptr<Ac3Probe> probe(new (std::nothrow) Ac3Probe(file));
        if (probe) found = probe->Probe(&format);
    }
    // When nothing is found `info` keeps its contents: add_wave_header ignores the result and
    // relies on its zeros surviving.
    if (found) *info = corrected_info(format);
    return found ? 1 : 0;
}

}  // namespace ac3

// A file that cannot be opened gives 0 like one without a stream: hosts read
// 1 as "info is filled".
int GetAc3Info(char* name, AC3_INFO* info) {
    return platform::guard_export(0, [&] {
        const platform::OwnedFile file = platform::open_file(name, "rb");
        return file ? ac3::probe_info(file.get(), info) : 0;
    });
}
