#include "ac3/add_wave_header.h"

#include <cstdio>
#include <memory>
#include <new>

#include "platform/export_guard.h"
#include "platform/file_identity.h"
#include "platform/large_file.h"
#include "platform/owned_file.h"
#include "platform/safe_output.h"

namespace ac3 {
namespace {

constexpr std::size_t kCopyBlock = 1 << 20;

// Copies the rest of `in` to `out` in blocks.
WrapOutcome copy_stream(std::FILE* in, std::FILE* out, std::uint8_t* buffer) {
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, kCopyBlock, in);
        if (got == 0) return std::ferror(in) == 0 ? WrapOutcome::written : WrapOutcome::read_failed;
        if (std::fwrite(buffer, 1, got, out) != got) return WrapOutcome::write_failed;
    }
}

}  // namespace

// A failure leaves no trace: nothing is written when the source cannot be
// read or the output names the source itself, and an output whose writing
// fails is never put in place (see platform/safe_output.h), so a file of
// that name keeps what it held.
WrapResult add_wave_header(const char* source, const char* output, const AC3_INFO* info) {
    AC3_INFO facts{};
    if (info != nullptr) {
        facts = *info;
    } else {
        // Its result does not matter: no stream gives zeros.
        GetAc3Info(const_cast<char*>(source), &facts);
    }

    const platform::OwnedFile in = platform::open_file(source, "rb");
    if (!in) return {WrapOutcome::source_unopened};
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kCopyBlock]);
    if (platform::same_file(source, output) || !buffer)
        return {buffer ? WrapOutcome::output_is_source : WrapOutcome::no_memory};
    // A source that cannot seek (a pipe) has no length to tell and is read
    // from where it stands.
    const std::int64_t length = platform::length_by_seeking(in.get());
    if (length >= 0 && platform::seek64(in.get(), 0, SEEK_SET) != 0) return {WrapOutcome::read_failed};
    platform::SafeOutput out;
    if (!out.open(output)) return {WrapOutcome::output_unopened};
    WrapResult result;
    result.header = wave_header(length, facts.channels, facts.bitrate);
    result.outcome = std::fwrite(result.header.data(), 1, result.header.size(), out.file()) == result.header.size()
                         ? copy_stream(in.get(), out.file(), buffer.get())
                         : WrapOutcome::write_failed;
    buffer.reset();
    if (result.outcome == WrapOutcome::written && !out.commit()) result.outcome = WrapOutcome::write_failed;
    return result;
}

}  // namespace ac3

void AddWaveHeaderToAc3(char* source, char* output, AC3_INFO* info) {
    platform::guard_export([&] { ac3::add_wave_header(source, output, info); });
}
