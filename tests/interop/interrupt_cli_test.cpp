// Runs of each writer killed at chosen moments by SIGINT, SIGTERM and
// SIGHUP: the tool ends by that signal, and nothing of the run is left
// behind (no OUT.<pid>.part, no copy of a piped input in $TMPDIR, no part
// of an unfinished split), while files that were there keep what they held.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/avi_fixtures.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kTool = CONVKIT_TOOL;
const std::string kSamples = CONVKIT_SAMPLES_DIR;

// The tool started with its stdin a pipe that the test holds (or
// /dev/null), stdout and stderr into files, $TMPDIR a folder of its own.
struct Started {
    pid_t pid = -1;
    int stdin_pipe = -1;
};

// `terminal`: the name of a terminal to give the tool as its stderr instead.
Started start(const std::vector<std::string>& words, const fs::path& dir, bool piped_input,
              const std::string& terminal = "") {
    Started run;
    int in[2] = {-1, -1};
    if (piped_input && pipe(in) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (piped_input) {
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    const std::string out = (dir / "run.out").string();
    const std::string err = terminal.empty() ? (dir / "run.err").string() : terminal;
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Whatever the test runner blocks or ignores, the tool starts with the defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<std::string> environment = {"TMPDIR=" + (dir / "tmp").string()};
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("TMPDIR=", 0) != 0) environment.push_back(*e);
    std::vector<char*> env, argv = {const_cast<char*>(kTool.c_str())};
    for (auto& e : environment) env.push_back(e.data());
    env.push_back(nullptr);
    for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&run.pid, kTool.c_str(), &actions, &attributes, argv.data(), env.data()) != 0) run.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (piped_input) {
        close(in[0]);
        run.stdin_pipe = in[1];
    }
    return run;
}

// Waits, busily so as not to miss a short moment, until `ready` holds;
// false when the run ended first or 30 s passed.
bool wait_until(const Started& run, const std::function<bool()>& ready) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < give_up) {
        if (ready()) return true;
        int status = 0;
        if (waitpid(run.pid, &status, WNOHANG) == run.pid) return false;
        sched_yield();
    }
    return false;
}

std::int64_t size_of(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? -1 : static_cast<std::int64_t>(size);
}

// A file in `folder` whose name starts with `prefix` and holds at least `bytes`.
bool holds_file(const fs::path& folder, const std::string& prefix, std::int64_t bytes) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind(prefix, 0) == 0 && size_of(entry.path()) >= bytes) return true;
    return false;
}

std::string text_of(const fs::path& file) {
    const testing_support::Bytes bytes = testing_support::read_file(file.string());
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> names_in(const fs::path& folder) { return testing_support::names_in(folder.string()); }

std::string part_of(const std::string& output, pid_t pid) { return output + "." + std::to_string(pid) + ".part"; }

}  // namespace

TEST(Interrupts, EachWriterLeavesNothingBehind) {
    testing_support::TempDir dir;
    const fs::path root = dir.path(), work = root / "work", tmp = root / "tmp";
    fs::create_directories(work);
    fs::create_directories(tmp);
    const auto in = [&](const std::string& name) { return (root / name).string(); };
    const auto out = [&](const std::string& name) { return (work / name).string(); };

    // Inputs beside the folder of outputs, so that it holds only what runs write.
    testing_support::write_file(in("tones.ogg"),
                                testing_support::encode_vorbis({44100, 2, 0.3f, 44100 * 10, 1, 1}).bytes);
    testing_support::AviPlan plan;
    testing_support::AviStreamPlan video;
    video.frames = testing_support::frames_with_gop(2500, 25, 40000);  // 100 MB, read as holes
    plan.streams = {video};
    plan.sparse = true;
    testing_support::write_avi(in("long.avi"), plan);
    const std::string fifo = in("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const testing_support::Bytes ac3 = testing_support::read_file(kSamples + "noise-5.1-32k.ac3");

    // The named pipe among the outputs: opened by a reader that never reads
    // (the writer's writes stop once it is full), or by none (the writer's
    // open waits).
    enum class Pipe { unused, never_read, never_opened };
    struct Case {
        const char* moment;
        int signal;
        std::vector<std::string> words;
        bool piped_input;
        Pipe pipe;
        std::vector<std::string> kept;  // outputs there before, which must keep "kept"
        // Returns once the moment has come, given the run's pid.
        std::function<bool(const Started&)> reach;
    };
    const std::vector<Case> cases = {
        {"ac3-to-wav while a piped input is copied", SIGINT, {"ac3-to-wav", "-", out("a.wav")}, true, Pipe::unused,
         {"a.wav"},
         [&](const Started& run) {
             return write(run.stdin_pipe, ac3.data(), ac3.size()) == static_cast<ssize_t>(ac3.size()) &&
                    wait_until(run, [&] { return holds_file(tmp, "convkit-input-", 1); });
         }},
        {"ac3-to-wav while the output is written", SIGHUP,
         {"ac3-to-wav", "/dev/zero", out("a.wav"), "--bitrate", "192", "--channels", "2"}, false, Pipe::unused,
         {"a.wav"},
         [&](const Started& run) {
             return wait_until(run, [&] { return size_of(part_of(out("a.wav"), run.pid)) >= (1 << 20); });
         }},
        {"ogg-cut with FIRST begun, SECOND (a pipe) not open yet", SIGTERM,
         {"ogg-cut", in("tones.ogg"), out("first.ogg"), fifo, "--at", "300000"}, false, Pipe::never_opened,
         {"first.ogg"},
         [&](const Started& run) {
             return wait_until(run, [&] { return size_of(part_of(out("first.ogg"), run.pid)) >= 0; });
         }},
        {"ogg-cut with both halves begun", SIGINT,
         {"ogg-cut", in("tones.ogg"), fifo, out("second.ogg"), "--at", "300000"}, false, Pipe::never_read,
         {"second.ogg"},
         [&](const Started& run) {
             return wait_until(run, [&] { return size_of(part_of(out("second.ogg"), run.pid)) >= 0; });
         }},
        {"mux while a piped AVI is copied", SIGTERM, {"mux", "-", kSamples + "film.ogg", out("film.ogm")}, true,
         Pipe::unused, {"film.ogm"},
         [&](const Started& run) {
             const testing_support::Bytes avi = testing_support::read_file(kSamples + "film.avi");
             return write(run.stdin_pipe, avi.data(), 4096) == 4096 &&
                    wait_until(run, [&] { return holds_file(tmp, "convkit-input-", 4096); });
         }},
        {"mux while the output is written", SIGHUP, {"mux", in("long.avi"), kSamples + "film.ogg", out("film.ogm")},
         false, Pipe::unused, {"film.ogm"},
         [&](const Started& run) {
             return wait_until(run, [&] { return size_of(part_of(out("film.ogm"), run.pid)) >= 0; });
         }},
        {"mux with a split's second part begun", SIGINT,
         {"mux", in("long.avi"), kSamples + "film.ogg", out("cut.ogm"), "--split-at", "10"}, false, Pipe::unused,
         {},
         [&](const Started& run) {
             return wait_until(run, [&] {
                 return size_of(part_of(part_of(out("cut1.ogm"), run.pid), run.pid)) >= 0;
             });
         }},
        {"mux into three parts with the second begun", SIGTERM,
         {"mux", in("long.avi"), kSamples + "film.ogg", out("cut.ogm"), "--parts", "3"}, false, Pipe::unused,
         {"cut0.ogm"},
         [&](const Started& run) {
             return wait_until(run, [&] { return size_of(part_of(out("cut1.ogm"), run.pid)) >= 0; });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        for (const auto& name : c.kept) testing_support::write_file(out(name), std::string("kept"));
        const int reader = c.pipe == Pipe::never_read ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        const Started run = start(c.words, root, c.piped_input);
        ASSERT_GT(run.pid, 0);
        const bool reached = c.reach(run);
        // Stopped at once, so that the moment cannot pass while the test looks.
        kill(run.pid, SIGSTOP);
        EXPECT_TRUE(reached) << text_of(root / "run.err");
        kill(run.pid, c.signal);
        kill(run.pid, SIGCONT);
        int status = 0;
        ASSERT_EQ(waitpid(run.pid, &status, 0), run.pid);
        if (run.stdin_pipe >= 0) close(run.stdin_pipe);
        if (reader >= 0) close(reader);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_EQ(names_in(work), c.kept);
        for (const auto& name : c.kept) EXPECT_EQ(text_of(out(name)), "kept") << name;
        EXPECT_TRUE(names_in(tmp).empty()) << testing::PrintToString(names_in(tmp));
        for (const auto& name : names_in(work)) fs::remove(work / name);
    }
}

// On a terminal, the progress line that an interrupted run was showing is
// wiped, so that the shell's prompt starts on a clean line.
TEST(Interrupts, TheProgressLineIsWiped) {
    testing_support::TempDir dir;
    const fs::path root = dir.path();
    fs::create_directories(root / "tmp");
    const std::string ogg = (root / "in.ogg").string(), first = (root / "first.ogg").string(),
                      fifo = (root / "fifo").string();
    testing_support::write_file(ogg, testing_support::encode_vorbis({44100, 2, 0.3f, 44100, 1, 1}).bytes);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    // The cut shows its progress, then waits to open SECOND, a pipe no one reads.
    const Started run = start({"ogg-cut", ogg, first, fifo, "--at", "20000"}, root, false, ptsname(terminal));
    ASSERT_GT(run.pid, 0);
    std::string shown;
    const auto read_terminal = [&] {
        char buffer[4096];
        pollfd ready = {terminal, POLLIN, 0};
        while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
            const ssize_t got = read(terminal, buffer, sizeof buffer);
            if (got <= 0) break;
            shown.append(buffer, static_cast<std::size_t>(got));
        }
    };
    EXPECT_TRUE(wait_until(run, [&] {
        read_terminal();
        return shown.find("cutting [") != std::string::npos;
    }));
    kill(run.pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(run.pid, &status, 0), run.pid);
    read_terminal();
    close(terminal);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    const std::size_t wipe = shown.rfind('\r', shown.size() - 2);
    ASSERT_NE(wipe, std::string::npos) << shown;
    EXPECT_EQ(shown.back(), '\r') << shown;
    EXPECT_EQ(shown.substr(wipe + 1, shown.size() - wipe - 2), std::string(shown.size() - wipe - 2, ' ')) << shown;
    EXPECT_GE(shown.size() - wipe - 2, std::string("cutting [").size() + 30) << shown;
    EXPECT_FALSE(fs::exists(first + "." + std::to_string(run.pid) + ".part"));
}

// An interrupt that comes while a set of outputs takes its names (a
// split's parts, a cut's halves, renamed over files of those names) waits
// until all have: the names then hold every new file, or, sent earlier,
// every old one, never some of each. The signal is sent the moment the
// first name is seen to hold its new file.
TEST(Interrupts, OutputsPutInPlaceTogetherAreNeverLeftHalfPut) {
    testing_support::TempDir dir;
    const fs::path root = dir.path(), work = root / "work";
    fs::create_directories(work);
    fs::create_directories(root / "tmp");
    const auto in = [&](const std::string& name) { return (root / name).string(); };
    const auto out = [&](const std::string& name) { return (work / name).string(); };
    testing_support::write_file(in("tones.ogg"),
                                testing_support::encode_vorbis({44100, 2, 0.3f, 44100 * 10, 1, 1}).bytes);
    testing_support::AviPlan plan;
    testing_support::AviStreamPlan video;
    video.frames = testing_support::frames_with_gop(2500, 25, 4000);
    plan.streams = {video};
    testing_support::write_avi(in("long.avi"), plan);
    struct Case {
        const char* what;
        std::vector<std::string> words;
        std::vector<std::string> outputs;
    };
    std::vector<std::string> parts;
    for (int part = 0; part < 40; ++part) parts.push_back("cut" + std::to_string(part) + ".ogm");
    const std::vector<Case> cases = {
        {"a split into 40 parts", {"mux", in("long.avi"), kSamples + "film.ogg", out("cut.ogm"), "--parts", "40"}, parts},
        {"a split in two", {"mux", in("long.avi"), kSamples + "film.ogg", out("cut.ogm"), "--split-at", "50"},
         {"cut0.ogm", "cut1.ogm"}},
        {"a cut", {"ogg-cut", in("tones.ogg"), out("a.ogg"), out("b.ogg"), "--at", "200000"}, {"a.ogg", "b.ogg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 3; ++round) {
            for (const auto& name : c.outputs) testing_support::write_file(out(name), std::string("kept"));
            const Started run = start(c.words, root, false);
            ASSERT_GT(run.pid, 0);
            const std::string first = out(c.outputs.front());
            wait_until(run, [&] { return size_of(first) != 4; });
            kill(run.pid, SIGINT);
            int status = 0;
            ASSERT_EQ(waitpid(run.pid, &status, 0), run.pid);
            std::size_t kept = 0;
            for (const auto& name : c.outputs) kept += size_of(out(name)) == 4 ? 1 : 0;
            EXPECT_TRUE(kept == 0 || kept == c.outputs.size()) << kept << " of " << c.outputs.size() << " kept";
            EXPECT_EQ(names_in(work).size(), c.outputs.size()) << testing::PrintToString(names_in(work));
            for (const auto& name : names_in(work)) fs::remove(work / name);
        }
    }
}

// A front end that stops reading the progress and messages on stderr (its
// end of the pipe closed) ends no run between a writer's temporary file and
// its name: each run writes its outputs whole and leaves nothing else.
TEST(Interrupts, AClosedStderrLeavesNoTemporaryFile) {
    testing_support::TempDir dir;
    const fs::path work = fs::path(dir.path()) / "work";
    const auto out = [&](const std::string& name) { return (work / name).string(); };
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {{"mux", kSamples + "film.avi", kSamples + "film.ogg", out("film.ogm"), "--parts", "2"},
         {"film0.ogm", "film1.ogm"}},
        {{"ac3-to-wav", kSamples + "noise-5.1-32k.ac3", out("sound.wav")}, {"sound.wav"}},
        {{"ogg-cut", kSamples + "tones.ogg", out("a.ogg"), out("b.ogg"), "--at", "20000"}, {"a.ogg", "b.ogg"}},
        {{"credits", kSamples + "testsrc.avi", "--plot", out("plot.svg")}, {"plot.svg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0]);
        fs::remove_all(work);
        fs::create_directories(work);
        int err[2];
        ASSERT_EQ(pipe(err), 0);
        close(err[0]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::vector<std::string> words = {kTool, "--progress=json"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, kTool.c_str(), &actions, &attributes, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(err[1]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(names_in(work), c.written);
    }
}
