// Hostile and unlucky files: sizes that must cost no memory, FIFOs that must
// not hang a command, shared directories and other users' files that a save
// must not get round, and print commands that fail or never finish.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/file_status.h"
#include "support/korvane.h"
#include "support/plain_user.h"
#include "support/requirements.h"
#include "support/text_count.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testsupport::status_of;
using Clock = std::chrono::steady_clock;

// A file of `size` bytes whose first bytes are `head`, the rest a hole.
void write_sparse(const TempDir& dir, const std::string& name, const std::string& head,
                  long long size) {
    const fs::path path = write_file(dir, name, head);
    fs::resize_file(path, static_cast<std::uintmax_t>(size));
}

// ---------------------------------------------------------------------------
// Memory bounded by what is used, not by the file.

TEST(HugeDataFile, IsAnsweredAtOnceInSmallMemory) {
    struct Case {
        const char* name;
        std::string head;
        long long size;
        std::string keys_after_pick;
        const char* answer;
    };
    const Case cases[] = {
        {"sparse 600 MB", "", 600LL << 20, " A", "does not begin with a valid number of points"},
        {"four points, then 400 MB of junk", "4 1 4\n1\n2\n3\n4\n", 400LL << 20,
         " " + quit_dialogue() + "\n\nA", "Enter the filespec for the Amplitude data file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir = make_work_dir();
        write_sparse(dir, "huge.dat", c.head, c.size);
        const Clock::time_point start = Clock::now();
        ScriptResult r = run_script(korvane_script(dir, "C " + pick("huge.dat") + c.keys_after_pick));
        const auto took = Clock::now() - start;
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.answer), std::string::npos);
        EXPECT_LT(r.peak_memory_kb, 64 * 1024) << "the program grew with the file";
        EXPECT_LT(took, std::chrono::seconds(3));
    }
}

// ---------------------------------------------------------------------------
// A FIFO as a save target is refused at once, and the name asked again or
// the command left, by every kind of save.

TEST(FifoSaveTarget, IsRefusedAtOnceByEveryKindOfSave) {
    struct Case {
        const char* writer;
        std::string keys;
        const char* message;
    };
    const Case cases[] = {
        {"data file", forward_transform_of("sine.dat") + "out.fifo\n\n\nA",
         "Error opening data file out.fifo\n.\nReason: not a regular file.\n"
         "Enter the filespec for the Amplitude data file or <CR> to discard\n"},
        {"HPGL plot", "JB" + pick("sine.dat") + "out.fifo\n AA",
         "Error opening output file.  Press any key to exit routine.\nReason: out.fifo: not a regular file.\n"},
        {"multiply output", "E" + pick("sine.dat") + pick("sine.dat") + "out.fifo\n A",
         "Error opening output file.  Exiting routine.\nReason: out.fifo: not a regular file.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
        ASSERT_EQ(mkfifo((dir.path / "out.fifo").c_str(), 0600), 0);
        ScriptOptions script = korvane_script(dir, c.keys);
        script.timeout = std::chrono::seconds(5);
        ScriptResult r = run_script(script);
        ASSERT_FALSE(r.timed_out) << "the save waited on the FIFO";
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(testsupport::count_of(r.out, c.message), 1u) << tail_of(r.out, 600);
        EXPECT_TRUE(fs::is_fifo(dir.path / "out.fifo"));
    }
}

// ---------------------------------------------------------------------------
// Two users. The tests run as root, where permissions stop nothing: the
// program is run as a plain user, created here when missing.

// A save as the user writes no more than the user could write: a link
// another user planted in a shared directory is not followed, a file the
// user may not write is not replaced, and another user's writable file is
// written in place and stays theirs.
TEST(TwoUsers, ASaveNeverDoesMoreThanWritingWould) {
    if (!can_run_as_plain_user()) return;
    const std::optional<PlainUser> saver = plain_user("korvane-saver");
    const std::optional<PlainUser> other = plain_user("korvane-other");
    ASSERT_TRUE(saver && other) << "could not create the plain users korvane-saver and korvane-other";

    const std::string old_text = "1 7 7\n7\n";
    struct Case {
        const char* name;
        const char* target;  // the name typed at the save prompt
        std::function<void(const TempDir&)> plant;
        const char* kept;    // the file that must keep old_text, or null when the save goes through
    };
    const Case cases[] = {
        {"a link planted in a sticky world-writable directory", "shared/out.dat",
         [&](const TempDir& dir) {
             fs::create_directory(dir.path / "shared");
             ASSERT_EQ(::chmod((dir.path / "shared").c_str(), 01777), 0);
             give(write_file(dir, "mine.dat", old_text), *saver, 0644);
             fs::create_symlink("../mine.dat", dir.path / "shared/out.dat");
             give(dir.path / "shared/out.dat", *other, 0);
         },
         "mine.dat"},
        {"a directory link planted in a sticky world-writable directory", "shared/mdir/mine.dat",
         [&](const TempDir& dir) {
             fs::create_directory(dir.path / "shared");
             ASSERT_EQ(::chmod((dir.path / "shared").c_str(), 01777), 0);
             give(write_file(dir, "mine.dat", old_text), *saver, 0644);
             fs::create_symlink("..", dir.path / "shared/mdir");
             give(dir.path / "shared/mdir", *other, 0);
         },
         "mine.dat"},
        {"the user's own read-only file", "mine.dat",
         [&](const TempDir& dir) { give(write_file(dir, "mine.dat", old_text), *saver, 0444); },
         "mine.dat"},
        {"another user's private file", "theirs.dat",
         [&](const TempDir& dir) { give(write_file(dir, "theirs.dat", old_text), *other, 0600); },
         "theirs.dat"},
        {"another user's writable file", "theirs.dat",
         [&](const TempDir& dir) { give(write_file(dir, "theirs.dat", old_text), *other, 0666); },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
        ASSERT_EQ(::chmod(dir.path.c_str(), 0777), 0);
        c.plant(dir);
        const struct stat before = status_of(dir.path / c.target);
        // Yes to the overwrite question; after a refusal Enter discards.
        const std::string after_yes = c.kept != nullptr ? "\n\nA" : "\nA";
        ScriptResult r = run_as(*saver, dir, forward_transform_of("sine.dat") + c.target + "\ny" + after_yes);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string refusal =
            "Error opening data file " + std::string(c.target) + "\n.\nReason: Permission denied.\n";
        EXPECT_EQ(testsupport::count_of(r.out, refusal), c.kept != nullptr ? 1u : 0u);
        const struct stat after = status_of(dir.path / c.target);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (c.kept != nullptr) {
            EXPECT_EQ(read_file(dir.path / c.kept), old_text);
        } else {
            EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
            EXPECT_TRUE(read_file(dir.path / c.target).starts_with("256 "));
        }
    }
}

// The printer file takes the save's rule: in a sticky world-writable
// directory, a korvane.prn link another user planted is not followed (the
// listing would land in the user's own file of that user's choosing), the
// user's own link is.
TEST(TwoUsers, APlantedPrinterLinkIsNotFollowed) {
    if (!can_run_as_plain_user()) return;
    const std::optional<PlainUser> victim = plain_user("korvane-saver");
    const std::optional<PlainUser> planter = plain_user("korvane-other");
    ASSERT_TRUE(victim && planter) << "could not create the plain users korvane-saver and korvane-other";

    const std::string profile_text = "echo hello\n";
    struct Case {
        const char* name;
        const PlainUser* link_owner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link", &*planter, false},
        {"the user's own link", &*victim, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
        ASSERT_EQ(::chmod(dir.path.c_str(), 01777), 0);
        give(write_file(dir, "profile", profile_text), *victim, 0644);
        fs::create_symlink("profile", dir.path / "korvane.prn");
        give(dir.path / "korvane.prn", *c.link_owner, 0);
        ScriptResult r = run_as(*victim, dir, "JF " + pick("sine.dat") + "t1\n AA");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string refusal =
            "The listing could not be printed.\nReason: cannot open korvane.prn: Permission denied.\n";
        EXPECT_EQ(testsupport::count_of(r.out, refusal), c.followed ? 0u : 1u) << tail_of(r.out, 600);
        const std::string profile = read_file(dir.path / "profile");
        if (c.followed) {
            EXPECT_TRUE(profile.starts_with(profile_text + "DATAFILE: sine.dat")) << profile.substr(0, 80);
        } else {
            EXPECT_EQ(profile, profile_text);
        }
        EXPECT_TRUE(fs::is_symlink(dir.path / "korvane.prn"));
    }
}

// An initialization file the user may not read is the reason start-up
// gives, though the places after it hold nothing.
TEST(TwoUsers, AnUnreadableInitializationFileGivesItsReason) {
    if (!can_run_as_plain_user()) return;
    const std::optional<PlainUser> user = plain_user("korvane-saver");
    const std::optional<PlainUser> other = plain_user("korvane-other");
    ASSERT_TRUE(user && other) << "could not create the plain users korvane-saver and korvane-other";
    TempDir dir = make_work_dir();
    give(dir.path / "korvane.cnf", *other, 0600);
    ScriptResult r = run_as(*user, dir, "a");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Program aborting: Permission denied\n");
}

// ---------------------------------------------------------------------------
// Every save's failure in one form: its own message, then the system's
// reason on a line of its own, "Reason: ...", naming the file where the
// message does not.

TEST(FailureMessages, TellTheReasonInOneForm) {
    if (!can_run_as_plain_user()) return;
    const std::optional<PlainUser> saver = plain_user("korvane-saver");
    ASSERT_TRUE(saver) << "could not create the plain user korvane-saver";
    struct Target {
        const char* name;
        const char* reason;
    };
    const Target targets[] = {{"nodir/out.dat", "No such file or directory"}, {"ro.dat", "Permission denied"}};
    struct Writer {
        const char* name;
        std::function<std::string(const std::string& target)> keys;
        bool printer;  // the target is KORVANE_PRINTER
        std::function<std::string(const Target& target)> message;
    };
    const Writer writers[] = {
        {"data save",
         [](const std::string& target) {
             // Yes to the overwrite question of the read-only file; Enter then discards both.
             return forward_transform_of("sine.dat") + target + "\n" + (target == "ro.dat" ? "y" : "") + "\n\nA";
         },
         false,
         [](const Target& target) {
             return "Error opening data file " + std::string(target.name) + "\n.\nReason: " + target.reason +
                    ".\nEnter the filespec for the Amplitude data file or <CR> to discard\n";
         }},
        {"HPGL plot", [](const std::string& target) { return "JB" + pick("sine.dat") + target + "\n AA"; }, false,
         [](const Target& target) {
             return "Error opening output file.  Press any key to exit routine.\nReason: " + std::string(target.name) +
                    ": " + target.reason + ".\n";
         }},
        {"product file",
         [](const std::string& target) { return "E" + pick("sine.dat") + pick("sine.dat") + target + "\n A"; },
         false,
         [](const Target& target) {
             return "Error opening output file.  Exiting routine.\nReason: " + std::string(target.name) + ": " +
                    target.reason + ".\nPress any key to continue...\n";
         }},
        {"printer", [](const std::string&) { return "JF " + pick("sine.dat") + "t1\n AA"; }, true,
         [](const Target& target) {
             return "The listing could not be printed.\nReason: cannot open " + std::string(target.name) + ": " +
                    target.reason + ".\npress any key to continue\n";
         }},
    };
    for (const Writer& writer : writers) {
        for (const Target& target : targets) {
            SCOPED_TRACE(std::string(writer.name) + " to " + target.name);
            TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
            ASSERT_EQ(::chmod(dir.path.c_str(), 0777), 0);
            give(write_file(dir, "ro.dat", "1 7 7\n7\n"), *saver, 0444);
            EnvAdditions env;
            if (writer.printer) env.push_back({"KORVANE_PRINTER", target.name});
            const ScriptResult r = run_as(*saver, dir, writer.keys(target.name), env);
            ASSERT_EQ(r.status, 0) << r.err << tail_of(r.out, 600);
            EXPECT_EQ(testsupport::count_of(r.out, writer.message(target)), 1u) << tail_of(r.out, 800);
            EXPECT_EQ(read_file(dir.path / "ro.dat"), "1 7 7\n7\n");
        }
    }
}

// ---------------------------------------------------------------------------
// The print command's failure, as it is.

TEST(PrintCommand, FailureAndAStuckCommandAreReportedTruthfully) {
    struct Case {
        const char* printer;
        const char* reason;
    };
    const Case cases[] = {
        {"|exit 3", "the command exited with status 3"},
        // Its output goes elsewhere, so that the program's end is seen.
        {"|exec sleep 100 >/dev/null 2>&1",
         "the command did not end within 5 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
        const Clock::time_point start = Clock::now();
        ScriptResult r = run_script(korvane_script(dir, "JF " + pick("sine.dat") + "t1\n AA",
                                                   {{"KORVANE_PRINTER", c.printer}}));
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("The listing could not be printed.\nReason: " + std::string(c.reason) + ".\n"),
                  std::string::npos)
            << tail_of(r.out, 600);
    }
}

}  // namespace
}  // namespace e2e
