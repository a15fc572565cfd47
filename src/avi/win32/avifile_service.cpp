// AviFileService over the platform's AVIFile (avifil32), each operation the
// call it names, behind what the DLL reads of the file first
// (avifile_guard.h): AVIFile opens only files whose layout it reads safely,
// and is asked only about frames its own index holds.
#include <windows.h>
#include <vfw.h>

#include <algorithm>
#include <string>

#include "avi/avi_file_service.h"
#include "avi/riff/riff_avi_file_service.h"
#include "avi/win32/avifile_guard.h"
#include "platform/file_names.h"
#include "platform/win32/wide_names.h"

namespace avi {
namespace {

// The file as opened: AVIFile's handle, none for a file whose facts the
// headers answer alone (a zero scale or rate, on which AVIFile asserts).
struct GuardedFile {
    PAVIFILE file = nullptr;
    AvifileCheck check;
};

// The stream as opened, with the frames AVIFile may be asked about:
// [first, end).
struct GuardedStream {
    PAVISTREAM stream = nullptr;
    std::int32_t first = 0;
    std::int32_t end = 0;
};

GuardedFile* guarded(AviFile* file) { return reinterpret_cast<GuardedFile*>(file); }
GuardedStream* guarded(AviStream* stream) { return reinterpret_cast<GuardedStream*>(stream); }

std::int32_t refusal(AvifileVerdict verdict) {
    return static_cast<std::int32_t>(verdict == AvifileVerdict::cannot_open ? AVIERR_FILEOPEN : AVIERR_BADFORMAT);
}

// Wine's AVIFile names each stream "<file's base name> <type> #<n>" in a
// record of 64 characters without checking the length, and a longer base
// name overwrites the stream's pointers. A long name goes to AVIFile in
// its short 8.3 form where the file system has one. Names are of the system
// form here (default_file_service), in UTF-16 as the ANSI call makes them.
constexpr std::size_t kLongestSafeBaseName = 40;

std::wstring avifile_name(const char* name) {
    const std::wstring wide = platform::wide_name(name);
    const std::size_t separator = wide.find_last_of(L"\\/:");
    const std::size_t base = separator == std::wstring::npos ? 0 : separator + 1;
    if (wide.size() - base <= kLongestSafeBaseName) return wide;
    const DWORD needed = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (needed == 0) return wide;
    std::wstring shorter(needed, L'\0');
    const DWORD length = GetShortPathNameW(wide.c_str(), shorter.data(), needed);
    if (length == 0 || length >= needed) return wide;
    shorter.resize(length);
    return shorter;
}

// The frames of [0, end) that AVIFile's own index holds. Its index can be
// shorter than the one the guard counts (a chunk it read differently), and
// a read past its index asserts; a backward key-frame search is safe at any
// position, finds frame 0 (always a key frame to it) from anywhere in its
// index, and -1 past it, so the end is found by halves.
std::int32_t frames_avifile_holds(PAVISTREAM stream, std::int32_t end) {
    std::int32_t held = 0, missing = end;  // [0, held) held; missing and on not
    while (held < missing) {
        const std::int32_t middle = held + (missing - held) / 2;
        if (AVIStreamFindSample(stream, middle, FIND_KEY | FIND_PREV) >= 0) {
            held = middle + 1;
        } else {
            missing = middle;
        }
    }
    return held;
}

AviStream* guard_stream(PAVISTREAM stream, const AvifileCheck& check) {
    auto* taken = new GuardedStream;
    taken->stream = stream;
    AVISTREAMINFOA info = {};
    AVIStreamInfoA(stream, &info, sizeof info);
    // A video stream's frames count from 0 in AVIFile's index; a stream
    // that starts later has none before its start.
    taken->first = static_cast<std::int32_t>(std::min<DWORD>(info.dwStart, INT32_MAX));
    taken->end = std::min<std::int32_t>(check.indexed_frames, static_cast<std::int32_t>(std::min<DWORD>(info.dwLength, INT32_MAX)));
    // A stream of fixed-size samples counts samples, not index entries, and
    // AVIFile answers a size query on it from the sample size alone. (A
    // stream that starts late is held for shorter than it is: its search
    // finds no key frame before its start.)
    if (info.dwSampleSize == 0) taken->end = frames_avifile_holds(stream, taken->end);
    return reinterpret_cast<AviStream*>(taken);
}

class AvifileService : public AviFileService {
public:
    void init() override { AVIFileInit(); }
    void exit() override { AVIFileExit(); }

    std::int32_t open_file(const char* name, AviFile** file) override {
        GuardedFile opened;
        opened.check = check_for_avifile(name);
        const AvifileVerdict verdict = opened.check.verdict;
        if (verdict != AvifileVerdict::accepted && verdict != AvifileVerdict::no_timing) return refusal(verdict);
        if (verdict == AvifileVerdict::accepted) {
            const HRESULT status = AVIFileOpenW(&opened.file, avifile_name(name).c_str(), OF_READ, nullptr);
            if (status != 0) return static_cast<std::int32_t>(status);
        }
        *file = reinterpret_cast<AviFile*>(new GuardedFile(opened));
        return 0;
    }

    // The first video stream's scale, rate and length, not AVIFileInfo's
    // file-level ones: those are the first stream's, whatever its type, so
    // a file that begins with its audio would be timed by the audio.
    std::int32_t file_info(AviFile* file, AviFileInfo* info) override {
        GuardedFile& opened = *guarded(file);
        *info = opened.check.video;
        PAVISTREAM stream = nullptr;
        if (opened.file == nullptr || AVIFileGetStream(opened.file, &stream, streamtypeVIDEO, 0) != 0) return 0;
        AVISTREAMINFOA record = {};
        const HRESULT status = AVIStreamInfoA(stream, &record, sizeof record);
        if (status == 0) {
            info->dwScale = record.dwScale;
            info->dwRate = record.dwRate;
            info->dwLength = record.dwLength;
        }
        AVIStreamRelease(stream);
        return static_cast<std::int32_t>(status);
    }

    void release_file(AviFile* file) override {
        GuardedFile* opened = guarded(file);
        if (opened->file != nullptr) AVIFileRelease(opened->file);
        delete opened;
    }

    // AVIFile does not say where a file's chunks end.
    bool file_cut_short(AviFile*) override { return true; }

    std::int32_t open_video_stream(const char* name, AviStream** stream) override {
        const AvifileCheck check = check_for_avifile(name);
        if (check.verdict != AvifileVerdict::accepted) return refusal(check.verdict);
        PAVISTREAM opened = nullptr;
        const HRESULT status = AVIStreamOpenFromFileW(&opened, avifile_name(name).c_str(), streamtypeVIDEO, 0, OF_SHARE_DENY_WRITE, nullptr);
        if (status == 0) *stream = guard_stream(opened, check);
        return static_cast<std::int32_t>(status);
    }

    std::int32_t get_video_stream(AviFile* file, AviStream** stream) override {
        GuardedFile& opened = *guarded(file);
        if (opened.file == nullptr) return static_cast<std::int32_t>(AVIERR_BADFORMAT);
        PAVISTREAM taken = nullptr;
        const HRESULT status = AVIFileGetStream(opened.file, &taken, streamtypeVIDEO, 0);
        if (status == 0) *stream = guard_stream(taken, opened.check);
        return static_cast<std::int32_t>(status);
    }

    // A search from outside the frames AVIFile holds starts at the nearest
    // one it holds, which finds what a search over the whole stream would.
    std::int32_t find_key_frame(AviStream* stream, std::int32_t position, KeyFrameSearch direction) override {
        const GuardedStream& opened = *guarded(stream);
        if (opened.first >= opened.end) return -1;
        const bool backward = direction == KeyFrameSearch::at_or_before;
        if (backward ? position < opened.first : position >= opened.end) return -1;
        const LONG from = std::clamp(position, opened.first, opened.end - 1);
        return AVIStreamFindSample(opened.stream, from, FIND_KEY | (backward ? FIND_PREV : FIND_NEXT));
    }

    std::int32_t frame_size(AviStream* stream, std::int32_t position, std::int32_t* bytes) override {
        const GuardedStream& opened = *guarded(stream);
        if (position < opened.first || position >= opened.end) return static_cast<std::int32_t>(AVIERR_NODATA);
        // The platform writes the byte count into a LONG; whatever it leaves
        // there, also on failure, is what the caller sees.
        LONG size = *bytes;
        const HRESULT status = AVIStreamRead(opened.stream, position, 1, nullptr, 0, &size, nullptr);
        *bytes = size;
        return static_cast<std::int32_t>(status);
    }

    void release_stream(AviStream* stream) override {
        GuardedStream* opened = guarded(stream);
        AVIStreamRelease(opened->stream);
        delete opened;
    }
};

}  // namespace

// AVIFile opens files through mmio, which takes names in the ANSI code page
// within MAX_PATH (it converts a UTF-16 name back): a call whose names are
// UTF-8, which may hold what the code page cannot or reach past MAX_PATH,
// reads with convkit's own reader, which opens through the wide calls, and
// answers as the POSIX build does.
AviFileService& default_file_service() {
    if (platform::current_name_form() == platform::NameForm::utf8) return riff_file_service();
    static AvifileService service;
    return service;
}

}  // namespace avi
