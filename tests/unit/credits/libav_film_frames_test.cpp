// The film reader's binding to libavformat, libavcodec and libavutil over a
// loader that hands out the real modules, refuses what a case tells it to
// and records every load and release; then the reader on a sample film.
#include "credits/picture/posix/libav_film_frames.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kAvformat = "avformat-" + std::to_string(LIBAVFORMAT_VERSION_MAJOR) + ".dll";
const std::string kAvcodec = "avcodec-" + std::to_string(LIBAVCODEC_VERSION_MAJOR) + ".dll";
const std::string kAvutil = "avutil-" + std::to_string(LIBAVUTIL_VERSION_MAJOR) + ".dll";

class RecordingLoader final : public platform::ModuleLoader {
public:
    std::set<std::string> absent_modules;
    std::set<std::string> absent_names;
    std::vector<std::string> loads;
    std::vector<void*> loaded;
    std::vector<void*> released;

    void* load(const char* name) override {
        loads.push_back(name);
        if (absent_modules.count(name)) return nullptr;
        void* module = platform::default_module_loader().load(name);
        if (module) loaded.push_back(module);
        return module;
    }
    void* symbol(void* module, const char* name) override {
        if (absent_names.count(name)) return nullptr;
        return platform::default_module_loader().symbol(module, name);
    }
    // Recorded, the module left loaded: unloading FFmpeg's libraries would
    // leave what their initialisers allocated unreachable, which the leak
    // checker reports.
    void release(void* module) override {
        if (module) released.push_back(module);
    }
};

TEST(LibavFilmFrames, LoadsTheHeadersMajorVersionsAndGivesEveryModuleBack) {
    struct Case {
        const char* name;
        std::set<std::string> absent_modules;
        std::set<std::string> absent_names;
        credits::FilmOpening outcome;
    };
    const Case cases[] = {
        {"everything there", {}, {}, credits::FilmOpening::opened},
        {"no libavformat", {kAvformat}, {}, credits::FilmOpening::libraries_missing},
        {"no libavutil", {kAvutil}, {}, credits::FilmOpening::libraries_missing},
        {"a libavformat function missing", {}, {"av_seek_frame"}, credits::FilmOpening::libraries_missing},
        {"a libavutil function missing", {}, {"av_pix_fmt_desc_get"}, credits::FilmOpening::libraries_missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLoader loader;
        loader.absent_modules = c.absent_modules;
        loader.absent_names = c.absent_names;
        {
            const credits::OpenedFilm opened = credits::open_film(loader, CONVKIT_FILM_SAMPLE);
            EXPECT_EQ(opened.outcome, c.outcome) << opened.detail;
            EXPECT_EQ(loader.loads, (std::vector<std::string>{kAvutil, kAvcodec, kAvformat}));
            // Held while the film is open, and only then.
            EXPECT_EQ(loader.released.empty(), c.outcome == credits::FilmOpening::opened);
        }
        std::vector<void*> loaded = loader.loaded, released = loader.released;
        std::sort(loaded.begin(), loaded.end());
        std::sort(released.begin(), released.end());
        EXPECT_EQ(released, loaded);
    }
}

TEST(LibavFilmFrames, ReadsTheSpanAskedForAtReducedSize) {
    credits::OpenedFilm opened = credits::open_film(CONVKIT_FILM_SAMPLE);
    ASSERT_EQ(opened.outcome, credits::FilmOpening::opened) << opened.detail;
    credits::FilmFrames& film = *opened.frames;
    const credits::FilmFacts facts = film.facts();
    EXPECT_EQ(facts.fps, 25);
    EXPECT_EQ(facts.frame_count, 200);
    EXPECT_EQ(facts.codec, "mpeg4");
    // Twice, and backwards, as the detector reads: each span's frames exactly.
    for (const double from : {6.0, 2.0, 6.0}) {
        std::vector<std::int64_t> frames;
        ASSERT_TRUE(film.read(from, from + 1, [&](std::int64_t frame, const credits::Picture& picture) {
            EXPECT_EQ(picture.width, facts.width);
            EXPECT_EQ(picture.luma.size(), static_cast<std::size_t>(picture.width) * picture.height);
            frames.push_back(frame);
            return true;
        }));
        std::vector<std::int64_t> expected;
        for (std::int64_t f = static_cast<std::int64_t>(from * 25); f < static_cast<std::int64_t>(from * 25) + 25; ++f)
            expected.push_back(f);
        EXPECT_EQ(frames, expected) << from;
    }
    for (const char* name : {"/nonexistent", "/tmp"}) {
        const credits::OpenedFilm none = credits::open_film(name);
        EXPECT_EQ(none.outcome, credits::FilmOpening::not_a_film) << name;
    }
}

// libav's log level is one for the process. Two films read on two threads,
// the first read ending while the second is inside its own: the second still
// reads with the log silenced, and once both are done the host's level is
// back.
TEST(LibavFilmFrames, ReadsOnTwoThreadsKeepTheLogSilencedAndGiveTheLevelBack) {
    platform::ModuleLoader& loader = platform::default_module_loader();
    void* avutil = loader.load(kAvutil.c_str());
    ASSERT_NE(avutil, nullptr);
    const auto get_level = reinterpret_cast<int (*)()>(loader.symbol(avutil, "av_log_get_level"));
    ASSERT_NE(get_level, nullptr);
    const int host_level = get_level();
    ASSERT_NE(host_level, AV_LOG_QUIET);
    credits::OpenedFilm first = credits::open_film(CONVKIT_FILM_SAMPLE);
    credits::OpenedFilm second = credits::open_film(CONVKIT_FILM_SAMPLE);
    ASSERT_EQ(first.outcome, credits::FilmOpening::opened);
    ASSERT_EQ(second.outcome, credits::FilmOpening::opened);
    std::mutex lock;
    std::condition_variable changed;
    int stage = 0;  // 1: the first is inside its read; 2: the second too; 3: the first has ended
    const auto wait_for = [&](int wanted) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return stage >= wanted; });
    };
    const auto reach = [&](int next) {
        const std::lock_guard<std::mutex> hold(lock);
        stage = next;
        changed.notify_all();
    };
    std::thread reader([&] {
        first.frames->read(0, 1, [&](std::int64_t, const credits::Picture&) {
            reach(1);
            wait_for(2);
            return false;
        });
        reach(3);
    });
    int level_inside = host_level;
    wait_for(1);
    second.frames->read(0, 1, [&](std::int64_t, const credits::Picture&) {
        reach(2);
        wait_for(3);
        level_inside = get_level();
        return false;
    });
    reader.join();
    EXPECT_EQ(level_inside, AV_LOG_QUIET);
    EXPECT_EQ(get_level(), host_level);
}

}  // namespace
