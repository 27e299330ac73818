#include "platform/safe_file.h"
#include "support/console_script.h"
#include "support/file_status.h"
#include "support/requirements.h"
#include "support/temp_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string contents_of(const std::string& path) { return testsupport::read_output_file(path); }
using testsupport::status_of;

class SafeFile : public ::testing::Test {
protected:
    // Runs even when an ASSERT has left the test body early, so a failure still armed at that
    // point cannot reach the next test.
    void TearDown() override { platform::inject_write_failure(platform::WriteStep::none, 0); }
    // The listing covers the top level of dir only, dot files included, so a temporary file left
    // beside the target shows up whatever its name; one left in a subdirectory does not.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }
    // Truncates an existing file in place, keeping its inode and mode. The stream is a temporary
    // that closes at the end of the statement, so the text is in the file before the next call
    // looks at it.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    // Must stay above dir: members are initialised in declaration order, and dir takes its path
    // from this one.
    testsupport::TempDir temp{"korvane-safe"};
    const std::string dir = temp.path.string();
};

TEST_F(SafeFile, CreatesAndReplacesLeavingNoTemporaryFile) {
    std::string path = dir + "/out.dat";
    platform::SafeWriteResult result = platform::replace_file(path, "2 1 2\n1\n2\n");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(contents_of(path), "2 1 2\n1\n2\n");

    // Under a umask of 022 a file created with 0666 gets 0644, so 0640 shows whether the mode was
    // carried over from the old file.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    result = platform::replace_file(path, "1 5 5\n5\n");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(contents_of(path), "1 5 5\n5\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits: 0100640 & 07777 is 0640.
    EXPECT_EQ(info.st_mode & 07777, 0640u);  // the replacement keeps the mode
    EXPECT_EQ(names(), std::set<std::string>{"out.dat"});
}

TEST_F(SafeFile, FollowsSymbolicLinks) {
    fs::create_directory(dir + "/real");
    write("real/target.dat", "old\n");
    // A relative target counts from the directory of the link, not from the working directory. The
    // save goes chain.dat, relative.dat, real/target.dat, and a rename onto either link would have
    // turned it into a regular file.
    fs::create_symlink("real/target.dat", dir + "/relative.dat");
    fs::create_symlink(dir + "/relative.dat", dir + "/chain.dat");
    EXPECT_TRUE(platform::replace_file(dir + "/chain.dat", "new\n").ok);
    EXPECT_TRUE(fs::is_symlink(dir + "/chain.dat"));
    EXPECT_TRUE(fs::is_symlink(dir + "/relative.dat"));
    EXPECT_EQ(contents_of(dir + "/real/target.dat"), "new\n");
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(names(), (std::set<std::string>{"chain.dat", "real", "relative.dat"}));

    // A link to a file not there yet creates that file.
    fs::create_symlink("real/later.dat", dir + "/dangling.dat");
    EXPECT_TRUE(platform::replace_file(dir + "/dangling.dat", "x\n").ok);
    EXPECT_TRUE(fs::is_symlink(dir + "/dangling.dat"));
    EXPECT_EQ(contents_of(dir + "/real/later.dat"), "x\n");
}

TEST_F(SafeFile, DevicesAreWrittenDirectly) {
    EXPECT_TRUE(platform::replace_file("/dev/null", "1 0 0\n0\n").ok);
    // /dev/full opens normally and refuses the data with ENOSPC, so the failure counts as one
    // after the open.
    platform::SafeWriteResult full = platform::replace_file("/dev/full", "1 0 0\n0\n");
    EXPECT_FALSE(full.ok);
    EXPECT_FALSE(full.open_failed);
    EXPECT_EQ(full.error, ENOSPC);
}

TEST_F(SafeFile, NamesThatCannotBeCreated) {
    platform::SafeWriteResult missing = platform::replace_file(dir + "/no/such/dir/x.dat", "1\n");
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.open_failed);
    EXPECT_EQ(missing.error, ENOENT);

    platform::SafeWriteResult directory = platform::replace_file(dir, "1\n");
    EXPECT_TRUE(directory.open_failed);
    EXPECT_EQ(directory.error, EISDIR);

    write("plain", "p");
    // Here a parent exists but is a regular file, which gives ENOTDIR where a missing parent gives
    // ENOENT.
    platform::SafeWriteResult under_file = platform::replace_file(dir + "/plain/x.dat", "1\n");
    EXPECT_TRUE(under_file.open_failed);
    EXPECT_EQ(under_file.error, ENOTDIR);
}

TEST_F(SafeFile, AFailedReplacementKeepsTheOldFileIntact) {
    const std::string old_text = "4 -1 3\n-1\n3\n0.5\n2\n";
    // 100000 bytes against the 18 of the old text, so even a partly written replacement could not
    // pass for it.
    const std::string new_text(100000, '7');
    struct Case {
        platform::WriteStep step;
        bool open_failed;
    };
    // Only a failure at create sets open_failed; at the later steps the new file already exists
    // and has to be removed again.
    for (Case c : {Case{platform::WriteStep::create, true}, Case{platform::WriteStep::write, false},
                   Case{platform::WriteStep::sync, false}, Case{platform::WriteStep::close, false},
                   Case{platform::WriteStep::rename, false}}) {
        write("keep.dat", old_text);
        platform::inject_write_failure(c.step, EIO);
        platform::SafeWriteResult result = platform::replace_file(dir + "/keep.dat", new_text);
        platform::inject_write_failure(platform::WriteStep::none, 0);
        EXPECT_FALSE(result.ok) << static_cast<int>(c.step);
        EXPECT_EQ(result.open_failed, c.open_failed) << static_cast<int>(c.step);
        EXPECT_EQ(result.error, EIO);
        EXPECT_EQ(contents_of(dir + "/keep.dat"), old_text) << static_cast<int>(c.step);
        EXPECT_EQ(names(), std::set<std::string>{"keep.dat"}) << static_cast<int>(c.step);
    }
    // And a new name that fails leaves nothing behind at all.
    platform::inject_write_failure(platform::WriteStep::write, ENOSPC);
    EXPECT_FALSE(platform::replace_file(dir + "/fresh.dat", new_text).ok);
    platform::inject_write_failure(platform::WriteStep::none, 0);
    // keep.dat is left over from the loop; fresh.dat must not appear, not even empty.
    EXPECT_EQ(names(), std::set<std::string>{"keep.dat"});
}

// Nothing but a regular file (or, for a save, a device) is opened, and
// nothing waits on a FIFO that has no reader or writer.
TEST_F(SafeFile, AFifoIsRefusedAtOnce) {
    const std::string fifo = dir + "/pipe.dat";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    platform::SafeWriteResult saved = platform::replace_file(fifo, "1 0 0\n0\n");
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(saved.open_failed);
    // not_regular_file is the platform's own code, passed in the same field as errno values, so
    // file_error_text is used to put it into words.
    EXPECT_EQ(saved.error, platform::not_regular_file);
    EXPECT_EQ(platform::file_error_text(saved.error), "not a regular file");
    EXPECT_EQ(names(), std::set<std::string>{"pipe.dat"});

    struct Case {
        std::string path;
        int error;
    };
    write("plain.dat", "1 0 0\n0\n");
    // Reading is stricter than saving: a device such as /dev/zero is refused here, while a save to
    // /dev/null succeeds. A directory keeps its own error, EISDIR.
    for (const Case& c : {Case{fifo, platform::not_regular_file}, Case{"/dev/zero", platform::not_regular_file},
                          Case{dir, EISDIR}, Case{dir + "/none.dat", ENOENT}, Case{dir + "/plain.dat", 0}}) {
        // Starts at a value no case expects, so the last case proves that success sets error to 0
        // and does not just leave it alone.
        int error = -99;
        const int fd = platform::open_regular_for_reading(c.path, error);
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(fd >= 0, c.error == 0) << c.path;
        if (fd >= 0) ::close(fd);
    }
}

// A file with other hard links is written in place: every name sees the
// new contents, and it stays one file.
TEST_F(SafeFile, AFileWithOtherLinksIsWrittenInPlace) {
    // The old text is longer than the new one, so a write in place that did not truncate would
    // leave its tail behind.
    write("one.dat", "a much longer old text\n");
    ASSERT_EQ(::link((dir + "/one.dat").c_str(), (dir + "/two.dat").c_str()), 0);
    // Taken before the save: a rename would give one.dat another inode and leave two.dat with the
    // old text.
    const ino_t inode = status_of(dir + "/one.dat").st_ino;
    EXPECT_TRUE(platform::replace_file(dir + "/one.dat", "new\n").ok);
    EXPECT_EQ(contents_of(dir + "/two.dat"), "new\n");
    EXPECT_EQ(status_of(dir + "/one.dat").st_ino, inode);
    EXPECT_EQ(names(), (std::set<std::string>{"one.dat", "two.dat"}));

    // Only here can a failed write cost the old contents; it is reported.
    platform::inject_write_failure(platform::WriteStep::write, ENOSPC);
    platform::SafeWriteResult failed = platform::replace_file(dir + "/one.dat", "newer text\n");
    platform::inject_write_failure(platform::WriteStep::none, 0);
    // The contents are not checked, since the file itself was being written; what counts is that
    // the error is reported.
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.open_failed);
    EXPECT_EQ(failed.error, ENOSPC);
}

// The replacement is the same file to everyone but its contents: owner,
// group and mode stay (run as root, the owner can be given back).
TEST_F(SafeFile, OwnerGroupAndModeAreKept) {
    if (!testsupport::have_root("giving a file to another owner needs root")) return;
    write("theirs.dat", "old\n");
    const std::string path = dir + "/theirs.dat";
    // Two different numbers, neither of them root's 0, show up both a swapped owner and group and
    // a file left with the ids of the process.
    ASSERT_EQ(::chown(path.c_str(), 4321, 8765), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    EXPECT_TRUE(platform::replace_file(path, "new\n").ok);
    const struct stat info = status_of(path);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 8765u);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(contents_of(path), "new\n");
}

// In a sticky world-writable directory a symbolic link is followed only
// when it is the user's own or the directory owner's, as the kernel's
// protected_symlinks rule has it, whatever the system's setting.
TEST_F(SafeFile, LinksOfOthersInASharedDirectoryAreNotFollowed) {
    if (!testsupport::have_root("planting another user's link needs root")) return;
    const std::string shared = dir + "/shared";
    fs::create_directory(shared);
    // Set by chmod because create_directory is subject to the umask; 01777 is the sticky bit plus
    // write access for everyone.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    write("victim.dat", "precious\n");
    struct Case {
        const char* name;
        uid_t link_owner;
        uid_t directory_owner;
        bool followed;
    };
    // The test runs as root, so the user is 0. In the first case the link's owner 4321 matches
    // neither the user nor the directory's owner 0; the second matches the user, the third the
    // directory's owner.
    const Case cases[] = {
        {"planted.dat", 4321, 0, false},
        {"mine.dat", 0, 0, true},
        {"owners.dat", 4321, 4321, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chown(shared.c_str(), c.directory_owner, 0), 0);
        const std::string link = shared + "/" + c.name;
        fs::create_symlink(dir + "/victim.dat", link);
        // lchown changes the link itself; chown would follow it and give away victim.dat.
        ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);
        platform::SafeWriteResult result = platform::replace_file(link, "chosen\n");
        EXPECT_EQ(result.ok, c.followed);
        if (!c.followed) {
            EXPECT_TRUE(result.open_failed);
            EXPECT_EQ(result.error, EACCES);
        }
        EXPECT_EQ(contents_of(dir + "/victim.dat"), c.followed ? "chosen\n" : "precious\n");
        EXPECT_TRUE(fs::is_symlink(link));
        // Puts the text back so that the append starts from known contents: "precious\n" becomes
        // "precious\nmore\n" when the link is followed.
        write("victim.dat", "precious\n");
        // An append (the printer's) takes the same rule.
        int error = 0;
        const int fd = platform::open_for_append(link, error);
        EXPECT_EQ(fd >= 0, c.followed);
        if (fd >= 0) {
            ASSERT_EQ(::write(fd, "more\n", 5), 5);
            ::close(fd);
        } else {
            EXPECT_EQ(error, EACCES);
        }
        EXPECT_EQ(contents_of(dir + "/victim.dat"), c.followed ? "precious\nmore\n" : "precious\n");
        write("victim.dat", "precious\n");
    }
    // The same link outside a shared directory is followed.
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    // The last case left the directory to 4321, who also owns planted.dat, and that match alone
    // would let the link through. With 0 as owner, it is the missing sticky bit that does.
    ASSERT_EQ(::chown(shared.c_str(), 0, 0), 0);
    EXPECT_TRUE(platform::replace_file(shared + "/planted.dat", "chosen\n").ok);
}

// An append creates a missing file (0666 less the umask), and reaches a
// descriptor through /dev/fd even where it is a pipe, which has no path.
TEST_F(SafeFile, AnAppendCreatesAFileAndReachesADescriptor) {
    const std::string path = dir + "/new.prn";
    // Fixes the process-wide umask for the one call that creates the file: 0666 less 022 is 0644.
    // The old mask is put back straight after.
    const mode_t mask = ::umask(022);
    int error = 0;
    int fd = platform::open_for_append(path, error);
    ::umask(mask);
    ASSERT_GE(fd, 0) << error;
    ASSERT_EQ(::write(fd, "a", 1), 1);
    ::close(fd);
    // The second open finds the file there and must neither truncate it nor write over its start,
    // or "ab" would come out as "b".
    fd = platform::open_for_append(path, error);
    ASSERT_GE(fd, 0) << error;
    ASSERT_EQ(::write(fd, "b", 1), 1);
    ::close(fd);
    EXPECT_EQ(contents_of(path), "ab");
    EXPECT_EQ(status_of(path).st_mode & 07777, 0644u);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    fd = platform::open_for_append("/dev/fd/" + std::to_string(ends[1]), error);
    ASSERT_GE(fd, 0) << std::strerror(error);
    ASSERT_EQ(::write(fd, "piped", 5), 5);
    ::close(fd);
    ::close(ends[1]);
    // Filled with zeros, so the 5 bytes read are followed by the terminator that the string
    // comparison needs.
    char got[16] = {};
    // Both writing descriptors are closed by now, so if nothing had arrived the read would return
    // 0 and not wait.
    EXPECT_EQ(::read(ends[0], got, sizeof got), 5);
    EXPECT_STREQ(got, "piped");
    ::close(ends[0]);
}

// Every link on the path takes the shared-directory rule, not the last one
// only: a directory link planted in a sticky world-writable directory,
// reached directly or through a link of the user's own, is not followed by
// a save, an append or a new file; the directory owner's is.
TEST_F(SafeFile, EveryLinkOnThePathTakesTheSharedDirectoryRule) {
    if (!testsupport::have_root("planting another user's link needs root")) return;
    const std::string shared = dir + "/shared";
    fs::create_directory(shared);
    fs::create_directory(dir + "/home");
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    struct Case {
        const char* name;
        const char* path;  // below dir
        uid_t link_owner;  // of shared/mdir, which leads to home/
        bool followed;
    };
    const Case cases[] = {
        {"a planted directory link", "shared/mdir/victim.dat", 4321, false},
        {"a planted link reached through the user's own link", "mine/mdir/victim.dat", 4321, false},
        {"the planted link after a dot-dot", "home/../shared/mdir/victim.dat", 4321, false},
        {"the user's own directory link", "shared/mdir/victim.dat", 0, true},
    };
    fs::create_symlink("shared", dir + "/mine");
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("home/victim.dat", "precious\n");
        const std::string mdir = shared + "/mdir";
        fs::remove(mdir);
        fs::create_symlink("../home", mdir);
        ASSERT_EQ(::lchown(mdir.c_str(), c.link_owner, c.link_owner), 0);
        const std::string path = dir + "/" + c.path;

        platform::SafeWriteResult result = platform::replace_file(path, "chosen\n");
        EXPECT_EQ(result.ok, c.followed);
        if (!c.followed) {
            EXPECT_EQ(result.error, EACCES);
        }
        EXPECT_EQ(contents_of(dir + "/home/victim.dat"), c.followed ? "chosen\n" : "precious\n");

        int error = 0;
        int fd = platform::open_for_append(path, error);
        EXPECT_EQ(fd >= 0, c.followed);
        if (fd >= 0) ::close(fd);
        if (!c.followed) {
            EXPECT_EQ(error, EACCES);
        }

        const std::string fresh = dir + "/" + c.path + std::to_string(++round);
        fd = platform::create_new_file(fresh, error);
        EXPECT_EQ(fd >= 0, c.followed);
        if (fd >= 0) ::close(fd);
        if (!c.followed) {
            EXPECT_EQ(error, EACCES);
        }
        EXPECT_EQ(fs::exists(dir + "/home/victim.dat" + std::to_string(round)), c.followed);
    }
}

// Resolving a path as the kernel does: relative links, dot-dot after a
// link (taken from where the link led), a trailing slash, loops.
TEST_F(SafeFile, PathsResolveAsTheKernelResolvesThem) {
    fs::create_directories(dir + "/a/b");
    fs::create_directory(dir + "/c");
    fs::create_symlink("a/b", dir + "/deep");
    fs::create_symlink("loop2", dir + "/loop1");
    fs::create_symlink("loop1", dir + "/loop2");
    struct Case {
        const char* path;
        int error;            // 0: written
        const char* written;  // where, below dir
    };
    const Case cases[] = {
        {"deep/../x.dat", 0, "a/x.dat"},
        {"./c/./y.dat", 0, "c/y.dat"},
        {"deep/z.dat", 0, "a/b/z.dat"},
        {"c/", EISDIR, nullptr},
        {"loop1", ELOOP, nullptr},
        {"loop1/x.dat", ELOOP, nullptr},
        {"a/b/../../c/w.dat", 0, "c/w.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        platform::SafeWriteResult result = platform::replace_file(dir + "/" + c.path, "1 0 0\n0\n");
        EXPECT_EQ(result.ok, c.error == 0);
        if (c.error != 0) {
            EXPECT_EQ(result.error, c.error);
        }
        if (c.written != nullptr) {
            EXPECT_EQ(contents_of(dir + "/" + c.written), "1 0 0\n0\n");
        }
    }
    // A relative path from the working directory.
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    EXPECT_TRUE(platform::replace_file("deep/rel.dat", "r\n").ok);
    fs::current_path(before);
    EXPECT_EQ(contents_of(dir + "/a/b/rel.dat"), "r\n");
}

// While a save is under way no name but the old one is there (the new
// contents have none until they are complete), so that not even SIGKILL
// can leave a temporary file. Where the file system makes no unnamed
// files, a hidden name is used, and gone afterwards.
TEST_F(SafeFile, TheNewContentsHaveNoNameUntilTheyAreComplete) {
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        platform::refuse_unnamed_files(!unnamed);
        write("out.dat", "old\n");
        std::set<std::string> seen_mid_write;
        platform::SafeWriteResult result =
            platform::replace_file_streamed(dir + "/out.dat", [&](const platform::ContentSink& sink) {
                if (!sink("new ")) return false;
                seen_mid_write = names();
                return sink("text\n");
            });
        platform::refuse_unnamed_files(false);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(contents_of(dir + "/out.dat"), "new text\n");
        EXPECT_EQ(seen_mid_write.size(), unnamed ? 1u : 2u);
        EXPECT_EQ(names(), std::set<std::string>{"out.dat"});
    }
}

// A file written in place (it has other hard links) whose rewrite fails
// half-way has its old contents back, byte for byte: no NUL bytes from a
// reservation, no mix of old and new, and no copy left beside it.
TEST_F(SafeFile, AFailedRewriteInPlacePutsTheOldContentsBack) {
    const std::string old_text = "5 1 5\n1\n2\n3\n4\n5\n";
    for (bool unnamed : {true, false}) {
        for (const std::string& new_text : {std::string(300000, '8'), std::string("2 0 0\n0\n0\n")}) {
            SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + " " + std::to_string(new_text.size()));
            write("one.dat", old_text);
            fs::remove(dir + "/two.dat");
            ASSERT_EQ(::link((dir + "/one.dat").c_str(), (dir + "/two.dat").c_str()), 0);
            platform::refuse_unnamed_files(!unnamed);
            platform::inject_write_failure(platform::WriteStep::rewrite, EIO);
            platform::SafeWriteResult result = platform::replace_file(dir + "/one.dat", new_text);
            platform::inject_write_failure(platform::WriteStep::none, 0);
            platform::refuse_unnamed_files(false);
            EXPECT_FALSE(result.ok);
            EXPECT_FALSE(result.open_failed);
            EXPECT_EQ(result.error, EIO);
            EXPECT_EQ(contents_of(dir + "/two.dat"), old_text);
            EXPECT_EQ(names(), (std::set<std::string>{"one.dat", "two.dat"}));
            // And the same write without the failure goes through.
            EXPECT_TRUE(platform::replace_file(dir + "/one.dat", new_text).ok);
            EXPECT_EQ(contents_of(dir + "/two.dat"), new_text);
        }
    }
}

// Parallel writers of one file written in place take turns: the file ends
// as one writer's whole result, never a mix.
TEST_F(SafeFile, ParallelRewritesInPlaceTakeTurns) {
    write("one.dat", "old\n");
    ASSERT_EQ(::link((dir + "/one.dat").c_str(), (dir + "/two.dat").c_str()), 0);
    constexpr int writers = 6;
    for (int round = 0; round < 8; ++round) {
        std::vector<pid_t> children;
        for (int w = 0; w < writers; ++w) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                // Lengths differ, so a mix also shows in the size.
                const std::string text(200000 + 1000 * static_cast<std::size_t>(w), static_cast<char>('a' + w));
                _exit(platform::replace_file(dir + "/one.dat", text).ok ? 0 : 1);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const std::string result = contents_of(dir + "/two.dat");
        ASSERT_FALSE(result.empty());
        const auto w = static_cast<std::size_t>(result[0] - 'a');
        EXPECT_EQ(result, std::string(200000 + 1000 * w, result[0])) << "round " << round;
        EXPECT_EQ(names(), (std::set<std::string>{"one.dat", "two.dat"}));
    }
}

}  // namespace
