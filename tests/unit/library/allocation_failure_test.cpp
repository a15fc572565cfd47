// The exports when memory runs out: this program replaces the global
// operator new with one that fails on demand, and each export must then
// answer its failure result instead of letting std::bad_alloc end the host.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <thread>

#include "convkit/convkit.h"
#include "support/avi_fixtures.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/temp_dir.h"

namespace {
bool allocations_fail = false;
// While set, allocations fail on every thread but this one.
std::atomic<bool> other_threads_fail{false};
std::thread::id spared_thread;
int failed_allocations = 0;

// Null when allocations are to fail or the system has no memory.
void* allocate(std::size_t size) {
    if (allocations_fail || (other_threads_fail && std::this_thread::get_id() != spared_thread)) {
        ++failed_allocations;
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}
void* allocate_or_throw(std::size_t size) {
    if (void* block = allocate(size)) return block;
    throw std::bad_alloc();
}
}  // namespace

// Every form that pairs with free below, so that no block of another
// allocator reaches it.
void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
// Not inlined: where the compiler sees new's block reach free, it warns of a
// mismatch that these replacements do not have.
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete[](void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

using testing_support::CName;
using testing_support::TempDir;

// Every allocation through operator new fails while one of these lives.
class NoMemory {
public:
    NoMemory() {
        failed_allocations = 0;
        allocations_fail = true;
    }
    ~NoMemory() { allocations_fail = false; }
    NoMemory(const NoMemory&) = delete;
    NoMemory& operator=(const NoMemory&) = delete;
};

TEST(ExportsWithoutMemory, CutAnswersOneWithAMessageAndMakesNoFile) {
    TempDir dir;
    testing_support::write_file(dir.file("in.ogg"),
                                testing_support::encode_vorbis({44100, 1, 0.3f, 44100, 1, 1}).bytes);
    CName input(dir.file("in.ogg")), first(dir.file("a.ogg")), second(dir.file("b.ogg"));
    OggLibraryHandles handles{};
    ASSERT_EQ(Kel_Init_Ogg_dll(&handles), 0);

    testing::internal::CaptureStderr();
    int result;
    {
        NoMemory no_memory;
        result = cut_ogg_file(input, first, second, 20000);
    }
    const std::string messages = testing::internal::GetCapturedStderr();
    Kel_Close_Ogg_dll(&handles);

    EXPECT_GT(failed_allocations, 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(messages, "Out of memory\n");
    EXPECT_FALSE(testing_support::file_exists(dir.file("a.ogg")));
    EXPECT_FALSE(testing_support::file_exists(dir.file("b.ogg")));
}

// Exports whose work allocates with plain new on a real input, each with
// the result that says it did nothing.
TEST(ExportsWithoutMemory, EachAnswersItsFailureResult) {
    TempDir dir;
    testing_support::AviPlan plan;
    testing_support::AviStreamPlan video;
    video.frames = testing_support::frames_with_gop(50, 10, 3000);
    plan.streams.push_back(video);
    testing_support::write_avi(dir.file("in.avi"), plan);
    CName avi(dir.file("in.avi"));

    double rate = 0;
    long a = 0, b = 0;
    char* names[1024] = {};
    struct Case {
        const char* name;
        std::function<int()> call;
        int failure;
    };
    const Case cases[] = {
        {"get_avi_info", [&] { return get_avi_info(avi, &rate, &a, &b); }, -1},
        {"get_nearest_keyframe", [&] { return get_nearest_keyframe(avi, 1, &a, &rate); }, -1},
        {"filesize2frame", [&] { return filesize2frame(avi, 50000, 128, &a); }, -1},
        {"GetCodecs", [&] { return GetCodecs(names); }, 0},
        {"GetCodecInfo", [&] { return GetCodecInfo(names); }, 0},
    };
    for (const Case& row : cases) {
        int result;
        {
            NoMemory no_memory;
            result = row.call();
        }
        EXPECT_EQ(result, row.failure) << row.name;
    }
}

// The muxer streams on a thread of its own: memory running out there ends
// the run as the graph's abort, never the host.
TEST(ExportsWithoutMemory, TheMuxersStreamingThreadAbortsTheRun) {
    TempDir dir;
    testing_support::AviStreamPlan video;
    video.handler = video.compression = "XVID";
    video.frames = testing_support::frames_with_gop(50, 10, 600);
    for (std::size_t i = 0; i < video.frames.size(); ++i)
        video.frames[i].head = testing_support::mpeg4_frame_head(video.frames[i].key ? 0 : 1, video.frames[i].key);
    testing_support::AviPlan plan;
    plan.streams = {video};
    testing_support::write_avi(dir.file("film.avi"), plan);
    testing_support::write_file(dir.file("sound.ogg"), testing_support::encode_vorbis({}).bytes);
    CName avi(dir.file("film.avi")), ogg(dir.file("sound.ogg")), out(dir.file("film.ogm"));

    spared_thread = std::this_thread::get_id();
    other_threads_fail = true;
    testing::internal::CaptureStderr();
    const int result = combine_avi_ogg(avi, ogg, out, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    other_threads_fail = false;
    EXPECT_EQ(result, static_cast<int>(0x80004004u));  // E_ABORT: the graph gave up
    EXPECT_EQ(said, "the muxing ran out of memory\n");
    EXPECT_FALSE(testing_support::file_exists(dir.file("film.ogm")));
}

}  // namespace
