#include <cstdio>
#include <memory>
#include <new>

#include "ac3/output_target.h"
#include "ac3/wave_header.h"
#include "convkit/convkit.h"
#include "platform/large_file.h"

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

// Failures cannot be reported, so they leave no trace: nothing is created
// when the source cannot be read or the output names the source itself, and
// an output this call created is removed again when writing it fails. An
// output that existed before (a device, a pipe) is never removed.
void AddWaveHeaderToAc3(char* source, char* output, AC3_INFO* info) {
    AC3_INFO facts{};
    if (info != nullptr) {
        facts = *info;
    } else {
        GetAc3Info(source, &facts);  // its result does not matter: no stream gives zeros
    }

    std::FILE* in = std::fopen(source, "rb");
    if (in == nullptr) return;
    const ac3::OutputTarget target = ac3::classify_output(in, output);
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kCopyBlock]);
    if (target == ac3::OutputTarget::source_itself || !buffer) {
        std::fclose(in);
        return;
    }
    // A source that cannot seek (a pipe) has no length to tell and is read
    // from where it stands.
    const std::int64_t length = platform::length_by_seeking(in);
    if (length >= 0 && platform::seek64(in, 0, SEEK_SET) != 0) {
        std::fclose(in);
        return;
    }
    std::FILE* out = std::fopen(output, "wb");
    if (out == nullptr) {
        std::fclose(in);
        return;
    }
    const auto header = ac3::wave_header(length, facts.channels, facts.bitrate);
    bool written = std::fwrite(header.data(), 1, header.size(), out) == header.size() &&
                   copy_stream(in, out, buffer.get());
    buffer.reset();
    written = std::fclose(out) == 0 && written;
    std::fclose(in);
    if (!written && target == ac3::OutputTarget::absent) std::remove(output);
}
