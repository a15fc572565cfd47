#include "ac3/add_wave_header.h"

#include <cstdio>
#include <memory>
#include <new>

#include "platform/file_identity.h"
#include "platform/large_file.h"
#include "platform/safe_output.h"

namespace ac3 {
namespace {

constexpr std::size_t kCopyBlock = 1 << 20;

// Copies the rest of `in` to `out` in blocks; false on a read or write error.
bool copy_stream(std::FILE* in, std::FILE* out, std::uint8_t* buffer) {
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, kCopyBlock, in);
        if (got == 0) return std::ferror(in) == 0;
        if (std::fwrite(buffer, 1, got, out) != got) return false;
    }
}

}  // namespace

// A failure leaves no trace: nothing is written when the source cannot be
// read or the output names the source itself, and an output whose writing
// fails is never put in place (see platform/safe_output.h), so a file of
// that name keeps what it held.
std::optional<WaveHeader> add_wave_header(const char* source, const char* output, const AC3_INFO* info) {
    AC3_INFO facts{};
    if (info != nullptr) {
        facts = *info;
    } else {
        // Its result does not matter: no stream gives zeros.
        GetAc3Info(const_cast<char*>(source), &facts);
    }

    std::FILE* in = std::fopen(source, "rb");
    if (in == nullptr) return std::nullopt;
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kCopyBlock]);
    if (platform::same_file(source, output) || !buffer) {
        std::fclose(in);
        return std::nullopt;
    }
    // A source that cannot seek (a pipe) has no length to tell and is read
    // from where it stands.
    const std::int64_t length = platform::length_by_seeking(in);
    platform::SafeOutput out;
    if ((length >= 0 && platform::seek64(in, 0, SEEK_SET) != 0) || !out.open(output)) {
        std::fclose(in);
        return std::nullopt;
    }
    const WaveHeader header = wave_header(length, facts.channels, facts.bitrate);
    bool written = std::fwrite(header.data(), 1, header.size(), out.file()) == header.size() &&
                   copy_stream(in, out.file(), buffer.get());
    buffer.reset();
    std::fclose(in);
    if (written && out.commit()) return header;
    return std::nullopt;
}

}  // namespace ac3

void AddWaveHeaderToAc3(char* source, char* output, AC3_INFO* info) { ac3::add_wave_header(source, output, info); }
