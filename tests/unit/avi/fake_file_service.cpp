/*
 * Stands in for the AVI file service in tests: it answers from a FakeAvi description and logs each
 * service call as text, so a test can compare the exact sequence. Counters follow the nesting of
 * init and exit and the open files and streams. A call out of order or with a wrong handle sets
 * misuse_ and still gets its answer. Handles are addresses of token members, cast to the AVI types
 * and not dereferenced here.
 */
#include "fake_file_service.h"

#include <iterator>

namespace avi_testing {

std::vector<std::string> FakeFileService::calls_without_sizes() const {
    std::vector<std::string> kept;
    for (const auto& call : calls_)
        if (call.compare(0, 5, "size ") != 0) kept.push_back(call);
    return kept;
}

// Runs before the caller changes depth_, so an exit without an init is already flagged here.
void FakeFileService::record(const std::string& call) {
    if (depth_ <= 0 && call != "init") misuse_ = true;
    calls_.push_back(call);
}

void FakeFileService::init() {
    record("init");
    ++depth_;
}

void FakeFileService::exit() {
    record("exit");
    if (--depth_ < 0) misuse_ = true;
}

std::int32_t FakeFileService::open_file(const char*, avi::AviFile** file) {
    record("open_file");
    // A failed open leaves *file unset and is not counted, so no release is due for it.
    if (!avi_.file_opens) return avi_.failure_status;
    *file = reinterpret_cast<avi::AviFile*>(&file_token_);
    ++open_files_;
    return 0;
}

std::int32_t FakeFileService::file_info(avi::AviFile* file, avi::AviFileInfo* info) {
    record("file_info");
    if (!is_file(file) || open_files_ == 0) misuse_ = true;
    *info = avi_.info;
    return 0;
}

void FakeFileService::release_file(avi::AviFile* file) {
    record("release_file");
    // For a wrong handle the || stops before the decrement, so the file that is really open still
    // counts as open.
    if (!is_file(file) || open_files_-- == 0) misuse_ = true;
}

bool FakeFileService::file_cut_short(avi::AviFile* file) {
    record("cut_short");
    if (!is_file(file) || open_files_ == 0) misuse_ = true;
    return avi_.cut_short;
}

std::int32_t FakeFileService::open_video_stream(const char*, avi::AviStream** stream) {
    record("open_stream");
    return hand_out_stream(stream);
}

std::int32_t FakeFileService::get_video_stream(avi::AviFile* file, avi::AviStream** stream) {
    record("get_stream");
    if (!is_file(file) || open_files_ == 0) misuse_ = true;
    return hand_out_stream(stream);
}

std::int32_t FakeFileService::hand_out_stream(avi::AviStream** stream) {
    if (!avi_.stream_opens) return avi_.failure_status;
    *stream = reinterpret_cast<avi::AviStream*>(&stream_token_);
    ++open_streams_;
    return 0;
}

// Both directions include the position itself, and -1 means no key frame that way. With keys 0,
// 250 and 500, "before" 299 steps back from 500 to 250, "after" 301 gives 500, and "before" -1 or
// "after" 501 gives -1.
std::int32_t FakeFileService::find_key_frame(avi::AviStream* stream, std::int32_t position,
                                             avi::KeyFrameSearch direction) {
    const bool before = direction == avi::KeyFrameSearch::at_or_before;
    record("find " + std::to_string(position) + (before ? " before" : " after"));
    if (!is_stream(stream) || open_streams_ == 0) misuse_ = true;
    const auto& keys = avi_.key_frames;
    if (before) {
        auto it = keys.upper_bound(position);
        return it == keys.begin() ? -1 : *std::prev(it);
    }
    auto it = keys.lower_bound(position);
    return it == keys.end() ? -1 : *it;
}

std::int32_t FakeFileService::frame_size(avi::AviStream* stream, std::int32_t position, std::int32_t* bytes) {
    record("size " + std::to_string(position));
    // Refused positions are noted as well, since this comes before the range check.
    sized_.push_back(position);
    if (!is_stream(stream) || open_streams_ == 0) misuse_ = true;
    // The range test has to pass before frame_sizes is indexed below; on failure *bytes stays as
    // it was.
    if (position < 0 || position >= static_cast<std::int32_t>(avi_.frame_sizes.size()) ||
        avi_.failing_sizes.count(position) != 0)
        return avi_.failure_status;
    *bytes = avi_.frame_sizes[position];
    return 0;
}

void FakeFileService::release_stream(avi::AviStream* stream) {
    record("release_stream");
    if (!is_stream(stream) || open_streams_-- == 0) misuse_ = true;
}

// Sets dwLength and the size table from the same count, so they agree. frames must not be
// negative, as the cast to size_t would make it huge.
FakeAvi uniform_avi(std::uint32_t rate, std::uint32_t scale, std::int32_t frames, std::int32_t frame_bytes,
                    std::set<std::int32_t> key_frames) {
    FakeAvi avi;
    avi.info.dwRate = rate;
    avi.info.dwScale = scale;
    avi.info.dwLength = static_cast<std::uint32_t>(frames);
    avi.frame_sizes.assign(static_cast<std::size_t>(frames), frame_bytes);
    avi.key_frames = std::move(key_frames);
    return avi;
}

}  // namespace avi_testing
