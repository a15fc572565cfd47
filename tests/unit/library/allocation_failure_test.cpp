// The exports when memory runs out: this program replaces the global
// operator new with one that fails on demand, and each export must then
// answer its failure result instead of letting std::bad_alloc end the host.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "convkit/convkit.h"
#include "support/ac3_fixtures.h"
#include "support/avi_fixtures.h"
#include "support/credits_fixtures.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/temp_dir.h"

namespace {
bool allocations_fail = false;
// While set, allocations fail on every thread but this one.
std::atomic<bool> other_threads_fail{false};
std::thread::id spared_thread;
int failed_allocations = 0;
// While set, allocations are counted on every thread from 1, and the one
// whose number is `failing_allocation` fails.
std::atomic<bool> counting{false};
std::atomic<long> counted_allocations{0};
std::atomic<long> failing_allocation{0};

// Null when allocations are to fail or the system has no memory.
void* allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed) && counted_allocations.fetch_add(1) + 1 == failing_allocation.load())
        return nullptr;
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

// The descriptors the process holds open, less the one that lists them.
int open_descriptors() {
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.') ++count;
    closedir(folder);
    return count - 1;
}

// Every file of a folder with its bytes.
std::map<std::string, testing_support::Bytes> folder_contents(const TempDir& dir) {
    std::map<std::string, testing_support::Bytes> contents;
    for (const std::string& name : testing_support::names_in(dir.path().string()))
        contents[name] = testing_support::read_file(dir.file(name));
    return contents;
}

// One export on small inputs: `call` runs it and tells its result and
// out-parameters as text; `failed` tells a documented failure from it.
// Outputs go to `outputs`, of which the even ones exist before an odd
// run and the odd ones before an even run, so that each run shows both
// an existing output kept and a missing one left uncreated.
struct ExportRun {
    const char* name;
    std::function<std::string()> call;
    std::function<bool(const std::string&)> failed;
    std::vector<std::string> outputs;
};

std::string answer(int result, std::initializer_list<long long> values = {}) {
    std::ostringstream text;
    text << result;
    for (long long value : values) text << ' ' << value;
    return text.str();
}

bool starts_with(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// Runs `run` with its k-th allocation failing, for k from 1 until a call
// needs fewer than k: each call must leave no descriptor open, answer as a
// run with memory does or with its failure, and leave the output folder as
// it was unless it answered as with memory, when it holds every output
// whole. Returns the number of allocations of the run with memory.
long fail_each_allocation(const ExportRun& run, const TempDir& out_dir) {
    const auto place_outputs = [&](long k) {
        for (std::size_t i = 0; i < run.outputs.size(); ++i) {
            std::remove(out_dir.file(run.outputs[i]).c_str());
            if ((k + static_cast<long>(i)) % 2 == 1) testing_support::write_file(out_dir.file(run.outputs[i]), "kept");
        }
    };
    struct Call {
        std::string said;
        long allocations;
        int descriptors_opened;
    };
    const auto counted_call = [&](long k) {
        testing::internal::CaptureStderr();
        Call call;
        const int descriptors = open_descriptors();
        counted_allocations = 0;
        failing_allocation = k;
        counting = true;
        call.said = run.call();
        counting = false;
        call.allocations = counted_allocations;
        call.descriptors_opened = open_descriptors() - descriptors;
        testing::internal::GetCapturedStderr();
        return call;
    };
    const auto sizes_in = [&] {
        std::map<std::string, std::size_t> sizes;
        for (const auto& [name, bytes] : folder_contents(out_dir)) sizes[name] = bytes.size();
        return sizes;
    };

    // The call that completes without reaching its failing allocation ran
    // with all the memory it asked for: what a call absorbing its failure
    // must answer and write. Nothing is called before, so that what the
    // first call of the process sets up (the codec list, loaded once) fails
    // in turn too.
    struct Failed {
        long k;
        Call call;
        bool unchanged;
        std::map<std::string, std::size_t> sizes;
    };
    std::vector<Failed> failed;
    Call with_memory{};
    bool completed = false;
    constexpr long kMostAllocations = 20000;
    for (long k = 1; k <= kMostAllocations && !completed; ++k) {
        place_outputs(k);
        const auto before = folder_contents(out_dir);
        const Call call = counted_call(k);
        completed = call.allocations < k;
        if (completed)
            with_memory = call;
        else
            failed.push_back({k, call, folder_contents(out_dir) == before, sizes_in()});
    }
    EXPECT_TRUE(completed) << run.name << " never completed";
    EXPECT_EQ(with_memory.descriptors_opened, 0) << run.name << " with memory";
    const std::map<std::string, std::size_t> written = sizes_in();
    for (const std::string& output : run.outputs)
        EXPECT_TRUE(written.count(output)) << run.name << " with memory wrote no " << output;

    for (const Failed& each : failed) {
        const long k = each.k;
        EXPECT_EQ(each.call.descriptors_opened, 0) << run.name << ": allocation " << k << " of "
                                                   << with_memory.allocations << " failed";
        if (each.call.said == with_memory.said) {
            // A failure absorbed: the outputs are whole (the wrap, which
            // answers nothing, may also have written none).
            if (!run.outputs.empty()) {
                EXPECT_TRUE(each.sizes == written || (each.unchanged && run.failed(each.call.said)))
                    << run.name << ": allocation " << k << " failed, and the outputs are not whole";
            }
        } else {
            EXPECT_TRUE(run.failed(each.call.said)) << run.name << ": allocation " << k << " failed, answered "
                                                    << each.call.said;
            EXPECT_TRUE(each.unchanged) << run.name << ": allocation " << k << " failed, and the outputs changed";
        }
    }
    return with_memory.allocations;
}

// Small inputs for every export, made once: an AC-3 stream, an AVI of
// MPEG-4 video, an Ogg Vorbis file and a statistics log; and the Ogg
// binding that cuts need, bound once as a host binds it.
struct Inputs {
    TempDir dir;
    CName ac3{dir.file("in.ac3")}, avi{dir.file("film.avi")}, ogg{dir.file("sound.ogg")}, log{dir.file("pass.log")};
    OggLibraryHandles cut_handles{};

    Inputs() {
        testing_support::write_file(dir.file("in.ac3"), testing_support::ac3_stream({}, 4));

        testing_support::AviStreamPlan video;
        video.handler = video.compression = "XVID";
        video.frames = testing_support::frames_with_gop(20, 5, 300);
        for (std::size_t i = 0; i < video.frames.size(); ++i)
            video.frames[i].head = testing_support::mpeg4_frame_head(video.frames[i].key ? 0 : 1, video.frames[i].key);
        testing_support::AviPlan plan;
        plan.streams = {video};
        testing_support::write_avi(dir.file("film.avi"), plan);

        testing_support::VorbisParams sound;
        sound.channels = 1;
        sound.rate = 8000;
        sound.frames = 6400;
        testing_support::write_file(dir.file("sound.ogg"), testing_support::encode_vorbis(sound).bytes);

        testing_support::CreditsFilm film;
        film.blocks = testing_support::block_runs({{70, 1000}, {30, 100}});
        testing_support::write_credits_log_file(dir.file("pass.log"), film);

        Kel_Init_Ogg_dll(&cut_handles);
    }
    ~Inputs() { Kel_Close_Ogg_dll(&cut_handles); }
};

Inputs& inputs() {
    static Inputs made;
    return made;
}

// The names of the outputs, made before any call so that no allocation of
// the test's own is counted.
struct Outputs {
    TempDir dir;
    CName wave{dir.file("out.wav")}, first{dir.file("a.ogg")}, second{dir.file("b.ogg")}, ogm{dir.file("film.ogm")};
    std::vector<char*> names = std::vector<char*>(4096);
};

// Each of the fourteen exports on the inputs, with the answers that are its
// documented failures.
std::vector<ExportRun> export_runs(Inputs& in, Outputs& out) {
    const auto never = [](const std::string&) { return false; };
    const auto result_is = [](int failure) {
        return [failure](const std::string& said) { return starts_with(said, answer(failure) + " ") || said == answer(failure); };
    };
    std::vector<char*>& names = out.names;
    const auto names_listed = [&names](int (*list)(char**)) {
        return [list, &names] {
            const int count = list(names.data());
            for (int i = 0; i < count; ++i) std::free(names[i]);
            return answer(count);
        };
    };
    return {
        {"AddWaveHeaderToAc3",
         [&] {
             AddWaveHeaderToAc3(in.ac3, out.wave, nullptr);
             return std::string();
         },
         [](const std::string&) { return true; }, {"out.wav"}},
        {"GetAc3Info",
         [&] {
             AC3_INFO info{-1, -1, -1};
             const int found = GetAc3Info(in.ac3, &info);
             return answer(found, {info.bitrate, info.channels, info.samplerate});
         },
         [](const std::string& said) { return said == "0 -1 -1 -1"; }, {}},
        {"GetCodecInfo", names_listed(GetCodecInfo), result_is(0), {}},
        {"GetCodecs", names_listed(GetCodecs), result_is(0), {}},
        {"combine_avi_ogg", [&] { return answer(combine_avi_ogg(in.avi, in.ogg, out.ogm, 400)); },
         [](const std::string& said) {
             return said == answer(static_cast<int>(0x8007000Eu)) || said == answer(static_cast<int>(0x80004004u));
         },
         {"film0.ogm", "film1.ogm"}},
        {"cut_ogg_file", [&] { return answer(cut_ogg_file(in.ogg, out.first, out.second, 3000)); }, result_is(1),
         {"a.ogg", "b.ogg"}},
        {"filesize2frame",
         [&] {
             long frame = -7;
             return answer(filesize2frame(in.avi, 4000, 8, &frame), {frame});
         },
         result_is(-1), {}},
        {"get_avi_info",
         [&] {
             double rate = -7;
             long count = -7, seconds = -7;
             return answer(get_avi_info(in.avi, &rate, &count, &seconds), {static_cast<long long>(rate), count, seconds});
         },
         result_is(-1), {}},
        {"get_endcredits_pos",
         [&] {
             long start = -7, last = -7;
             return answer(get_endcredits_pos(in.log, &start, &last, 20, 0), {start, last});
         },
         [](const std::string& said) { return said == "0 -7 -7"; }, {}},
        {"get_nearest_keyframe",
         [&] {
             long key = -7;
             double rate = -7;
             return answer(get_nearest_keyframe(in.avi, 0, &key, &rate), {key, static_cast<long long>(rate)});
         },
         result_is(-1), {}},
        {"get_version", [] { return std::string(get_version()); }, never, {}},
        {"getfilesize",
         [&] {
             long size = -7;
             return answer(getfilesize(in.avi, &size), {size});
         },
         never, {}},
        {"Kel_Close_Ogg_dll",
         [] {
             OggLibraryHandles handles{};
             counting = false;
             const int bound = Kel_Init_Ogg_dll(&handles);
             counting = true;
             return answer(bound == 0 ? Kel_Close_Ogg_dll(&handles) : -100);
         },
         never, {}},
        {"Kel_Init_Ogg_dll",
         [] {
             OggLibraryHandles handles{};
             const int bound = Kel_Init_Ogg_dll(&handles);
             counting = false;
             if (bound == 0) Kel_Close_Ogg_dll(&handles);
             counting = true;
             return answer(bound);
         },
         result_is(1), {}},
    };
}

class EveryAllocation : public testing::TestWithParam<const char*> {};

// The k-th allocation of the export fails, for every k.
TEST_P(EveryAllocation, FailsLeavingNoDescriptorOpenAndNoOutputHalfWritten) {
    Inputs& in = inputs();
    ASSERT_NE(in.cut_handles.ogg, nullptr);
    Outputs out;
    const std::vector<ExportRun> runs = export_runs(in, out);
    const auto run = std::find_if(runs.begin(), runs.end(), [](const ExportRun& r) { return std::strcmp(r.name, GetParam()) == 0; });
    ASSERT_NE(run, runs.end());
    const long allocations = fail_each_allocation(*run, out.dir);
    RecordProperty("allocations", static_cast<int>(allocations));
}

INSTANTIATE_TEST_SUITE_P(ExportsWithoutMemory, EveryAllocation,
                         testing::Values("AddWaveHeaderToAc3", "GetAc3Info", "GetCodecInfo", "GetCodecs",
                                         "combine_avi_ogg", "cut_ogg_file", "filesize2frame", "get_avi_info",
                                         "get_endcredits_pos", "get_nearest_keyframe", "get_version", "getfilesize",
                                         "Kel_Close_Ogg_dll", "Kel_Init_Ogg_dll"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
