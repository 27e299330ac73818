// After a command that wrote files, the next menu says where they went, on
// its last free row, until the next key; a keystroke script never sees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/korvane.h"

namespace e2e {
namespace {

// Counted from 0, so this is the 24th line of the screen.
constexpr int note_row = 23;

// canonical() resolves symbolic links and needs an existing path, so only the directory goes
// through it; the named file need not exist yet.
std::string full(const TempDir& dir, const std::string& name) {
    return std::filesystem::canonical(dir.path).string() + "/" + name;
}

// The note as the row shows it: cut to 79 characters and '~' when longer.
std::string as_shown(const std::string& note) {
    // Exactly 80 characters still fit uncut; 81 become 79 and the '~'.
    const std::string row = note.size() > 80 ? note.substr(0, 79) + "~" : note;
    // The row is at most 80 long here, so the subtraction cannot wrap. The blanks make the
    // comparison cover the full width: a 30-character note must be followed by 50 of them.
    return row + std::string(80 - row.size(), ' ');
}

// The forward transform of sine.dat alone, its two components saved.
testing::AssertionResult forward_transform_saved(PtySession& s) {
    if (auto shown = open_forward_path_prompt(s); !shown) return shown;
    if (auto listed = list_files(s, "sine.dat", 1); !listed) return listed;
    // The arrow moves to the one matching file before Enter; in the empty list further down, Enter
    // alone takes Quit.
    press(s, keys::left);
    press(s, "\r");
    if (auto shown = wait_for_text(s, "Imaginary component"); !shown) return shown;
    press(s, " ");
    // A pattern that matches nothing leaves only Quit to choose, so the transform runs without an
    // imaginary file.
    if (auto listed = list_files(s, "no-such-file", 0); !listed) return listed;
    press(s, "\r");
    if (auto shown = wait_for_text(s, "Enter the filespec for the Amplitude data file"); !shown) return shown;
    press(s, "amp.dat\r");
    if (auto shown = wait_for_text(s, "Enter the filespec for the Phase data file"); !shown) return shown;
    press(s, "phase.dat\r");
    return wait_for_title(s, "MAIN MENU");
}

TEST(WrittenNote, TheMenuNamesBothSavedFilesUntilTheNextKey) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    PtySession s(korvane_session(dir));
    ASSERT_TRUE(forward_transform_saved(s));
    const std::string note = "Saved " + full(dir, "amp.dat") + " and " + full(dir, "phase.dat");
    ASSERT_TRUE(wait_for_text_at(s, note_row, 0, as_shown(note)));
    EXPECT_TRUE(no_reverse_video(s, note_row, note_row));
    // The menu stands where it always does, its item highlighted.
    EXPECT_TRUE(wait_for_highlight(s, main_menu_layout, 2));
    // These 21 characters from column 20 belong to a menu item two rows above the note, which must
    // not have pushed it away.
    EXPECT_EQ(row_text(s, 21).substr(20, 21), "J Display data file (");
    press(s, keys::down);
    // Waiting for the moved highlight shows that the key was handled, since the next check reads
    // the row once without waiting.
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 3));
    EXPECT_EQ(row_text(s, note_row), std::string(80, ' '));
}

TEST(WrittenNote, AListingNamesThePrinterFile) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    PtySession s(korvane_session(dir));
    ASSERT_TRUE(print_sine_listing(s));
    press(s, "1\r");
    ASSERT_TRUE(wait_for_title(s, "FFT DATA DISPLAY FUNCTIONS"));
    EXPECT_TRUE(wait_for_text_at(s, note_row, 0, as_shown("Listing added to " + full(dir, "korvane.prn"))));
}

TEST(WrittenNote, ASnapshotIsNamed) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    // The snapshot directory is given as the relative "shots", yet the note is expected to show
    // the full path.
    std::filesystem::create_directory(dir.path / "shots");
    PtySession s(korvane_session(dir, {{"KORVANE_GRAPHICS", "braille"}, {"KORVANE_SNAPSHOT", "shots"}}));
    ASSERT_TRUE(open_display_item_from_main_menu(s, "e"));
    ASSERT_TRUE(wait_for_text_at(s, 0, 0, "Press any key to exit graphics mode"));
    // This key leaves the chart and must not also clear the note, which is checked after the menu
    // returns.
    press(s, "x");
    ASSERT_TRUE(wait_for_title(s, "FFT DATA DISPLAY FUNCTIONS"));
    EXPECT_TRUE(wait_for_text_at(s, note_row, 0, as_shown("Saved " + full(dir, "shots/chart-0001.png"))));
}

TEST(WrittenNote, AnHpglPlotIsNamed) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    PtySession s(korvane_session(dir));
    ASSERT_TRUE(open_display_item_from_main_menu(s, "b"));
    ASSERT_TRUE(wait_for_text(s, "Enter filename for HPGL file"));
    press(s, "bars.plt\r");
    ASSERT_TRUE(wait_for_title(s, "FFT DATA DISPLAY FUNCTIONS"));
    EXPECT_TRUE(wait_for_text_at(s, note_row, 0, as_shown("Saved " + full(dir, "bars.plt"))));
}

// The same session from a script: its output has no note.
TEST(WrittenNote, AScriptSessionHasNone) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    ScriptResult r = run_script(korvane_script(dir, forward_transform_of("sine.dat") + "amp.dat\nphase.dat\nA"));
    ASSERT_EQ(r.status, 0) << tail_of(r.out, 400);
    // The saved file proves there was something to report, so the missing "Saved " below is not
    // just the result of a failed save.
    EXPECT_TRUE(std::filesystem::exists(dir.path / "phase.dat"));
    EXPECT_EQ(r.out.find("Saved "), std::string::npos);
}

}  // namespace
}  // namespace e2e
