// Outputs that appear under their names only when complete, on the POSIX
// file system: new and existing files, links, devices, pipes, failed writes,
// names too long for a temporary name of their own, folders that cannot be
// written, links in shared folders, several files put in place together.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/safe_output.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Runs platform::SafeOutput against a real temporary folder. Each test opens or reserves an
// output, has it filled, then commits it, abandons it or lets it go out of scope, and looks at
// what the folder holds afterwards. Counting the folder's entries catches a stray temporary file
// that checks of the expected names would miss. One SafeOutput can serve several outputs in turn,
// each ended by commit or abandon before the next open.
std::size_t entries(const TempDir& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
}

// True means only that stdio took every byte. The bytes may still sit in the stream's buffer, so a
// full disk or device can first show at commit.
bool put(platform::SafeOutput& out, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), out.file()) == text.size();
}

std::string text_of(const std::string& path) {
    const auto bytes = testing_support::read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

// Writes `name` past a file size limit of 64 KiB in a child process; exits
// 0 when the writer saw the failure and put nothing in place.
void write_past_a_64KiB_limit(const std::string& name) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = 1 << 16;
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string block(1 << 15, 'x');
    platform::SafeOutput out;
    if (!out.open(name.c_str())) std::_Exit(2);
    for (int i = 0; i < 4; ++i) put(out, block);
    std::_Exit(out.commit() ? 1 : 0);
}

// The user the tests that need another one run as, when they run as root.
constexpr uid_t kNobody = 65534;

std::string pending_output_name_of(const std::string& name) { return platform::pending_output_name(name.c_str()); }

}  // namespace

TEST(SafeOutput, NothingShowsUnderTheNameBeforeCommit) {
    TempDir dir;
    const std::string fresh = dir.file("new.ogg"), old = dir.file("old.ogg");
    testing_support::write_file(old, std::string("old"));
    // 0640 differs from the 0644 that a new file commonly gets, so the mode check below can tell
    // kept rights from default ones.
    chmod(old.c_str(), 0640);
    for (const std::string& name : {fresh, old}) {
        SCOPED_TRACE(name);
        platform::SafeOutput out;
        ASSERT_TRUE(out.open(name.c_str()));
        ASSERT_TRUE(put(out, "written"));
        // The check below reads the file through a second handle, which would miss bytes still in
        // this stream's buffer.
        std::fflush(out.file());
        // A watcher of this process follows the file grow under its temporary name.
        EXPECT_EQ(text_of(platform::pending_output_name(name.c_str())), "written");
        EXPECT_EQ(testing_support::file_exists(name), name == old);
        out.abandon();
        EXPECT_EQ(testing_support::file_exists(name), name == old);
        // In the first round only the old file is there. By the second, the new one has been
        // committed too, which makes 2.
        EXPECT_EQ(entries(dir), name == old ? 2u : 1u);
        ASSERT_TRUE(out.open(name.c_str()));
        ASSERT_TRUE(put(out, "written"));
        EXPECT_TRUE(out.commit());
        EXPECT_EQ(text_of(name), "written");
    }
    struct stat info;
    ASSERT_EQ(stat(old.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "a replaced file keeps its access rights";
    EXPECT_EQ(entries(dir), 2u) << "no temporary file left";
    // An output left uncommitted is abandoned when it goes.
    {
        platform::SafeOutput out;
        ASSERT_TRUE(out.open(dir.file("dropped.ogg").c_str()));
        put(out, "x");
    }
    EXPECT_EQ(entries(dir), 2u);
}

TEST(SafeOutput, LinksAreWrittenThroughDevicesAndPipesDirectly) {
    TempDir dir;
    const std::string file = dir.file("file"), link = dir.file("link"), pipe = dir.file("pipe");
    testing_support::write_file(file, std::string("old"));
    std::filesystem::create_symlink(file, link);
    platform::SafeOutput out;
    // Commit has to replace the link's target. A rename onto the link itself would turn it into a
    // plain file and leave "old" in the target.
    ASSERT_TRUE(out.open(link.c_str()));
    put(out, "new");
    ASSERT_TRUE(out.commit());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(text_of(file), "new");

    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A pipe has no temporary name, because its reader waits on the pipe itself.
    EXPECT_EQ(platform::pending_output_name(pipe.c_str()), pipe);
    std::string got;
    // Opening a pipe for writing blocks until somebody opens it for reading, so the reader must
    // already be on its own thread.
    std::thread reader([&] { got = text_of(pipe); });
    ASSERT_TRUE(out.open(pipe.c_str()));
    put(out, "through the pipe");
    out.abandon();  // a pipe is not removed
    // The reader meets its end of file only once the write end is closed, so joining before the
    // abandon would hang. The join also makes it safe to read got here.
    reader.join();
    EXPECT_EQ(got, "through the pipe");
    EXPECT_TRUE(testing_support::file_exists(pipe));

    if (testing_support::file_exists("/dev/full")) {
        ASSERT_TRUE(out.open("/dev/full"));
        // Four bytes fit in the stream's buffer, so this write can seem to succeed. The error
        // comes when the buffer is flushed.
        put(out, "lost");
        EXPECT_FALSE(out.commit()) << "the closing reports the full device";
        EXPECT_TRUE(testing_support::file_exists("/dev/full"));
    }
    EXPECT_FALSE(out.open(dir.file("no/such/folder/out").c_str()));
    // The three are file, link and pipe.
    EXPECT_EQ(entries(dir), 3u);
}

// A write that fails half way (a file size limit): neither a new file nor a
// temporary one is left, and an existing file keeps its bytes.
TEST(SafeOutput, FailedWritesLeaveFilesAsTheyWere) {
    TempDir dir;
    const std::string fresh = dir.file("new.wav"), old = dir.file("old.wav");
    testing_support::write_file(old, std::string("keep"));
    // EXPECT_EXIT runs this in a child process, so neither the lowered limit nor the ignored
    // signal touches the other tests.
    auto write_past_a_64KiB_limit = [&] {
        // By default SIGXFSZ kills the process. With it ignored, the write fails with an error
        // that the output has to notice.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 1 << 16;
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string block(1 << 15, 'x');
        bool any_committed = false;
        for (const std::string& name : {fresh, old}) {
            platform::SafeOutput out;
            if (!out.open(name.c_str())) std::_Exit(2);
            // Four blocks of 32768 bytes make 131072, twice the limit of 65536, so the failure
            // comes after part of the data is written.
            for (int i = 0; i < 4; ++i) put(out, block);
            // commit stands first so that || cannot skip it once an earlier name has committed.
            any_committed = out.commit() || any_committed;
        }
        // Only status 0 passes: 1 means that a commit claimed success, 2 that an open failed.
        std::_Exit(any_committed ? 1 : 0);
    };
    EXPECT_EXIT(write_past_a_64KiB_limit(), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(testing_support::file_exists(fresh));
    EXPECT_TRUE(text_of(old) == "keep");
    EXPECT_EQ(entries(dir), 1u);
}

namespace {

struct Reservation {
    const char* what;
    std::string name;  // in the test's folder
    int error;         // 0: the reservation succeeds
};

TEST(SafeOutput, AReservationIsAnEmptyFileBesideTheNameForAnotherWriterToFill) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder"));
    testing_support::write_file(dir.file("old"), std::string("old"));
    // The cases share one folder and run in order, so what one commits is there for the next.
    // Common file systems allow 255 bytes in a name, and the long one has 256.
    const Reservation cases[] = {
        {"a new name", "new", 0},
        {"an existing file", "old", 0},
        {"a pipe", "pipe", EINVAL},
        {"a folder", "folder", EINVAL},
        {"a name too long for the file system", std::string(256, 'n'), ENAMETOOLONG},
        {"a name in a folder that is not there", "missing/new", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir.file(c.name);
        const auto before = testing_support::names_in(dir.path().string());
        platform::SafeOutput output;
        // Cleared so that an error left by an earlier call cannot pass for the expected one.
        errno = 0;
        ASSERT_EQ(output.reserve(name.c_str()), c.error == 0);
        if (c.error != 0) {
            EXPECT_EQ(errno, c.error);
            EXPECT_EQ(testing_support::names_in(dir.path().string()), before);
            continue;
        }
        // Nothing written to the name itself; the other writer fills the
        // reserved file, which then takes the name.
        EXPECT_EQ(output.temporary_name(), platform::pending_output_name(name.c_str()));
        EXPECT_EQ(std::filesystem::file_size(output.temporary_name()), 0u);
        EXPECT_EQ(testing_support::file_exists(name), c.name == "old");
        testing_support::write_file(output.temporary_name(), std::string("new"));
        ASSERT_TRUE(output.commit());
        EXPECT_EQ(text_of(name), "new");
        EXPECT_FALSE(testing_support::file_exists(platform::pending_output_name(name.c_str())));
    }
    // Abandoned, the reservation goes and the name stays as it was.
    platform::SafeOutput output;
    ASSERT_TRUE(output.reserve(dir.file("old").c_str()));
    // Taken while the reservation still stands, to look for the file after the abandon.
    const std::string reserved = output.temporary_name();
    output.abandon();
    EXPECT_FALSE(testing_support::file_exists(reserved));
    EXPECT_TRUE(testing_support::file_exists(dir.file("old")));
}

}  // namespace

// A name whose temporary name would be too long for the file system (a
// name of 250 bytes and ".<pid>.part"): a short hidden name in the same
// folder stands in, and a failed write still leaves the old file as it was.
TEST(SafeOutput, LongNamesGetAShortTemporaryName) {
    TempDir dir;
    for (const std::size_t length : {240u, 250u, 255u}) {
        const std::string name = dir.file(std::string(length - 4, 'n') + ".wav");
        SCOPED_TRACE(length);
        testing_support::write_file(name, std::string("keep"));
        platform::SafeOutput out;
        ASSERT_TRUE(out.open(name.c_str())) << std::strerror(errno);
        const std::string temporary = out.temporary_name();
        EXPECT_NE(temporary, name);
        EXPECT_EQ(std::filesystem::path(temporary).parent_path(), dir.path());
        EXPECT_EQ(temporary, platform::pending_output_name(name.c_str()));
        EXPECT_EQ(text_of(name), "keep") << "nothing is written in place";
        out.abandon();
        EXPECT_EXIT(write_past_a_64KiB_limit(name), ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(text_of(name), "keep");
        EXPECT_EQ(entries(dir), 1u);
        ASSERT_TRUE(out.reserve(name.c_str()));
        testing_support::write_file(out.temporary_name(), std::string("new"));
        ASSERT_TRUE(out.commit());
        EXPECT_EQ(text_of(name), "new");
        EXPECT_EQ(entries(dir), 1u);
        std::remove(name.c_str());
    }
}

// A folder this user cannot write, holding a file that they can: no
// temporary file can be made, and the file is not written in place (a
// failure would destroy it).
TEST(SafeOutput, AFolderThatCannotBeWrittenRefusesItsFiles) {
    TempDir dir;
    const std::string folder = dir.file("locked"), name = folder + "/out.wav";
    std::filesystem::create_directory(folder);
    testing_support::write_file(name, std::string("keep"));
    chmod(dir.path().c_str(), 0755);
    chmod(name.c_str(), 0666);
    chmod(folder.c_str(), geteuid() == 0 ? 0755 : 0555);
    const auto try_to_write = [&] {
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) std::_Exit(3);
        platform::SafeOutput out;
        if (out.open(name.c_str())) std::_Exit(1);
        if (errno != EACCES) std::_Exit(4);
        if (out.reserve(name.c_str())) std::_Exit(5);
        std::_Exit(0);
    };
    EXPECT_EXIT(try_to_write(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(text_of(name), "keep");
    chmod(folder.c_str(), 0755);
}

// New content is never open to more than the replaced file's rights, and
// a set-user-ID or set-group-ID bit is not carried onto it.
TEST(SafeOutput, TemporaryFilesHaveTheFinalRightsWithoutSetId) {
    TempDir dir;
    const mode_t mask = umask(0);
    struct Case {
        mode_t before, after;
    };
    for (const Case c : {Case{0600, 0600}, Case{0640, 0640}, Case{0666, 0666}, Case{04755, 0755}, Case{02750, 0750}}) {
        SCOPED_TRACE(c.before);
        const std::string name = dir.file("out");
        testing_support::write_file(name, std::string("old"));
        chmod(name.c_str(), c.before);
        platform::SafeOutput out;
        ASSERT_TRUE(out.open(name.c_str()));
        struct stat info;
        ASSERT_EQ(stat(out.temporary_name().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.after) << "while written";
        put(out, "new");
        ASSERT_TRUE(out.commit());
        ASSERT_EQ(stat(name.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.after);
    }
    umask(mask);
}

// A link that leads nowhere yet: the file it names is made whole under a
// temporary name and takes its name at once; the link stays a link.
TEST(SafeOutput, ALinkToNoFileYetGetsItsFileAtOnce) {
    TempDir dir;
    const std::string link = dir.file("link.wav"), target = dir.file("target.wav");
    std::filesystem::create_symlink("target.wav", link);
    platform::SafeOutput out;
    ASSERT_TRUE(out.open(link.c_str()));
    put(out, "written");
    std::fflush(out.file());
    EXPECT_FALSE(testing_support::file_exists(target)) << "nothing in place before the commit";
    EXPECT_EQ(platform::pending_output_name(link.c_str()), out.temporary_name());
    out.abandon();
    EXPECT_FALSE(testing_support::file_exists(target));
    EXPECT_EQ(entries(dir), 1u);
    ASSERT_TRUE(out.open(link.c_str()));
    put(out, "written");
    ASSERT_TRUE(out.commit());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(text_of(target), "written");
    EXPECT_EQ(entries(dir), 2u);
}

// The kernel's rule for links in shared folders (fs.protected_symlinks),
// kept whether or not the machine turns it on: in a sticky folder that all
// may write, a link is followed only for its owner, or when the folder's
// owner made it.
TEST(SafeOutput, LinksThatAnotherUserPlantedInASharedFolderAreNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "a link of another user's needs root to make";
    TempDir dir;
    const std::string shared = dir.file("shared"), victim = dir.file("victim");
    std::filesystem::create_directory(shared);
    chmod(shared.c_str(), 01777);
    testing_support::write_file(victim, std::string("keep"));
    const std::string planted = shared + "/planted", own = shared + "/own";
    std::filesystem::create_symlink(victim, planted);
    ASSERT_EQ(lchown(planted.c_str(), kNobody, kNobody), 0);
    std::filesystem::create_symlink(victim, own);
    const std::string chained = dir.file("chained");
    std::filesystem::create_symlink(planted, chained);
    for (const std::string& name : {planted, chained}) {
        SCOPED_TRACE(name);
        platform::SafeOutput out;
        errno = 0;
        EXPECT_FALSE(out.open(name.c_str()));
        EXPECT_EQ(errno, EACCES);
        EXPECT_FALSE(out.reserve(name.c_str()));
        EXPECT_EQ(pending_output_name_of(name), name);
        EXPECT_EQ(text_of(victim), "keep");
    }
    platform::SafeOutput out;
    ASSERT_TRUE(out.open(own.c_str())) << "the folder's owner's own link";
    put(out, "new");
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(text_of(victim), "new");
}

// Several files put in place together: all take their names, or, when one
// cannot, none does and every name keeps what it held.
TEST(SafeOutput, FilesCommittedTogetherAllTakeTheirNamesOrNone) {
    TempDir dir;
    const std::string a = dir.file("a"), b = dir.file("b"), c = dir.file("c");
    testing_support::write_file(a, std::string("old a"));
    testing_support::write_file(b, std::string("old b"));
    const auto open_three = [&](platform::SafeOutput (&outs)[3]) {
        const std::string names[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(outs[i].open(names[i].c_str()));
            put(outs[i], "new " + std::string(1, static_cast<char>('a' + i)));
        }
    };
    {
        // The third name turns into a folder before the commit: its
        // renaming fails after the first two took their names.
        platform::SafeOutput outs[3];
        open_three(outs);
        std::filesystem::create_directories(c + "/inside");
        platform::SafeOutput* all[3] = {&outs[0], &outs[1], &outs[2]};
        std::size_t failed = 9;
        EXPECT_FALSE(platform::SafeOutput::commit_together(all, 3, failed));
        EXPECT_EQ(failed, 2u);
        EXPECT_EQ(text_of(a), "old a");
        EXPECT_EQ(text_of(b), "old b");
        EXPECT_EQ(testing_support::names_in(dir.path().string()), (std::vector<std::string>{"a", "b", "c"}));
        std::filesystem::remove_all(c);
    }
    platform::SafeOutput outs[3];
    open_three(outs);
    platform::SafeOutput* all[3] = {&outs[0], &outs[1], &outs[2]};
    std::size_t failed = 9;
    ASSERT_TRUE(platform::SafeOutput::commit_together(all, 3, failed));
    EXPECT_EQ(text_of(a), "new a");
    EXPECT_EQ(text_of(b), "new b");
    EXPECT_EQ(text_of(c), "new c");
    EXPECT_EQ(testing_support::names_in(dir.path().string()), (std::vector<std::string>{"a", "b", "c"}));
}
