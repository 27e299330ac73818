#include "platform/safe_file.h"
#include "support/console_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string contents_of(const std::string& path) { return testsupport::read_output_file(path); }

class SafeFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvane-safe-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        platform::inject_write_failure(platform::WriteStep::none, 0);
        fs::remove_all(dir);
    }
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    std::string dir;
};

TEST_F(SafeFile, CreatesAndReplacesLeavingNoTemporaryFile) {
    std::string path = dir + "/out.dat";
    platform::SafeWriteResult result = platform::replace_file(path, "2 1 2\n1\n2\n");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(contents_of(path), "2 1 2\n1\n2\n");

    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    result = platform::replace_file(path, "1 5 5\n5\n");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(contents_of(path), "1 5 5\n5\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);  // the replacement keeps the mode
    EXPECT_EQ(names(), std::set<std::string>{"out.dat"});
}

TEST_F(SafeFile, FollowsSymbolicLinks) {
    fs::create_directory(dir + "/real");
    write("real/target.dat", "old\n");
    fs::create_symlink("real/target.dat", dir + "/relative.dat");
    fs::create_symlink(dir + "/relative.dat", dir + "/chain.dat");
    EXPECT_TRUE(platform::replace_file(dir + "/chain.dat", "new\n").ok);
    EXPECT_TRUE(fs::is_symlink(dir + "/chain.dat"));
    EXPECT_TRUE(fs::is_symlink(dir + "/relative.dat"));
    EXPECT_EQ(contents_of(dir + "/real/target.dat"), "new\n");
    EXPECT_EQ(names(), (std::set<std::string>{"chain.dat", "real", "relative.dat"}));

    // A link to a file not there yet creates that file.
    fs::create_symlink("real/later.dat", dir + "/dangling.dat");
    EXPECT_TRUE(platform::replace_file(dir + "/dangling.dat", "x\n").ok);
    EXPECT_TRUE(fs::is_symlink(dir + "/dangling.dat"));
    EXPECT_EQ(contents_of(dir + "/real/later.dat"), "x\n");
}

TEST_F(SafeFile, DevicesAreWrittenDirectly) {
    EXPECT_TRUE(platform::replace_file("/dev/null", "1 0 0\n0\n").ok);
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
    platform::SafeWriteResult under_file = platform::replace_file(dir + "/plain/x.dat", "1\n");
    EXPECT_TRUE(under_file.open_failed);
    EXPECT_EQ(under_file.error, ENOTDIR);
}

TEST_F(SafeFile, AFailedReplacementKeepsTheOldFileIntact) {
    const std::string old_text = "4 -1 3\n-1\n3\n0.5\n2\n";
    const std::string new_text(100000, '7');
    struct Case {
        platform::WriteStep step;
        bool open_failed;
    };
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
    EXPECT_EQ(names(), std::set<std::string>{"keep.dat"});
}

}  // namespace
