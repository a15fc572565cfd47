// The wrap behind AddWaveHeaderToAc3, with its outcome: the export has no
// way to report one, the tool tells its user.
#ifndef CONVKIT_AC3_ADD_WAVE_HEADER_H
#define CONVKIT_AC3_ADD_WAVE_HEADER_H

#include <array>
#include <cstdint>
#include <string>

#include "ac3/wave_header.h"
#include "convkit/convkit.h"

namespace ac3 {

using WaveHeader = std::array<std::uint8_t, kWaveHeaderSize>;

enum class WrapOutcome {
    written,
    source_unopened,   // the source cannot be opened for reading
    output_is_source,  // `output` names the source, under any name or link
    output_unopened,   // the output cannot be opened for writing
    read_failed,       // reading the source failed during the copy
    source_changed,    // the source ended before or after the length the header states
    write_failed,      // writing or closing the output failed
    no_memory,         // no copy buffer
    cancelled,         // the watch said stop
};

// Told after the header and after each block of the copy: bytes of the
// source copied, of `total` (0 for a pipe, whose length is not told). A
// false answer stops the wrap, whose outcome is then `cancelled`.
struct WrapWatch {
    bool (*step)(void* user, std::int64_t done, std::int64_t total);
    void* user;
};

struct WrapResult {
    WrapOutcome outcome = WrapOutcome::written;
    WaveHeader header{};  // the header written, when the outcome is `written`
    int error_number = 0;  // errno of a failed open, read or write (ENOSPC on a full disk); 0 if none
};

// Writes `output`: the header made from `info` (or, when it is null, from
// the source's probe), then the whole source. On any outcome but `written`
// a file named `output` keeps what it held, and none is created (a device or
// a pipe gets what was written).
WrapResult add_wave_header(const char* source, const char* output, const AC3_INFO* info,
                           const WrapWatch* watch = nullptr);

// Why a wrap that was not written failed, naming `source` and `output` as
// the caller gave them, with the system's reason where there is one.
std::string wrap_failure(const WrapResult& wrap, const std::string& source, const std::string& output);

// The figures of a written header: its channel count, bytes a second and
// data size (0xFFFFFFFF, "unknown", for a source too long or a pipe).
struct WaveFigures {
    std::int64_t channels = 0;
    std::int64_t bytes_per_second = 0;
    std::int64_t data_size_bytes = 0;
};
WaveFigures wave_figures(const WaveHeader& header);

}  // namespace ac3

#endif
