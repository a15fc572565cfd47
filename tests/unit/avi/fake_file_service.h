// An AviFileService that answers from a small in-memory model of one AVI
// file and records every call, so that tests see the exact order of the
// platform calls and whether each init met its exit.
#ifndef CONVKIT_TESTS_UNIT_AVI_FAKE_FILE_SERVICE_H
#define CONVKIT_TESTS_UNIT_AVI_FAKE_FILE_SERVICE_H

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "avi/avi_file_service.h"

namespace avi_testing {

struct FakeAvi {
    bool file_opens = true;
    bool stream_opens = true;
    bool cut_short = false;  // what file_cut_short answers
    avi::AviFileInfo info;
    std::set<std::int32_t> key_frames;
    std::vector<std::int32_t> frame_sizes;     // one per frame; positions past it fail
    std::set<std::int32_t> failing_sizes;      // positions whose size query fails
    // What a refused call returns (AVIERR_UNSUPPORTED, negative as a 32-bit HRESULT).
    std::int32_t failure_status = static_cast<std::int32_t>(0x80044065u);
};

class FakeFileService : public avi::AviFileService {
public:
    explicit FakeFileService(FakeAvi avi) : avi_(std::move(avi)) {}

    // "init", "open_file", "find 299 before", "size 12", …
    const std::vector<std::string>& calls() const { return calls_; }
    // The calls without the size queries, which long walks would flood.
    std::vector<std::string> calls_without_sizes() const;
    std::vector<std::int32_t> sized_positions() const { return sized_; }
    // Every init met its exit, every handle was released once, and nothing
    // was called outside an init/exit pair or on a handle not handed out.
    bool balanced() const { return depth_ == 0 && open_files_ == 0 && open_streams_ == 0 && !misuse_; }

    void init() override;
    void exit() override;
    std::int32_t open_file(const char* name, avi::AviFile** file) override;
    std::int32_t file_info(avi::AviFile* file, avi::AviFileInfo* info) override;
    void release_file(avi::AviFile* file) override;
    bool file_cut_short(avi::AviFile* file) override;
    std::int32_t open_video_stream(const char* name, avi::AviStream** stream) override;
    std::int32_t get_video_stream(avi::AviFile* file, avi::AviStream** stream) override;
    std::int32_t find_key_frame(avi::AviStream* stream, std::int32_t position,
                                avi::KeyFrameSearch direction) override;
    std::int32_t frame_size(avi::AviStream* stream, std::int32_t position, std::int32_t* bytes) override;
    void release_stream(avi::AviStream* stream) override;

private:
    void record(const std::string& call);
    std::int32_t hand_out_stream(avi::AviStream** stream);
    bool is_file(avi::AviFile* file) const { return static_cast<const void*>(file) == &file_token_; }
    bool is_stream(avi::AviStream* stream) const { return static_cast<const void*>(stream) == &stream_token_; }

    FakeAvi avi_;
    std::vector<std::string> calls_;
    std::vector<std::int32_t> sized_;
    int depth_ = 0;
    int open_files_ = 0;
    int open_streams_ = 0;
    bool misuse_ = false;
    int file_token_ = 0;
    int stream_token_ = 0;
};

// A file of `frames` frames of `frame_bytes` each, at dwRate/dwScale.
FakeAvi uniform_avi(std::uint32_t rate, std::uint32_t scale, std::int32_t frames, std::int32_t frame_bytes,
                    std::set<std::int32_t> key_frames);

}  // namespace avi_testing

#endif
