/*
 * Checks the dialogue that asks for a directory and a pattern, lists the matching files in a grid
 * on the text screen and returns the choice. The fixture drives it in two ways: run() lets
 * select_file() finish, while show() lets the keys run out at the menu so that the grid can be
 * read cell by cell. Path, pattern and menu position live in commands::file_dialog and carry over
 * from one call to the next; several tests rely on that, others assign {} to start afresh. Two
 * more tests call grid_name() and scan_directory() directly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "console/input.h"
#include "console/menu.h"
#include "commands/file_dialog.h"
#include "platform/utf8.h"
#include "platform/video.h"
#include "support/console_script.h"
#include "support/scoped_env.h"
#include "support/temp_directory.h"
#include "support/text_count.h"

namespace {

namespace fs = std::filesystem;

// ANSI escape sequences that terminals send for the arrow keys.
const std::string down = "\x1b[B", right = "\x1b[C";

// The entry text in a grid place: the cells up to its end mark.
std::string entry_at(int row, int column) {
    // A place is 16 cells wide. Reading stops early at a cell holding 0 or at the screen edge, and
    // trailing blanks are dropped, so an unused place gives an empty string.
    std::string text;
    for (int c = column; c < column + 16 && c < platform::video_columns; ++c) {
        char32_t ch = platform::video_read_cell(row, c).character;
        if (ch == 0) break;
        text += platform::utf8_encode(ch);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The grid starts at row 2 and has five places to a row: index 7 is row 3, column 32, and index
// 100 is row 22, column 0.
std::string grid_entry(int index) { return entry_at(2 + index / 5, 16 * (index % 5)); }

// Looks at the first cell of the place only; the attribute there stands for the whole entry.
bool highlighted(int index) {
    return platform::video_read_cell(2 + index / 5, 16 * (index % 5)).attribute ==
           console::highlight_attr;
}

using testsupport::contains;

// Gives each test its own temporary directory and puts the working directory back afterwards.
class FileDialog : public ::testing::Test {
protected:
    void SetUp() override { old_cwd = fs::current_path(); }
    void TearDown() override {
        // The held script is closed first, then the old working directory is restored, before the
        // temp member is destroyed.
        shown.reset();
        fs::current_path(old_cwd);
    }
    // Writes a one-value data file; the tests here use only its name.
    void touch(const std::string& path) { std::ofstream(path) << "1 0 0\n0\n"; }
    // Names run f000.dat, f001.dat and so on, eight characters each, which the grid shows uncut.
    // The directory is created when it is missing.
    void make_files(const std::string& where, int count) {
        fs::create_directories(where);
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "f%03d.dat", i);
            touch(where + "/" + name);
        }
    }
    // Plays the keys through one complete dialogue. The output has to be fetched while the script
    // is alive, so it goes out through the pointer before the return.
    commands::FileChoice run(const std::string& keys, std::string* output = nullptr) {
        // A script left open by show() is closed before the next one is opened.
        shown.reset();
        testsupport::ConsoleScript script(keys);
        commands::FileChoice choice = commands::select_file();
        if (output != nullptr) *output = script.output();
        return choice;
    }
    // Runs the dialogue up to its listing and lets the script end there, so
    // the grid stays as drawn (the dialogue clears it when it returns).
    // The script stays open until the next run, as closing it blanks the grid.
    std::string show(const std::string& keys) {
        shown.reset();
        shown = std::make_unique<testsupport::ConsoleScript>(keys);
        // The last key has been used when the menu asks for one, so the script throws ProgramExit.
        // A dialogue that returned normally would fail this check.
        EXPECT_THROW(commands::select_file(), testsupport::ProgramExit);
        return shown->output();
    }
    // Holds the script of the latest show(), and with it the drawn grid; empty after run().
    std::unique_ptr<testsupport::ConsoleScript> shown;
    testsupport::TempDir temp{"korvane-dialog"};
    // Initialised from temp, so it must stay declared after it.
    const std::string dir = temp.path.string();
    fs::path old_cwd;
};

TEST_F(FileDialog, FirstCallSearchesTheCurrentDirectory) {
    touch(dir + "/A.DAT");
    fs::current_path(dir);
    std::string output;
    // The first Enter keeps the path, the second keeps the pattern, and the third takes the
    // highlighted entry.
    commands::FileChoice choice = run("\n\n\r", &output);
    EXPECT_EQ(choice.outcome, commands::ChoiceOutcome::chosen);
    EXPECT_EQ(choice.path, "A.DAT");
    // rfind with position 0 can match only at the start, so a result of 0 means that the output
    // begins with exactly this text.
    EXPECT_EQ(output.rfind("\x1b[2J\x1b[H"
                           "Current search path is Default directory\n"
                           "Enter new path, or <CR> to keep current path\n"
                           "Enter file format for search, or <CR> to keep default *.*\n"
                           "\x1b[2J\x1b[H"
                           "Number of matching files: 1\n",
                           0),
              0u);
    // The stored path stays empty; "Default directory" is only the wording on the screen. The
    // returned path accordingly has no directory in front.
    EXPECT_EQ(commands::file_dialog.search_path, "");
    EXPECT_EQ(commands::file_dialog.search_pattern, "*.*");
}

TEST_F(FileDialog, TypedDirectoryIsRememberedAndJoinedWithOneSlash) {
    fs::create_directory(dir + "/data");
    touch(dir + "/data/A.DAT");
    for (const std::string& typed : {dir + "/data", dir + "/data/"}) {
        SCOPED_TRACE(typed);
        // Without the reset the second spelling would start from the path remembered for the
        // first.
        commands::file_dialog = {};
        commands::FileChoice choice = run(typed + "\n\n\r");
        EXPECT_EQ(choice.outcome, commands::ChoiceOutcome::chosen);
        EXPECT_EQ(choice.path, dir + "/data/A.DAT");
        std::string output;
        choice = run("\n\n\r", &output);
        // The path is remembered as typed, with or without its final slash; the slash between
        // directory and file name is settled when the two are joined.
        EXPECT_TRUE(contains(output, "Current search path is " + typed + "\n"));
        EXPECT_EQ(choice.path, dir + "/data/A.DAT");
    }
}

TEST_F(FileDialog, TildeMeansHome) {
    touch(dir + "/A.DAT");
    // HOME points to the test directory for the length of this test only.
    const testsupport::ScopedEnv home("HOME", dir.c_str());
    std::string output;
    commands::FileChoice choice = run("~/\n\n\r", &output);
    EXPECT_EQ(choice.path, dir + "/A.DAT");
    // The tilde is expanded for the search, while the remembered path keeps what was typed.
    EXPECT_EQ(commands::file_dialog.search_path, "~/");
}

// The typed path and pattern are shown back without their stray bytes; the
// path searched keeps them.
TEST_F(FileDialog, TypedPathAndPatternAreShownSafely) {
    // The byte 0xff never occurs in valid UTF-8, yet it is allowed in a POSIX file name.
    const std::string odd = dir + "/odd\xff";
    fs::create_directory(odd);
    touch(odd + "/A.DAT");
    // This run is here to store the odd path and pattern; its choice is not looked at. The next
    // run shows both as defaults, with a question mark for each bad byte.
    run(odd + "\n*\xfe\n\r");
    std::string output;
    commands::FileChoice choice = run("\n*\n\r", &output);
    EXPECT_TRUE(contains(output, "Current search path is " + dir + "/odd?\n")) << output;
    EXPECT_TRUE(contains(output, "or <CR> to keep default *?\n"));
    EXPECT_EQ(output.find('\xff'), std::string::npos);
    EXPECT_EQ(choice.path, odd + "/A.DAT");
}

TEST_F(FileDialog, PatternIsRemembered) {
    touch(dir + "/one.dat");
    touch(dir + "/two.txt");
    std::string output;
    // The pattern is in capitals and the file name is not, so the match must ignore case.
    commands::FileChoice choice = run(dir + "\n*.DAT\n\r", &output);
    EXPECT_TRUE(contains(output, "Number of matching files: 1\n"));
    EXPECT_EQ(choice.path, dir + "/one.dat");
    run("\n\n\r", &output);
    EXPECT_TRUE(contains(output, "Enter file format for search, or <CR> to keep default *.DAT\n"));
    EXPECT_TRUE(contains(output, "Number of matching files: 1\n"));
}

// A hundred files fill 20 rows of five, and "Quit" follows as entry 100 alone in the 21st row,
// screen row 22.
TEST_F(FileDialog, HundredFilesFillTwentyOneRows) {
    make_files(dir, 100);
    std::string output = show(dir + "\n\n");
    EXPECT_TRUE(contains(output, "Number of matching files: 100\n"));
    for (int index = 0; index < 100; ++index) {
        // Only the length is checked, as the test does not count on any order of the names.
        EXPECT_EQ(grid_entry(index).size(), 8u) << index;
    }
    EXPECT_EQ(entry_at(22, 0), "Quit");
    EXPECT_EQ(entry_at(22, 16), "");
    EXPECT_EQ(entry_at(23, 0), "");

    std::string keys = dir + "\n\n";
    for (int i = 0; i < 20; ++i) keys += down;  // down from the first entry reaches "Quit"
    commands::FileChoice choice = run(keys + "\r");
    EXPECT_EQ(choice.outcome, commands::ChoiceOutcome::quit);
    // Choosing "Quit" is remembered like a file: its position is the number of files listed.
    EXPECT_EQ(commands::file_dialog.file_menu_position, 100);
}

TEST_F(FileDialog, MoreThanHundredFilesAreRefused) {
    make_files(dir, 101);
    // An arbitrary position that must survive, because a refused listing never reaches the menu.
    commands::file_dialog.file_menu_position = 7;
    std::string output;
    // The x answers the "Press any key" notice.
    commands::FileChoice choice = run(dir + "\n\nx", &output);
    EXPECT_EQ(choice.outcome, commands::ChoiceOutcome::too_many);
    EXPECT_TRUE(contains(output, "Enter file format for search, or <CR> to keep default *.*\n"
                                 "Too many files for array size\n"
                                 "Maximum number of file entries supported=100\n"
                                 "Try using a more restrictive file format for the search\n"
                                 "Press any key to return to menu\n"));
    EXPECT_FALSE(contains(output, "Number of matching files"));
    EXPECT_EQ(commands::file_dialog.file_menu_position, 7);
    EXPECT_EQ(commands::file_dialog.search_path, dir);  // the new path stays
}

// Selects by number which allocation fails, and expects the matching message, exit status 255 and
// no listing.
TEST_F(FileDialog, FailedAllocationsEndTheProgramWithTheirMessages) {
    make_files(dir, 3);
    struct Case {
        int which;
        const char* message;
    };
    const Case cases[] = {
        {1, "Error allocating file names buffer space.  Program aborting.\n"},
        {2, "Error allocating menu buffer memory.  Program aborting.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        commands::file_dialog_fail_allocation(c.which);
        testsupport::ConsoleScript script(dir + "\n\n\r");
        const std::optional<int> status = testsupport::exit_status_of(commands::select_file);
        // Switched off right after the call, so that the forced failure does not reach later
        // dialogues.
        commands::file_dialog_fail_allocation(0);
        EXPECT_EQ(status, 255);
        EXPECT_TRUE(contains(script.output(), c.message));
        EXPECT_FALSE(contains(script.output(), "Number of matching files"));
    }
}

TEST_F(FileDialog, EmptyOrMissingDirectoryListsOnlyQuit) {
    fs::create_directory(dir + "/empty");
    // A directory that does not exist behaves like an empty one: no files, and no separate error.
    for (const std::string& typed : {dir + "/empty", dir + "/missing"}) {
        SCOPED_TRACE(typed);
        commands::file_dialog = {};
        std::string output = show(typed + "\n\n");
        EXPECT_TRUE(contains(output, "Number of matching files: 0\n"));
        EXPECT_EQ(grid_entry(0), "Quit");
        EXPECT_EQ(grid_entry(1), "");
        // show() has already stored the path, so two Enters repeat the search. "Quit" is then the
        // only entry and the third Enter takes it.
        EXPECT_EQ(run("\n\n\r").outcome, commands::ChoiceOutcome::quit);
    }
}

// The pattern *.* would fit sub.dat and .hidden.dat by name alone, so these entries must be left
// out for being a directory and a dot file.
TEST_F(FileDialog, HiddenFilesAndDirectoriesAreNeverListed) {
    touch(dir + "/.hidden");
    touch(dir + "/.hidden.dat");
    fs::create_directory(dir + "/sub");
    fs::create_directory(dir + "/sub.dat");
    touch(dir + "/visible.dat");
    std::string output = show(dir + "\n*.*\n");
    EXPECT_TRUE(contains(output, "Number of matching files: 1\n"));
    EXPECT_EQ(grid_entry(0), "visible.dat");
    EXPECT_EQ(grid_entry(1), "Quit");
    EXPECT_EQ(run("\n\n\r").path, dir + "/visible.dat");
}

TEST_F(FileDialog, RemembersTheEntryChosenLast) {
    make_files(dir + "/ten", 10);
    make_files(dir + "/twenty", 20);
    make_files(dir + "/five", 5);
    // "Quit" of the 10-file listing is entry 10: two rows down.
    commands::FileChoice choice = run(dir + "/ten\n\n" + down + down + "\r");
    EXPECT_EQ(choice.outcome, commands::ChoiceOutcome::quit);
    EXPECT_EQ(commands::file_dialog.file_menu_position, 10);

    // Position 10 was "Quit" in the shorter listing; among twenty files it is the eleventh file.
    // The position is kept by number, not by name.
    show(dir + "/twenty\n\n");
    EXPECT_TRUE(highlighted(10));
    EXPECT_FALSE(highlighted(0));
    // The name is read off the screen because the order is not assumed, and before run(), which
    // closes the script and blanks the grid.
    std::string eleventh = grid_entry(10);
    choice = run("\n\n\r");
    EXPECT_EQ(choice.outcome, commands::ChoiceOutcome::chosen);
    EXPECT_EQ(choice.path, dir + "/twenty/" + eleventh);
    EXPECT_EQ(commands::file_dialog.file_menu_position, 10);

    // Five files and "Quit" make entries 0 to 5. The remembered 10 lies outside them, so the
    // highlight falls back to entry 0, and that is what gets stored next.
    show(dir + "/five\n\n");
    EXPECT_TRUE(highlighted(0));
    std::string first = grid_entry(0);
    choice = run("\n\n\r");
    EXPECT_EQ(choice.path, dir + "/five/" + first);
    EXPECT_EQ(commands::file_dialog.file_menu_position, 0);
}

TEST_F(FileDialog, LongNamesAreCutInTheGridButReturnedWhole) {
    const std::string long_name = "a_rather_long_name.dat";  // 22 characters
    touch(dir + "/" + long_name);
    show(dir + "\n\n");
    // The first 14 characters and '~' fill 15 of the 16 cells; the returned path is built from the
    // full name.
    EXPECT_EQ(grid_entry(0), "a_rather_long_~");
    EXPECT_EQ(run("\n\n\r").path, dir + "/" + long_name);
}

// Measured in terminal cells: a wide character takes two, a combining mark
// none; a name wider than 15 cells shows as 14 cells and '~'.
TEST(GridName, CellsNotBytes) {
    const std::string ce = "\xE6\xB8\xAC";     // a CJK ideograph, 2 cells
    const std::string grin = "\xF0\x9F\x98\x80";  // an emoji, 2 cells
    const std::string acute = "\xCC\x81";      // a combining mark, 0 cells
    // Repeats a text, to build names of a known width.
    auto times = [](const std::string& text, int count) {
        std::string out;
        for (int i = 0; i < count; ++i) out += text;
        return out;
    };
    struct Case {
        std::string name;
        std::string shown;
    };
    // In "a" and eight ideographs, 17 cells, six of them reach cell 13; the seventh would cover
    // cells 14 and 15, so a blank fills cell 14 before '~'. Bad or cut-off UTF-8, control
    // characters and a combining mark with nothing before it become '?'. The literal "\xC2\x9B"
    // "csi" is split because a hex escape would otherwise take in the c as another digit.
    const Case cases[] = {
        {"short.dat", "short.dat"},
        {"exactly15chars_", "exactly15chars_"},
        {"sixteen_chars_16", "sixteen_chars_~"},
        {"\xC3\xA9t\xC3\xA9_mesures_2024.dat", "\xC3\xA9t\xC3\xA9_mesures_20~"},
        {"\xE6\xB8\xAC\xE5\xAE\x9A.dat", "\xE6\xB8\xAC\xE5\xAE\x9A.dat"},
        {"x" + times(ce, 7), "x" + times(ce, 7)},          // 15 cells fit
        {times(ce, 8), times(ce, 7) + "~"},                // 16 cells: 14 and '~'
        {"a" + times(ce, 8), "a" + times(ce, 6) + " ~"},   // the straddling one goes
        {times(grin, 8) + ".dat", times(grin, 7) + "~"},
        {"ab" + grin + "cdefghijklmnop", "ab" + grin + "cdefghijkl~"},
        {"cafe" + acute + "_measurements", "cafe" + acute + "_measureme~"},
        {"abcdefghijklmno" + acute, "abcdefghijklmno" + acute},  // 15 cells
        {"abcdefghijklmn" + acute + "op", "abcdefghijklmn" + acute + "~"},
        {acute + "lead", "?lead"},
        {"bad\xFF.dat", "bad?.dat"},
        {"cut\xC3", "cut?"},
        {"tab\there", "tab?here"},
        {"esc\x1b[31m", "esc?[31m"},
        {"\xC2\x9B" "csi", "?csi"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // PrintToString escapes the raw bytes, so a failure message stays readable.
        EXPECT_EQ(commands::grid_name(c.name), c.shown) << testing::PrintToString(c.name);
    }
}

TEST(ScanDirectory, CountsOneMoreThanTheLimitWhenThereAreMore) {
    const testsupport::TempDir temp("korvane-scan");
    const std::string dir = temp.path.string();
    for (int i = 0; i < 6; ++i) std::ofstream(dir + "/f" + std::to_string(i) + ".dat") << "1\n";
    std::vector<std::string> names;
    EXPECT_EQ(commands::scan_directory(dir + "/*.dat", names, 6), 6);
    EXPECT_EQ(names.size(), 6u);
    // With six files and a limit of 5 the result is 6, meaning "too many", while only five names
    // are stored. A result equal to the limit means that all of them fitted.
    EXPECT_EQ(commands::scan_directory(dir + "/*.dat", names, 5), 6);
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(commands::scan_directory(dir + "/f1.*", names, 5), 1);
    // The vector still held five names from the call before, so this also shows that a scan
    // replaces the old contents.
    EXPECT_EQ(names, std::vector<std::string>{"f1.dat"});
}

}  // namespace
