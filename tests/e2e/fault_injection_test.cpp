// The world failing under the program: a full file system at every kind of
// save, a data file taken away between the listing and the load, a
// directory that cannot be read, signals at every kind of wait, and the
// input ending at every kind of prompt. Nothing saved before may be lost,
// nothing may be left half-written, and the terminal must come back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/korvane.h"
#include "support/text_count.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* old_contents = "3 1 3\n1\n2\n3\n";

using testsupport::count_of;

// ---------------------------------------------------------------------------
// A full file system.

struct FullDiskWriter {
    const char* name;
    std::string keys;   // ending at the main menu, after the error
    const char* error;  // what the user is told
};

struct FullDiskMode {
    const char* name;
    const char* calls;
    long long limit;  // bytes each file may take before the disk is full
};

struct FullDiskCase {
    FullDiskWriter writer;
    FullDiskMode mode;
};
void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.writer.name << "_" << c.mode.name; }

const FullDiskWriter full_disk_writers[] = {
    // Forward transform: the Real component into the full directory over
    // the old file ('y'), the error and a key, the name asked again: Enter
    // discards, and Enter for the Imaginary component.
    {"data_file", forward_transform_of("sine.dat") + "full/old.dat\ny \n\n",
     "Error writing data file full/old.dat.\nReason: No space left on device.\nPress any key to continue\n"},
    {"hpgl_plot", "JB" + pick("sine.dat") + "full/old.dat\n A",
     "Error writing output file.  Press any key to exit routine.\nReason: full/old.dat: No space left on device.\n"},
    {"multiply_output", "E" + pick("sine.dat") + pick("sine.dat") + "full/old.dat\n ",
     "Error writing output file.  Exiting routine.\nReason: full/old.dat: No space left on device.\n"
     "Press any key to continue...\n"},
};

const FullDiskMode full_disk_modes[] = {
    {"no_room", "write,fsync", 0},
    {"room_for_100_bytes", "write,fsync", 100},
    {"fsync_fails", "fsync", 1LL << 40},
};

std::vector<FullDiskCase> full_disk_cases() {
    std::vector<FullDiskCase> cases;
    for (const FullDiskWriter& writer : full_disk_writers)
        for (const FullDiskMode& mode : full_disk_modes) cases.push_back({writer, mode});
    return cases;
}

class FullFileSystem : public testing::TestWithParam<FullDiskCase> {};

// The error is shown, the old file stays as it was, no temporary file is
// left beside it, and the program carries on to Quit.
TEST_P(FullFileSystem, KeepsTheOldFileAndReportsTheError) {
    const FullDiskCase& c = GetParam();
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    fs::create_directory(dir.path / "full");
    write_file(dir, "full/old.dat", old_contents);
    ScriptResult r = run_script(korvane_script(dir, c.writer.keys + "A", full_file_system(dir.path / "full", c.mode.calls, c.mode.limit)));
    ASSERT_EQ(r.status, 0) << r.err << tail_of(r.out, 2000);
    EXPECT_EQ(count_of(r.out, c.writer.error), 1u) << tail_of(r.out, 2000);
    EXPECT_EQ(read_file(dir.path / "full" / "old.dat"), old_contents);
    EXPECT_EQ(names_in(dir.path / "full"), std::set<std::string>{"old.dat"});
}

INSTANTIATE_TEST_SUITE_P(Writers, FullFileSystem, testing::ValuesIn(full_disk_cases()),
                         [](const testing::TestParamInfo<FullDiskCase>& info) {
                             return std::string(info.param.writer.name) + "_" + info.param.mode.name;
                         });

// The shim must really reach the program, or the tests above prove nothing:
// the same save outside the full directory works.
TEST(FullDisk, SavesOutsideTheFullDirectoryWork) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    fs::create_directory(dir.path / "full");
    ScriptResult r = run_script(korvane_script(dir, "JB" + pick("sine.dat") + "plot.hpgl\nAA",
                                               full_file_system(dir.path / "full", "write,fsync", 0)));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Error"), std::string::npos);
    EXPECT_TRUE(read_file(dir.path / "plot.hpgl").ends_with("PU;PU;"));
}

// After the failure the data is still there: the name asked again takes a
// place with room, and that file is whole.
TEST(FullDisk, AnotherNameSavesTheDataAfterTheFailure) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    fs::create_directory(dir.path / "full");
    ScriptResult r = run_script(korvane_script(
        dir, forward_transform_of("sine.dat") + "full/amp.dat\n amp.dat\n\nA",
        full_file_system(dir.path / "full", "write,fsync", 1000)));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count_of(r.out, "Enter the filespec for the Amplitude data file or <CR> to discard\n"), 2u);
    EXPECT_TRUE(names_in(dir.path / "full").empty());
    const std::string saved = read_file(dir.path / "amp.dat");
    EXPECT_TRUE(saved.starts_with("256 "));
    EXPECT_EQ(count_of(saved, "\n"), 257u);
}

// The printer listing goes through the C library's streams, so the shim
// cannot reach it; a device that is always full can.
TEST(FullDisk, PrinterListingOnAFullDeviceIsReported) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    ScriptResult r = run_script(korvane_script(dir, "JF " + pick("sine.dat") + "t1\n AA",
                                               {{"KORVANE_PRINTER", "/dev/full"}}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("The listing could not be printed.\nReason: No space left on device.\n"), std::string::npos)
        << tail_of(r.out, 1000);
}

// ---------------------------------------------------------------------------
// A data file taken away between the listing and the load.

// The file dialogue up to a listing of sine.dat alone.
testing::AssertionResult list_sine(PtySession& s) {
    if (auto shown = list_files(s, "sine.dat", 1); !shown) return shown;
    return wait_for_text_at(s, 2, 0, "sine.dat");
}

testing::AssertionResult list_for_forward_transform(PtySession& s) {
    if (auto shown = open_forward_file_list(s, "sine.dat", 1); !shown) return shown;
    return wait_for_text_at(s, 2, 0, "sine.dat");
}

// Deleted: the program ends (status 255), its message and the reason still
// readable on the terminal once it is given back.
TEST(VanishedDataFile, DeletedAfterTheListingEndsTheProgramReadably) {
    KorvaneRun run(standard_cnf);
    copy_into(run.dir, source_path("examples/sine.dat"));
    PtySession& s = run.session;
    ASSERT_TRUE(list_for_forward_transform(s));
    fs::remove(run.dir.path / "sine.dat");
    press(s, "\r");
    EXPECT_EQ(wait_exit(s), 255);
    EXPECT_TRUE(terminal_given_back(s));
    EXPECT_FALSE(s.alt_screen);
    EXPECT_TRUE(screen_contains(s, "Error opening data file sine.dat")) << screen_dump(s);
    EXPECT_TRUE(screen_contains(s, "Program aborting: No such file or directory")) << screen_dump(s);
}

// Something else put in the file's place after the listing is refused with
// the reason, and the program goes on: a directory opens but cannot be
// read; a FIFO would wait for a writer for ever, so it is refused at once,
// as the data file and as either input of the multiply command.
TEST(VanishedDataFile, ReplacedByWhatIsNoRegularFileIsRefused) {
    struct Case {
        const char* name;
        bool fifo;      // else a directory
        bool multiply;  // else the forward transform
        const char* refusal;
        const char* heading;
    };
    const Case cases[] = {
        {"directory", false, false, "Reason: Is a directory.",
         "Error reading data file"},
        {"fifo", true, false, "not a regular file", "Error opening data file"},
        {"fifo to multiply", true, true, "sine.dat: not a regular file", "Error opening data file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KorvaneRun run(standard_cnf);
        copy_into(run.dir, source_path("examples/sine.dat"));
        PtySession& s = run.session;
        if (c.multiply) {
            ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
            press(s, "E");
            ASSERT_TRUE(list_sine(s));
            press(s, "\r");
            ASSERT_TRUE(list_sine(s));
        } else {
            ASSERT_TRUE(list_for_forward_transform(s));
        }
        const fs::path file = run.dir.path / "sine.dat";
        fs::remove(file);
        if (c.fifo) {
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        } else {
            fs::create_directory(file);
        }
        press(s, "\r");
        ASSERT_TRUE(wait_for_text(s, c.refusal));
        EXPECT_TRUE(screen_contains(s, c.heading)) << screen_dump(s);
        press(s, " ");
        ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
        press(s, "a");
        EXPECT_EQ(wait_exit(s), 0);
        EXPECT_TRUE(terminal_given_back(s));
    }
}

// ---------------------------------------------------------------------------
// A directory that cannot be read lists nothing: the count 0 and "Quit".

TEST(UnreadableDirectory, ListsNoFileAndQuit) {
    for (const char* path : {"sine.dat", "gone", "sine.dat/below"}) {
        SCOPED_TRACE(path);
        TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
        ScriptResult r = run_script(korvane_script(dir, std::string("C ") + path + "\n\n\ry" + "A"));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Number of matching files: 0\n"), std::string::npos);
        EXPECT_NE(r.out.find("Do you want to abort this function and return to the main menu (y/N)?\n"),
                  std::string::npos);
    }
}

// The working directory removed under the running program.
TEST(UnreadableDirectory, RemovedWorkingDirectoryListsNothing) {
    TempDir top = make_work_dir(standard_cnf);
    fs::create_directory(top.path / "work");
    fs::copy_file(top.path / "korvane.cnf", top.path / "work" / "korvane.cnf");
    copy_into(top, source_path("examples/sine.dat"), "work/sine.dat");
    SessionOptions options = korvane_session(top);
    options.working_directory = (top.path / "work").string();
    PtySession s(options);
    ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
    fs::remove_all(top.path / "work");
    ASSERT_TRUE(open_forward_file_list(s, "", 0));
    ASSERT_TRUE(wait_for_text_at(s, 2, 0, "Quit"));
    press(s, "\r");
    ASSERT_TRUE(wait_for_text(s, "Do you want to abort"));
    press(s, "y");
    ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
    press(s, "a");
    EXPECT_EQ(wait_exit(s), 0);
    EXPECT_TRUE(terminal_given_back(s));
}

// ---------------------------------------------------------------------------
// Signals at every kind of wait.

struct WaitPlace {
    const char* name;
    EnvAdditions env;
    // Brings the program to the wait; the screen then shows `shown`.
    std::vector<std::pair<std::string, std::string>> steps;  // keys, then text to wait for
};

const WaitPlace wait_places[] = {
    {"file_list", {}, {{"C", "Press any key"}, {" ", "Enter new path"}, {"\r", "Enter file format"}, {"sine.dat\r", "Number of matching files: 1"}}},
    {"abort_question", {}, {{"C", "Press any key"}, {" ", "Enter new path"}, {"\r", "Enter file format"}, {"none\r", "Number of matching files: 0"}, {"\r", "(y/N)?"}}},
    {"save_prompt",
     {},
     {{"C", "Press any key"}, {" ", "Enter new path"}, {"\r", "Enter file format"}, {"sine.dat\r", "Number of matching files: 1"},
      {"\r", "You will use the same kind"}, {" ", "Enter new path"}, {"\r", "Enter file format"}, {"none\r", "Number of matching files: 0"},
      {"\r", "Enter the filespec for the Amplitude"}, {"half.d", "half.d"}}},
    {"chart",
     {{"KORVANE_ADAPTER", "vga"}},
     {{"J", "FFT DATA DISPLAY FUNCTIONS"}, {"E", "Enter new path"}, {"\r", "Enter file format"}, {"sine.dat\r", "Number of matching files: 1"},
      {"\r", "Press any key to exit graphics mode"}}},
};

struct SignalCase {
    const WaitPlace* place;
    int signal_number;
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.place->name << " " << c.signal_number; }

std::vector<SignalCase> signal_cases() {
    std::vector<SignalCase> cases;
    for (const WaitPlace& place : wait_places)
        for (int signal_number : {SIGHUP, SIGINT, SIGTERM}) cases.push_back({&place, signal_number});
    return cases;
}

class SignalAtAWait : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalAtAWait, EndsWithTheTerminalAsItWas) {
    const SignalCase& c = GetParam();
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    PtySession s(korvane_session(dir, c.place->env));
    ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
    for (const auto& [keys, shown] : c.place->steps) {
        press(s, keys);
        ASSERT_TRUE(wait_for_text(s, shown)) << "after " << testing::PrintToString(keys);
    }
    ASSERT_TRUE(settle(s));
    send_signal(s, c.signal_number);
    EXPECT_EQ(wait_exit(s), 128 + c.signal_number);
    EXPECT_TRUE(terminal_given_back(s));
    EXPECT_FALSE(s.alt_screen);
    EXPECT_TRUE(s.cursor_visible);
    EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"korvane.cnf", "sine.dat"}));
}

INSTANTIATE_TEST_SUITE_P(Places, SignalAtAWait, testing::ValuesIn(signal_cases()),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                             const int n = info.param.signal_number;
                             return std::string(info.param.place->name) +
                                    (n == SIGHUP ? "_sighup" : n == SIGINT ? "_sigint" : "_sigterm");
                         });

// A signal in the middle of a save (the disk hangs in a write): the old
// file stays, and no half-written temporary file is left beside it.
TEST(SignalInASave, LeavesNoTemporaryFile) {
    for (int signal_number : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal_number);
        TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
        fs::create_directory(dir.path / "full");
        write_file(dir, "full/old.dat", old_contents);
        EnvAdditions env = full_file_system(dir.path / "full", "stall", 0);
        env.emplace_back("FAIL_WRITE_STALLED", (dir.path / "stalled").string());
        PtySession s(korvane_session(dir, env));
        ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
        for (const auto& [keys, shown] : std::vector<std::pair<std::string, std::string>>{
                 {"J", "FFT DATA DISPLAY FUNCTIONS"}, {"B", "Enter new path"}, {"\r", "Enter file format"},
                 {"sine.dat\r", "Number of matching files: 1"}, {"\r", "Enter filename for HPGL file"}}) {
            press(s, keys);
            ASSERT_TRUE(wait_for_text(s, shown));
        }
        press(s, "full/old.dat\r");
        ASSERT_TRUE(wait_until(s, [&] { return fs::exists(dir.path / "stalled"); }, "a write that hangs"));
        send_signal(s, signal_number);
        EXPECT_EQ(wait_exit(s), 128 + signal_number);
        EXPECT_TRUE(terminal_given_back(s));
        EXPECT_EQ(read_file(dir.path / "full" / "old.dat"), old_contents);
        EXPECT_EQ(names_in(dir.path / "full"), std::set<std::string>{"old.dat"});
    }
}

// ---------------------------------------------------------------------------
// The input ending in the middle of every kind of prompt.

struct EndCase {
    const char* name;
    std::string keys;
    std::set<std::string> files_after;  // besides korvane.cnf, sine.dat, short100.dat and old.dat
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

const std::string forward_to_save = forward_transform_of("sine.dat");

const EndCase end_cases[] = {
    {"key_wait", "C", {}},
    {"zero_fill_notice", "C " + pick("short100.dat"), {}},
    {"file_list_menu", "C \n\n", {}},
    {"abort_question", "C " + quit_dialogue(), {}},
    {"search_path_half_typed", "C exam", {}},
    {"number_prompt_half_typed", "IB " + pick("sine.dat") + "25", {}},
    {"save_prompt", forward_to_save, {}},
    {"save_name_half_typed", forward_to_save + "half.d", {}},
    {"overwrite_question", forward_to_save + "old.dat\n", {}},
    {"second_save_after_the_first", forward_to_save + "first.dat\nsecond.d", {"first.dat"}},
    {"plot_name_half_typed", "JB" + pick("sine.dat") + "plot.hp", {}},
    {"product_name_half_typed", "E" + pick("sine.dat") + pick("sine.dat") + "prod", {}},
    {"time_or_frequency_question", "JF " + pick("sine.dat"), {}},
    {"printer_rate_half_typed", "JF " + pick("sine.dat") + "t0.", {}},
    {"chart_key_wait", "JE" + pick("sine.dat"), {}},
};

class EndOfInput : public testing::TestWithParam<EndCase> {};

// "korvane: end of input", status 1, and no file but the ones completed.
TEST_P(EndOfInput, EndsCleanlyWithNoHalfWrittenFile) {
    const EndCase& c = GetParam();
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat", "examples/short100.dat"});
    write_file(dir, "old.dat", old_contents);
    // A chart is drawn even though the output is no terminal.
    ScriptResult r = run_script(korvane_script(
        dir, c.keys, {{"KORVANE_PRINTER", (dir.path / "printer.out").string()}, {"KORVANE_ADAPTER", "vga"}}));
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1) << tail_of(r.out, 1000);
    EXPECT_EQ(r.err, "korvane: end of input\n");
    std::set<std::string> expected = {"korvane.cnf", "sine.dat", "short100.dat", "old.dat"};
    expected.insert(c.files_after.begin(), c.files_after.end());
    EXPECT_EQ(names_in(dir.path), expected);
    EXPECT_EQ(read_file(dir.path / "old.dat"), old_contents);
    if (c.files_after.count("first.dat")) {
        const std::string first = read_file(dir.path / "first.dat");
        EXPECT_TRUE(first.starts_with("256 "));
        EXPECT_EQ(count_of(first, "\n"), 257u);
    }
}

INSTANTIATE_TEST_SUITE_P(Prompts, EndOfInput, testing::ValuesIn(end_cases),
                         case_name<EndCase>);

}  // namespace
}  // namespace e2e
