// Where the tool's writers may write, run as a user runs them: names too
// long for a temporary name of their own, writes that a file size limit
// stops, folders the user cannot write, links (to nothing yet, planted by
// another user in a shared folder, among a split's parts), and outputs that
// are one of the mux's inputs. A file there before keeps what it held unless
// the run succeeds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = CONVKIT_TOOL;
const std::string kSamples = CONVKIT_SAMPLES_DIR;
constexpr uid_t kNobody = 65534;

struct Limits {
    rlim_t file_size = RLIM_INFINITY;  // bytes
    bool ignore_xfsz = false;          // as `trap '' XFSZ` in a shell
    bool as_nobody = false;            // when root: another user, as a user who does not own the folder
    std::string stdin_file;            // given through a pipe, when set
};

struct Ended {
    int exit_status = -1;  // -1: ended by a signal
    int signal = 0;
    std::string err;
};

// The tool run in a child that sets the limits first; stderr into a file.
Ended run_limited(const std::vector<std::string>& words, const Limits& limits, const fs::path& scratch) {
    const std::string err = (scratch / "run.err").string();
    int in[2] = {-1, -1};
    if (!limits.stdin_file.empty() && pipe(in) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        if (in[0] >= 0) {
            dup2(in[0], 0);
            close(in[1]);
        }
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(fd, 2);
        signal(SIGXFSZ, limits.ignore_xfsz ? SIG_IGN : SIG_DFL);
        rlimit limit{limits.file_size, limits.file_size};
        setrlimit(RLIMIT_FSIZE, &limit);
        if (limits.as_nobody && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(126);
        std::vector<char*> argv = {const_cast<char*>(kTool.c_str())};
        for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(kTool.c_str(), argv.data());
        _exit(127);
    }
    if (in[0] >= 0) {
        close(in[0]);
        const testing_support::Bytes bytes = testing_support::read_file(limits.stdin_file);
        signal(SIGPIPE, SIG_IGN);
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t put = write(in[1], bytes.data() + done, bytes.size() - done);
            if (put <= 0) break;
            done += static_cast<std::size_t>(put);
        }
        close(in[1]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Ended ended;
    if (WIFEXITED(status)) ended.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
    const testing_support::Bytes text = testing_support::read_file(err);
    ended.err.assign(text.begin(), text.end());
    return ended;
}

std::string text_of(const std::string& path) {
    const testing_support::Bytes bytes = testing_support::read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> names_in(const fs::path& folder) { return testing_support::names_in(folder.string()); }

// The runs of each writer, their outputs in `work`.
struct Writer {
    const char* what;
    std::vector<std::string> words;
    std::vector<std::string> outputs;
};

std::vector<Writer> writers(const fs::path& work, const std::string& stem, const std::string& input_ac3) {
    const auto out = [&](const std::string& name) { return (work / (stem + name)).string(); };
    return {
        {"ac3-to-wav", {"ac3-to-wav", input_ac3, out(".wav")}, {out(".wav")}},
        {"ogg-cut", {"ogg-cut", kSamples + "tones.ogg", out("a.ogg"), out("b.ogg"), "--at", "20000"},
         {out("a.ogg"), out("b.ogg")}},
        {"mux", {"mux", kSamples + "film.avi", kSamples + "film.ogg", out(".ogm")}, {out(".ogm")}},
        {"mux split in two", {"mux", kSamples + "film.avi", kSamples + "film.ogg", out(".ogm"), "--split-at", "2"},
         {out("0.ogm"), out("1.ogm")}},
        {"mux into three parts", {"mux", kSamples + "film.avi", kSamples + "film.ogg", out(".ogm"), "--parts", "3"},
         {out("0.ogm"), out("1.ogm"), out("2.ogm")}},
    };
}

}  // namespace

// A write that a file size limit stops, under names of 20 and of 250 bytes
// (whose temporary names would be too long, so a short one stands in), and
// with SIGXFSZ left to end the tool or ignored: the tool fails (exit 1),
// every old output keeps its bytes, nothing else is left (no .part file, no
// copy of a piped input in $TMPDIR).
TEST(OutputPlaces, AWriteStoppedByAFileSizeLimitLeavesEveryFileAsItWas) {
    testing_support::TempDir dir;
    const fs::path work = dir.path() / "work", tmp = dir.path() / "tmp";
    fs::create_directories(work);
    fs::create_directories(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
    for (const std::size_t stem : {16u, 245u})
        for (const bool ignore_xfsz : {false, true})
            for (const Writer& writer : writers(work, std::string(stem, 'n'), "/dev/stdin")) {
                SCOPED_TRACE(std::string(writer.what) + ", a stem of " + std::to_string(stem) +
                             (ignore_xfsz ? ", SIGXFSZ ignored" : ""));
                for (const auto& name : writer.outputs) testing_support::write_file(name, std::string("old"));
                Limits limits;
                limits.file_size = 6000;
                limits.ignore_xfsz = ignore_xfsz;
                if (writer.words[1] == "/dev/stdin") limits.stdin_file = kSamples + "noise-5.1-32k.ac3";
                const Ended ended = run_limited(writer.words, limits, dir.path());
                EXPECT_EQ(ended.exit_status, 1) << "signal " << ended.signal << ": " << ended.err;
                for (const auto& name : writer.outputs) EXPECT_EQ(text_of(name), "old") << name;
                EXPECT_EQ(names_in(work).size(), writer.outputs.size()) << testing::PrintToString(names_in(work));
                EXPECT_TRUE(names_in(tmp).empty()) << testing::PrintToString(names_in(tmp));
                for (const auto& name : names_in(work)) fs::remove(work / name);
            }
    unsetenv("TMPDIR");
}

// The same long names without a limit: written whole, nothing else left.
TEST(OutputPlaces, LongNamesAreWrittenWhole) {
    testing_support::TempDir dir;
    const fs::path work = dir.path() / "work";
    fs::create_directories(work);
    for (const Writer& writer : writers(work, std::string(245, 'n'), kSamples + "noise-5.1-32k.ac3")) {
        SCOPED_TRACE(writer.what);
        for (const auto& name : writer.outputs) testing_support::write_file(name, std::string("old"));
        const auto result = testing_support::run_tool([&] {
            std::vector<std::string> argv = {kTool};
            argv.insert(argv.end(), writer.words.begin(), writer.words.end());
            return argv;
        }());
        EXPECT_EQ(result.exit_status, 0) << result.err;
        for (const auto& name : writer.outputs) EXPECT_GT(fs::file_size(name), 1000u) << name;
        EXPECT_EQ(names_in(work).size(), writer.outputs.size()) << testing::PrintToString(names_in(work));
        for (const auto& name : names_in(work)) fs::remove(work / name);
    }
}

// A folder the user cannot write, with the outputs in it writable: no
// temporary file can be made beside them, and they are not written in place
// either (a failure would destroy them). The message names the way to write
// over one in place on purpose, a descriptor of the shell's, which works.
TEST(OutputPlaces, AFolderThatCannotBeWrittenIsRefusedWithTheWayToWriteInPlace) {
    testing_support::TempDir dir;
    const fs::path work = dir.path() / "work";
    fs::create_directories(work);
    fs::permissions(dir.path(), fs::perms::all);
    const bool root = geteuid() == 0;
    for (const Writer& writer : writers(work, "film", kSamples + "noise-5.1-32k.ac3")) {
        if (writer.outputs.size() > 1 && std::string(writer.what) != "ogg-cut") continue;  // parts are new files
        SCOPED_TRACE(writer.what);
        for (const auto& name : writer.outputs) {
            testing_support::write_file(name, std::string("old"));
            chmod(name.c_str(), 0666);
        }
        chmod(work.c_str(), root ? 0755 : 0555);
        Limits limits;
        limits.as_nobody = true;
        const Ended ended = run_limited(writer.words, limits, dir.path());
        EXPECT_EQ(ended.exit_status, 1) << ended.err;
        EXPECT_NE(ended.err.find("no file can be made in its folder (Permission denied)"), std::string::npos)
            << ended.err;
        EXPECT_NE(ended.err.find("/dev/fd/3 3>'" + writer.outputs[0] + "'"), std::string::npos) << ended.err;
        for (const auto& name : writer.outputs) EXPECT_EQ(text_of(name), "old") << name;
        chmod(work.c_str(), 0755);
        for (const auto& name : names_in(work)) fs::remove(work / name);
    }
    // The way the message names: the shell opens the file, the tool writes the descriptor.
    const std::string wav = (work / "film.wav").string();
    testing_support::write_file(wav, std::string("old"));
    chmod(wav.c_str(), 0666);
    chmod(work.c_str(), root ? 0755 : 0555);
    Limits limits;
    limits.as_nobody = true;
    // sh runs the tool with descriptor 3 on the file, as the message says.
    const std::string sh_words = "exec 3>'" + wav + "'; exec '" + kTool + "' ac3-to-wav '" + kSamples +
                                 "noise-5.1-32k.ac3' /dev/fd/3";
    const pid_t pid = fork();
    if (pid == 0) {
        if (root && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(126);
        execl("/bin/sh", "sh", "-c", sh_words.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(text_of(wav).substr(0, 4), "RIFF");
    EXPECT_EQ(fs::file_size(wav), 48384u + 48u);
    chmod(work.c_str(), 0755);
}

// An OUT that is a link to no file yet: the file it names is made whole,
// under a temporary name first, so a failed run leaves none; the link stays.
TEST(OutputPlaces, ALinkToNoFileYetGetsItsFileWhole) {
    testing_support::TempDir dir;
    const fs::path work = dir.path() / "work";
    fs::create_directories(work);
    const std::string link = (work / "film.wav").string(), target = (work / "target.wav").string();
    fs::create_symlink("target.wav", link);
    const std::vector<std::string> words = {"ac3-to-wav", kSamples + "noise-5.1-32k.ac3", link};
    Limits limits;
    limits.file_size = 6000;
    limits.ignore_xfsz = true;
    const Ended ended = run_limited(words, limits, dir.path());
    EXPECT_EQ(ended.exit_status, 1) << ended.err;
    EXPECT_EQ(names_in(work), std::vector<std::string>{"film.wav"}) << "no partial file at the link's target";
    const auto result = testing_support::run_tool({kTool, words[0], words[1], words[2]});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::file_size(target), 48384u + 48u);
}

// A link that another user planted in a shared sticky folder (such as
// /tmp) is not followed into the file it names, whatever the machine's
// fs.protected_symlinks says; nor is one among a split's part names.
TEST(OutputPlaces, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "a link of another user's needs root to make";
    testing_support::TempDir dir;
    const fs::path shared = dir.path() / "shared";
    fs::create_directories(shared);
    chmod(shared.c_str(), 01777);
    const std::string victim = (dir.path() / "victim").string();
    testing_support::write_file(victim, std::string("keep"));
    for (const std::string& name : {std::string("film.wav"), std::string("a.ogg"), std::string("film.ogm"),
                                    std::string("cut1.ogm")}) {
        const std::string link = (shared / name).string();
        fs::create_symlink(victim, link);
        ASSERT_EQ(lchown(link.c_str(), kNobody, kNobody), 0);
    }
    const std::vector<std::vector<std::string>> runs = {
        {"ac3-to-wav", kSamples + "noise-5.1-32k.ac3", (shared / "film.wav").string()},
        {"ogg-cut", kSamples + "tones.ogg", (shared / "a.ogg").string(), (shared / "b.ogg").string(), "--at", "20000"},
        {"mux", kSamples + "film.avi", kSamples + "film.ogg", (shared / "film.ogm").string()},
        {"mux", kSamples + "film.avi", kSamples + "film.ogg", (shared / "cut.ogm").string(), "--parts", "3"},
    };
    for (const auto& words : runs) {
        SCOPED_TRACE(words.back());
        std::vector<std::string> argv = {kTool};
        argv.insert(argv.end(), words.begin(), words.end());
        const auto result = testing_support::run_tool(argv);
        EXPECT_EQ(result.exit_status, 1) << result.err;
        EXPECT_NE(result.err.find("not followed"), std::string::npos) << result.err;
        EXPECT_EQ(text_of(victim), "keep");
        EXPECT_EQ(names_in(shared).size(), 4u) << testing::PrintToString(names_in(shared));
    }
}

// Part names that reach one file through a link, or reach OUT, or an
// output that is one of the mux's inputs (the --audio file, the subtitle
// file, `--subtitles auto`'s own, the chapter file): refused before anything
// is written.
TEST(OutputPlaces, OutputsThatReachAnotherOutputOrAnInputAreRefused) {
    testing_support::TempDir dir;
    const fs::path work = dir.path();
    const auto at = [&](const std::string& name) { return (work / name).string(); };
    fs::copy_file(kSamples + "film.avi", at("film.avi"));
    fs::copy_file(kSamples + "noise-5.1-32k.ac3", at("noise.ac3"));
    const std::string srt = "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n";
    const std::string chapters = "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Opening\n";
    for (const char* name : {"film.srt", "s2.srt", "chapters.txt"})
        testing_support::write_file(at(name), std::string(name[0] == 'c' ? chapters : srt));
    for (const char* name : {"y0.ogm", "r.ogm"}) testing_support::write_file(at(name), std::string("old"));
    fs::create_symlink("y0.ogm", at("y2.ogm"));
    fs::create_symlink("r.ogm", at("r0.ogm"));
    const std::string film = at("film.avi"), ogg = kSamples + "film.ogg";
    struct Case {
        std::vector<std::string> words;
        const char* err_holds;
    };
    const std::vector<Case> cases = {
        {{"mux", film, ogg, at("y.ogm"), "--parts", "3"}, "lead to one file"},
        {{"mux", film, ogg, at("r.ogm"), "--parts", "2"}, "lead to one file"},
        {{"mux", film, ogg, at("r.ogm"), "--split-at", "2"}, "lead to one file"},
        {{"mux", film, ogg, at("film.srt"), "--subtitles", "auto"}, "is the input"},
        {{"mux", film, ogg, at("film.srt"), "--subtitles", at("film.srt")}, "is the input"},
        {{"mux", film, ogg, at("s.srt"), "--subtitles", at("s2.srt"), "--parts", "3"}, "is the input"},
        {{"mux", film, ogg, at("chapters.txt"), "--chapters", at("chapters.txt")}, "is the input"},
        {{"mux", film, at("noise.ac3"), "--audio", at("noise.ac3")}, "is the input"},
    };
    const std::vector<std::string> before = names_in(work);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[3]);
        std::vector<std::string> argv = {kTool};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        const auto result = testing_support::run_tool(argv);
        EXPECT_EQ(result.exit_status, 1) << result.err;
        EXPECT_NE(result.err.find(c.err_holds), std::string::npos) << result.err;
        EXPECT_EQ(names_in(work), before);
        EXPECT_EQ(text_of(at("y0.ogm")), "old");
        EXPECT_EQ(text_of(at("r.ogm")), "old");
        EXPECT_EQ(text_of(at("film.srt")), srt);
        EXPECT_EQ(text_of(at("s2.srt")), srt);
        EXPECT_EQ(text_of(at("chapters.txt")), chapters);
        EXPECT_EQ(fs::file_size(at("noise.ac3")), 48384u);
    }
}
