#include "platform/directory.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;

struct MatchCase {
    const char* pattern;
    const char* name;
    bool fits;
};

TEST(Wildcard, MatchesDosPatternsWithoutRegardToCase) {
    const MatchCase cases[] = {
        {"*.*", "a.dat", true},
        {"*.*", "README", true},  // ".*" also fits a name without a dot
        {"*.*", "x.tar.gz", true},
        {"*.dat", "SINE.DAT", true},
        {"*.DAT", "sine.dat", true},
        {"*.dat", "sine.dat.bak", false},
        {"*.dat", "dat", false},
        {"*.dat", "xdat", false},
        {"s?ne.dat", "sine.dat", true},
        {"s?ne.dat", "sne.dat", false},
        {"s?ne.dat", "siine.dat", false},
        {"data.*", "data", true},
        {"data.*", "data.txt", true},
        {"data.*", "database", false},
        {"x*.*", "x", true},
        {"x*.*", "y", false},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"a*b*c", "abcabc", true},
        {"*a", "banana", true},
        {"*", "anything", true},
        {"*", "", true},
        {"", "a", false},
        {"abc", "abcd", false},
        {"?", "\xC3\xA9", true},            // '?' is one character, not one byte
        {"??", "\xC3\xA9", false},
        {"*??", "\xE2\x82\xAC", false},      // a star never ends inside a character
        {"?\xC3\xA9", "a\xC3\xA9", true},
        {"?", "\xFF", true},                // a stray byte counts as one character
        // Half a character in the pattern never fits a whole one in the name,
        // so a star is never tried inside a character either.
        {"\xC3*", "\xC3\xA9", false},
        {"*\xA9", "\xC3\xA9", false},
        {"*\xC3*\xA9", "\xC3\xC3\xA9", false},
        {"*\xC3*\xA9", "\xC3x\xA9", true},
        {"\xC3\xA9*", "\xC3\xA9t\xC3\xA9", true},
        {"*\xC3\xA9", "\xC3\xC3\xA9", true},
    };
    for (const MatchCase& c : cases) {
        EXPECT_EQ(platform::wildcard_match(c.pattern, c.name), c.fits)
            << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
    }
}

// On plain ASCII names the C library's fnmatch (case folded, no brackets)
// is an independent oracle, apart from the ".*" rule for names without a dot.
TEST(Wildcard, AgreesWithFnmatchOnAsciiNames) {
    std::mt19937 random(7);
    const std::string pattern_letters = "ab.*?A", name_letters = "abB.";
    auto pick = [&](const std::string& from, int length) {
        std::string text;
        for (int i = 0; i < length; ++i) text += from[random() % from.size()];
        return text;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string pattern = pick(pattern_letters, static_cast<int>(random() % 7));
        std::string name = pick(name_letters, static_cast<int>(random() % 7));
        bool expected = fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
        if (!expected && pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
            name.find('.') == std::string::npos) {
            std::string stem = pattern.substr(0, pattern.size() - 2);
            expected = fnmatch(stem.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
        }
        ASSERT_EQ(platform::wildcard_match(pattern, name), expected)
            << "pattern \"" << pattern << "\" name \"" << name << "\"";
    }
}

// The two matches take microseconds; trying every way to place the stars
// would not end in a lifetime. They run in a child that the system stops
// after a second of processor time (processor time, so that a busy machine
// cannot make the test fail); the exit status tells a wrong answer (1, 2)
// from being stopped (a signal).
[[noreturn]] void match_long_star_patterns_within_a_second() {
    const itimerval one_second{{0, 0}, {1, 0}};
    ::setitimer(ITIMER_VIRTUAL, &one_second, nullptr);
    const std::string name(5000, 'a');
    if (platform::wildcard_match("*a*a*a*a*a*a*a*b", name)) std::_Exit(1);
    if (!platform::wildcard_match("*a*a*a*a*a*a*a*", name)) std::_Exit(2);
    std::_Exit(0);
}

TEST(Wildcard, LongStarPatternsStayFast) {
    EXPECT_EXIT(match_long_star_patterns_within_a_second(), testing::ExitedWithCode(0), "");
}

TEST(ExpandHome, LeadingTildeMeansHome) {
    const testsupport::ScopedEnv home("HOME", "/home/tester");
    EXPECT_EQ(platform::expand_home("~/data"), "/home/tester/data");
    EXPECT_EQ(platform::expand_home("~"), "/home/tester");
    EXPECT_EQ(platform::expand_home("~other/data"), "~other/data");
    EXPECT_EQ(platform::expand_home("data/~"), "data/~");
    EXPECT_EQ(platform::expand_home(""), "");
}

class Listing : public ::testing::Test {
protected:
    void touch(const std::string& name) { std::ofstream(dir + "/" + name) << "1 0 0\n0\n"; }

    // The order readdir gives, which the listing must keep.
    std::vector<std::string> readdir_order() {
        std::vector<std::string> names;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
        closedir(d);
        return names;
    }
    testsupport::TempDir temp{"korvane-dir"};
    const std::string dir = temp.path.string();
};

TEST_F(Listing, OnlyRegularVisibleFilesInDirectoryOrder) {
    for (const char* name : {"a.dat", "B.DAT", "c.txt", "noext", "zz.dat", "m.dat", "k.dat"}) {
        touch(name);
    }
    touch(".hidden.dat");
    fs::create_directory(dir + "/sub.dat");
    fs::create_symlink(dir + "/a.dat", dir + "/link.dat");
    fs::create_symlink(dir + "/sub.dat", dir + "/dirlink.dat");
    fs::create_symlink(dir + "/missing", dir + "/dangling.dat");
    ASSERT_EQ(mkfifo((dir + "/pipe.dat").c_str(), 0600), 0);

    std::vector<std::string> expected;
    for (const std::string& name : readdir_order()) {
        if (name == "a.dat" || name == "B.DAT" || name == "zz.dat" || name == "m.dat" ||
            name == "k.dat" || name == "link.dat") {
            expected.push_back(name);
        }
    }
    EXPECT_EQ(platform::list_files(dir, "*.dat", 100), expected);

    std::vector<std::string> all = platform::list_files(dir + "/", "*.*", 100);
    EXPECT_EQ(all.size(), 8u);  // c.txt and noext as well
    for (const std::string& name : all) {
        EXPECT_NE(name[0], '.');
        EXPECT_EQ(name.find('/'), std::string::npos);
    }
}

TEST_F(Listing, StopsAtTheLimit) {
    for (int i = 0; i < 12; ++i) touch("f" + std::to_string(i) + ".dat");
    EXPECT_EQ(platform::list_files(dir, "*.dat", 5).size(), 5u);
    EXPECT_EQ(platform::list_files(dir, "*.dat", 100).size(), 12u);
}

TEST_F(Listing, UnreadableDirectoryIsEmpty) {
    touch("plain.dat");
    EXPECT_TRUE(platform::list_files(dir + "/no-such-dir", "*.*", 100).empty());
    EXPECT_TRUE(platform::list_files(dir + "/plain.dat", "*.*", 100).empty());
    EXPECT_TRUE(platform::list_files(dir, "*.xyz", 100).empty());
}

TEST_F(Listing, EmptyDirectoryTextIsTheCurrentDirectory) {
    touch("here.dat");
    std::string old = fs::current_path();
    fs::current_path(dir);
    std::vector<std::string> names = platform::list_files("", "*.*", 100);
    fs::current_path(old);
    EXPECT_EQ(names, std::vector<std::string>{"here.dat"});
}

}  // namespace
