#include "ac3/add_wave_header.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/byte_order.h"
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
WrapOutcome copy_stream(std::FILE* in, std::FILE* out, std::uint8_t* buffer, std::int64_t length,
                        const WrapWatch* watch) {
    std::int64_t copied = 0;
    const std::int64_t total = length < 0 ? 0 : length;
    for (;;) {
        // A block a step: a front end's bar moves every MiB, at no cost beside the copy's.
        if (watch != nullptr && !watch->step(watch->user, copied, total)) return WrapOutcome::cancelled;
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
WrapResult add_wave_header(const char* source, const char* output, const AC3_INFO* info, const WrapWatch* watch) {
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
                         ? copy_stream(in.get(), out.file(), buffer.get(), length, watch)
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

std::string wrap_failure(const WrapResult& wrap, const std::string& source, const std::string& output) {
    // The system's reason, where there is one: "No space left on device".
    const std::string reason = wrap.error_number != 0 ? std::string(": ") + std::strerror(wrap.error_number) : "";
    switch (wrap.outcome) {
        case WrapOutcome::source_unopened: return "cannot open '" + source + "'";
        case WrapOutcome::output_is_source: return "'" + output + "' is the source itself; nothing written";
        case WrapOutcome::read_failed:
            return "cannot read '" + source + "'" + reason + "; '" + output + "' is not written";
        case WrapOutcome::source_changed:
            return "'" + source + "' changed its length while it was copied; '" + output + "' is not written";
        case WrapOutcome::no_memory: return "out of memory";
        case WrapOutcome::cancelled: return "cancelled";
        case WrapOutcome::output_unopened:
        case WrapOutcome::write_failed:
        case WrapOutcome::written: break;
    }
    return "cannot write '" + output + "'" + reason;
}

WaveFigures wave_figures(const WaveHeader& header) {
    return {platform::read_le16(header.data() + 22), platform::read_le32(header.data() + 28),
            platform::read_le32(header.data() + 42)};
}

}  // namespace ac3

void AddWaveHeaderToAc3(char* source, char* output, AC3_INFO* info) {
    platform::guard_export([&] { ac3::add_wave_header(source, output, info); });
}
