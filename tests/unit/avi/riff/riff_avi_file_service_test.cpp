// The portable AVI file service on synthetic files: file facts, key-frame
// searches and frame sizes as the AVIFile operations give them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>

#include "avi/riff/riff_avi_file_service.h"
#include "support/ac3_fixtures.h"
#include "support/avi_fixtures.h"
#include "support/temp_dir.h"

using avi::AviFile;
using avi::AviFileInfo;
using avi::AviStream;
using avi::KeyFrameSearch;
using avi::RiffAviFileService;
using testing_support::AviFrame;
using testing_support::AviIndex;
using testing_support::AviPlan;
using testing_support::AviStreamPlan;
using testing_support::mp3_audio;
using testing_support::TempDir;

namespace {

AviStreamPlan video_with_keys(std::size_t count, std::vector<std::size_t> keys) {
    AviStreamPlan v;
    v.frames.resize(count);
    for (std::size_t i = 0; i < count; ++i) v.frames[i].size = static_cast<std::uint32_t>(1000 + i);
    for (const std::size_t k : keys) v.frames[k].key = true;
    return v;
}

AviFileInfo info_of(RiffAviFileService& service, const std::string& path) {
    AviFile* file = nullptr;
    EXPECT_EQ(service.open_file(path.c_str(), &file), 0);
    AviFileInfo info;
    if (file != nullptr) {
        EXPECT_EQ(service.file_info(file, &info), 0);
        service.release_file(file);
    }
    return info;
}

// The answers a key-frame search must give, worked out from the frames.
std::int32_t expected_key(const std::vector<AviFrame>& frames, std::int32_t position, KeyFrameSearch direction) {
    const std::int32_t count = static_cast<std::int32_t>(frames.size());
    if (direction == KeyFrameSearch::at_or_before) {
        for (std::int32_t i = std::min(position, count - 1); i >= 0; --i) {
            if (frames[static_cast<std::size_t>(i)].key) return i;
        }
        return -1;
    }
    for (std::int32_t i = std::max(position, 0); i < count; ++i) {
        if (frames[static_cast<std::size_t>(i)].key) return i;
    }
    return -1;
}

void expect_stream_answers(RiffAviFileService& service, const std::string& path,
                           const std::vector<AviFrame>& frames) {
    AviStream* stream = nullptr;
    ASSERT_EQ(service.open_video_stream(path.c_str(), &stream), 0);
    const std::int32_t count = static_cast<std::int32_t>(frames.size());
    for (std::int32_t p = -2; p <= count + 2; ++p) {
        for (const KeyFrameSearch d : {KeyFrameSearch::at_or_before, KeyFrameSearch::at_or_after}) {
            EXPECT_EQ(service.find_key_frame(stream, p, d), expected_key(frames, p, d))
                << "position " << p << (d == KeyFrameSearch::at_or_before ? " before" : " after");
        }
        std::int32_t bytes = -77;
        const std::int32_t status = service.frame_size(stream, p, &bytes);
        if (p >= 0 && p < count) {
            EXPECT_EQ(status, 0) << "position " << p;
            EXPECT_EQ(bytes, static_cast<std::int32_t>(frames[static_cast<std::size_t>(p)].size)) << "position " << p;
        } else {
            EXPECT_NE(status, 0) << "position " << p;
            EXPECT_EQ(bytes, -77) << "position " << p;
        }
    }
    EXPECT_EQ(service.find_key_frame(stream, std::numeric_limits<std::int32_t>::max(), KeyFrameSearch::at_or_before),
              expected_key(frames, count, KeyFrameSearch::at_or_before));
    service.release_stream(stream);
}

}  // namespace

TEST(RiffAviFileService, AnswersFromEveryKindOfIndex) {
    struct Case {
        const char* name;
        AviIndex index;
        std::uint64_t riff_limit;
        bool rec_lists;
        std::uint32_t flags;
    } cases[] = {
        {"idx1 from movi, TRUSTCKTYPE", AviIndex::idx1_movi_relative, 1u << 30, false, 0x910},
        {"idx1 absolute, no flags", AviIndex::idx1_absolute, 1u << 30, true, 0},
        {"OpenDML with AVIX", AviIndex::opendml, 4000, false, 0x910},
        {"OpenDML and idx1", AviIndex::opendml_and_idx1, 4000, true, 0x910},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AviPlan plan;
        plan.streams = {video_with_keys(40, {0, 13, 14, 30}), mp3_audio(50)};
        plan.streams[0].frames[1].size = 0;  // ffmpeg's drop frame beside MP3
        plan.streams[0].scale = 1001;
        plan.streams[0].rate = 24000;
        plan.index = c.index;
        plan.riff_limit = c.riff_limit;
        plan.rec_lists = c.rec_lists;
        plan.avih_flags = c.flags;
        plan.dmlh_total_frames = 90;  // ffmpeg's sum over streams: never the frame count
        const std::string path = dir.file("f.avi");
        testing_support::write_avi(path, plan);
        RiffAviFileService service;
        const AviFileInfo info = info_of(service, path);
        EXPECT_EQ(info.dwScale, 1001u);
        EXPECT_EQ(info.dwRate, 24000u);
        EXPECT_EQ(info.dwLength, 40u);
        expect_stream_answers(service, path, plan.streams[0].frames);
    }
}

TEST(RiffAviFileService, FirstVideoStreamIsTheOneAnswered) {
    TempDir dir;
    AviPlan plan;
    AviStreamPlan second = video_with_keys(7, {0, 3});
    second.scale = 1;
    second.rate = 50;
    plan.streams = {mp3_audio(20), video_with_keys(10, {0, 5}), second};
    plan.streams[1].chunk_kind = "db";
    const std::string path = dir.file("f.avi");
    testing_support::write_avi(path, plan);
    RiffAviFileService service;
    const AviFileInfo info = info_of(service, path);
    EXPECT_EQ(info.dwRate, 25u);
    EXPECT_EQ(info.dwLength, 10u);
    expect_stream_answers(service, path, plan.streams[1].frames);
}

TEST(RiffAviFileService, WithoutAnIndexMpeg4KeyFramesComeFromTheVopCodingType) {
    TempDir dir;
    AviPlan plan;
    AviStreamPlan v;
    const int types[] = {0, 1, 1, 2, 1, 0, 3, 1, 0, 1};
    for (std::size_t i = 0; i < std::size(types); ++i) {
        AviFrame f;
        f.head = testing_support::mpeg4_frame_head(types[i], types[i] == 0 && i == 0);
        f.size = static_cast<std::uint32_t>(f.head.size() + 50 + i);
        f.key = types[i] == 0;
        v.frames.push_back(f);
    }
    v.frames[2] = AviFrame{};  // a drop frame: no data, not a key frame
    plan.streams = {v, mp3_audio(12)};
    plan.index = AviIndex::none;
    plan.avih_flags = 0x100;
    const std::string path = dir.file("f.avi");
    testing_support::write_avi(path, plan);
    RiffAviFileService service;
    EXPECT_EQ(info_of(service, path).dwLength, 10u);
    expect_stream_answers(service, path, plan.streams[0].frames);
}

namespace {

// A VOL header of a rectangular Simple Profile layer whose time base has
// `resolution` ticks per second.
testing_support::Bytes vol_header(std::uint32_t resolution) {
    testing_support::BitWriter out;
    out.put(0x00000120, 32);
    out.put(0, 1);           // random_accessible_vol
    out.put(1, 8);           // video_object_type_indication: Simple
    out.put(0, 1);           // is_object_layer_identifier
    out.put(1, 4);           // aspect_ratio_info: square pixels
    out.put(0, 1);           // vol_control_parameters
    out.put(0, 2);           // video_object_layer_shape: rectangular
    out.put(1, 1);           // marker
    out.put(resolution, 16);  // vop_time_increment_resolution
    out.put(1, 1);           // marker
    out.put(0, 1);           // fixed_vop_rate
    return out.bytes();
}

// A VOP header up to vop_coded, then stuffing: a whole not-coded VOP, or the
// start of a coded one.
testing_support::Bytes vop_header(int coding_type, bool coded, int increment_bits) {
    testing_support::BitWriter out;
    out.put(0x000001B6, 32);
    out.put(static_cast<std::uint32_t>(coding_type), 2);
    out.put(0, 1);  // modulo_time_base
    out.put(1, 1);  // marker
    out.put(0, increment_bits);
    out.put(1, 1);  // marker
    out.put(coded, 1);
    out.put(0, 1);  // stuffing: a zero, then ones to the byte's end
    while (out.bit_count() % 8 != 0) out.put(1, 1);
    return out.bytes();
}

}  // namespace

// XviD writes a not-coded VOP where it packed a B-frame into the frame
// before; after a key frame it says I. Its vop_coded bit lies behind
// vop_time_increment, as wide as the last VOL's time base needs.
TEST(RiffAviFileService, WithoutAnIndexNotCodedVopsAreNoKeyFrames) {
    struct Head {
        std::uint32_t vol_resolution;  // 0: no VOL in front
        int coding_type;
        bool coded;
        int increment_bits;
        bool key;
    } heads[] = {
        {25, 0, true, 5, true},     {0, 0, false, 5, false},  {0, 1, true, 5, false},
        {0, 1, false, 5, false},    {0, 0, true, 5, true},    {0, 0, false, 5, false},
        {30000, 0, true, 15, true}, {0, 0, false, 15, false}, {0, 0, true, 15, true},
    };
    TempDir dir;
    AviPlan plan;
    AviStreamPlan v;
    for (const Head& h : heads) {
        AviFrame f;
        if (h.vol_resolution != 0) f.head = vol_header(h.vol_resolution);
        const testing_support::Bytes vop = vop_header(h.coding_type, h.coded, h.increment_bits);
        f.head.insert(f.head.end(), vop.begin(), vop.end());
        f.size = static_cast<std::uint32_t>(f.head.size() + (h.coded ? 300 : 0));
        f.key = h.key;
        v.frames.push_back(f);
    }
    plan.streams = {v};
    plan.index = AviIndex::none;
    plan.avih_flags = 0x100;
    const std::string path = dir.file("f.avi");
    testing_support::write_avi(path, plan);
    RiffAviFileService service;
    expect_stream_answers(service, path, plan.streams[0].frames);
}

TEST(RiffAviFileService, PipedOutputIsCountedFromTheChunksNotTheClaimedLength) {
    // ffmpeg writing to a pipe leaves RIFF and movi sizes at 0xFFFFFFFF, no
    // index, and a strh length of 2^30.
    TempDir dir;
    AviPlan plan;
    plan.streams = {video_with_keys(30, {0}), mp3_audio(35)};
    for (std::size_t i = 0; i < 30; ++i) {
        plan.streams[0].frames[i].head = testing_support::mpeg4_frame_head(i % 10 == 0 ? 0 : 1, i == 0);
        plan.streams[0].frames[i].key = i % 10 == 0;
    }
    plan.streams[0].length = 1u << 30;
    plan.streams[1].length = 1u << 30;
    plan.index = AviIndex::none;
    plan.unknown_sizes = true;
    const std::string path = dir.file("piped.avi");
    testing_support::write_avi(path, plan);
    RiffAviFileService service;
    EXPECT_EQ(info_of(service, path).dwLength, 30u);
    expect_stream_answers(service, path, plan.streams[0].frames);
}

TEST(RiffAviFileService, LengthComesFromTheHeadersWhenTheyCanBeTrue) {
    // A strh length that the file could hold is reported as it stands, the
    // index unread; one it could not hold gives way to the index.
    struct Case {
        std::uint32_t strh_length;
        std::uint32_t expected;
    } cases[] = {{12, 12}, {8, 8}, {0xFFFFFFF0u, 10}, {400000000u, 10}};
    TempDir dir;
    for (const Case& c : cases) {
        AviPlan plan;
        plan.streams = {video_with_keys(10, {0})};
        plan.streams[0].length = c.strh_length;
        const std::string path = dir.file("f.avi");
        testing_support::write_avi(path, plan);
        RiffAviFileService service;
        EXPECT_EQ(info_of(service, path).dwLength, c.expected) << "strh length " << c.strh_length;
    }
}

TEST(RiffAviFileService, RefusesWhatIsNotAnAviFileOrHasNoVideo) {
    TempDir dir;
    RiffAviFileService service;
    const std::string missing = dir.file("missing.avi");
    const std::string wave = dir.file("sound.wav");
    testing_support::write_file(wave, std::string("RIFF\x04\0\0\0WAVE", 12));
    const std::string text = dir.file("text.avi");
    testing_support::write_file(text, std::string("not an AVI file at all"));
    for (const std::string& path : {missing, wave, text}) {
        AviFile* file = reinterpret_cast<AviFile*>(&service);
        EXPECT_NE(service.open_file(path.c_str(), &file), 0) << path;
        EXPECT_EQ(file, reinterpret_cast<AviFile*>(&service)) << path;
        AviStream* stream = reinterpret_cast<AviStream*>(&service);
        EXPECT_NE(service.open_video_stream(path.c_str(), &stream), 0) << path;
        EXPECT_EQ(stream, reinterpret_cast<AviStream*>(&service)) << path;
    }

    AviPlan audio_only;
    audio_only.streams = {mp3_audio(10)};
    const std::string path = dir.file("audio.avi");
    testing_support::write_avi(path, audio_only);
    const AviFileInfo info = info_of(service, path);
    EXPECT_EQ(info.dwScale, 0u);
    EXPECT_EQ(info.dwRate, 0u);
    EXPECT_EQ(info.dwLength, 0u);
    AviStream* stream = nullptr;
    EXPECT_NE(service.open_video_stream(path.c_str(), &stream), 0);
    EXPECT_EQ(stream, nullptr);
}

// Whether frames may be missing is told from the chunks' sizes against the
// file's, the index unread: a cut inside movi, one that leaves idx1 out,
// and an OpenDML file that lost its second RIFF; not the whole files, nor
// one whose sizes were never written (its frames are counted anyway).
TEST(RiffAviFileService, TellsAFileCutShortFromItsChunks) {
    TempDir dir;
    AviPlan plain;
    plain.streams = {video_with_keys(40, {0, 20}), mp3_audio(30)};
    AviPlan odml = plain;
    odml.index = AviIndex::opendml;
    odml.riff_limit = 20000;
    AviPlan piped = plain;
    piped.index = AviIndex::none;
    piped.unknown_sizes = true;
    struct Case {
        const char* name;
        const AviPlan* plan;
        std::function<std::int64_t(const testing_support::AviLayout&)> cut;  // -1: kept whole
        bool cut_short;
    } cases[] = {
        {"whole", &plain, [](const auto&) { return -1; }, false},
        {"inside movi", &plain, [](const auto& l) { return l.chunk_offsets[0][25]; }, true},
        {"before idx1", &plain, [](const auto& l) { return l.idx1_offset; }, true},
        {"whole OpenDML", &odml, [](const auto&) { return -1; }, false},
        {"second RIFF lost", &odml, [](const auto& l) { return l.riff_offsets.at(1); }, true},
        {"sizes never written", &piped, [](const auto& l) { return l.chunk_offsets[0][25]; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("f.avi");
        const testing_support::AviLayout layout = testing_support::write_avi(path, *c.plan);
        const std::int64_t cut = c.cut(layout);
        if (cut >= 0) std::filesystem::resize_file(path, static_cast<std::uintmax_t>(cut));
        RiffAviFileService service;
        AviFile* file = nullptr;
        ASSERT_EQ(service.open_file(path.c_str(), &file), 0);
        EXPECT_EQ(service.file_cut_short(file), c.cut_short);
        AviStream* stream = nullptr;
        ASSERT_EQ(service.get_video_stream(file, &stream), 0);
        service.release_file(file);
        // The stream outlives the file it was taken from.
        std::int32_t bytes = 0;
        EXPECT_EQ(service.frame_size(stream, 3, &bytes), 0);
        EXPECT_EQ(bytes, 1003);
        service.release_stream(stream);
    }
}
