#include "ac3/add_wave_header.h"

#include <cerrno>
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

// Copies the rest of `in` to `out` in blocks. `length` is what the header
// says the source holds (-1: a pipe, whose length is not told): a source
// that another program shortens or extends meanwhile would leave a header
// that lies about the data behind it.
WrapOutcome copy_stream(std::FILE* in, std::FILE* out, std::uint8_t* buffer, std::int64_t length) {
    std::int64_t copied = 0;
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, kCopyBlock, in);
        if (got == 0) {
            if (std::ferror(in) != 0) return WrapOutcome::read_failed;
            return length < 0 || copied == length ? WrapOutcome::written : WrapOutcome::source_changed;
        }
        if (std::fwrite(buffer, 1, got, out) != got) return WrapOutcome::write_failed;
        copied += static_cast<std::int64_t>(got);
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
    errno = 0;
    if (!out.open(output)) {
        WrapResult unopened{WrapOutcome::output_unopened};
        unopened.error_number = errno;
        return unopened;
    }
    WrapResult result;
    result.header = wave_header(length, facts.channels, facts.bitrate);
    errno = 0;
    result.outcome = std::fwrite(result.header.data(), 1, result.header.size(), out.file()) == result.header.size()
                         ? copy_stream(in.get(), out.file(), buffer.get(), length)
                         : WrapOutcome::write_failed;
    // Taken before anything else can change it: what a full disk or a
    // failed read said.
    result.error_number = result.outcome == WrapOutcome::written ? 0 : errno;
    buffer.reset();
    if (result.outcome == WrapOutcome::written) {
        errno = 0;
        if (!out.commit()) {
            result.outcome = WrapOutcome::write_failed;
            result.error_number = errno;
        }
    }
    return result;
}

}  // namespace ac3

void AddWaveHeaderToAc3(char* source, char* output, AC3_INFO* info) {
    platform::guard_export([&] { ac3::add_wave_header(source, output, info); });
}
