// Sessions with the mouse: real SGR reports sent through a pseudo-terminal,
// in real time, to the menus, key waits and line prompts.
#include <gtest/gtest.h>

#include <csignal>

#include <ostream>
#include <string>
#include <vector>

#include "support/korvane.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace e2e {
namespace {

// The sixth value 1 asks for the mouse.
constexpr const char* mouse_cnf = "0.0 1 2 10.0 6 1\n";

// The main menu's ten items, one column from row 3, every second row.
std::vector<ScreenSpot> main_menu_spots() {
    std::vector<ScreenSpot> spots;
    for (int i = 0; i < 10; ++i) spots.push_back({3 + 2 * i, 20});
    return spots;
}

// Long enough that the program has finished letting go of the last click
// and waits for the next one, not still settling the buttons.
constexpr Millis mouse_quiet = 300ms;

void click(PtySession& s, int button) {
    ASSERT_TRUE(settle(s, mouse_quiet));
    send(s, mouse_report(button, 40, 12) + mouse_report(button, 40, 12, false));
}

void right_click(PtySession& s) { click(s, 2); }

testing::AssertionResult highlight_is(PtySession& s, int item) {
    return wait_until(
        s, [&] { return highlighted_item(s, main_menu_spots()) == item; },
        "item " + std::to_string(item) + " highlighted");
}

// Moves the pointer a row (or a column) at a time until the highlight
// leaves `from`; gives the item it went to.
int move_until_highlight_leaves(PtySession& s, int from, int d_column, int d_row) {
    int column = 40, row = 12;
    for (int step = 0; step < 100; ++step) {
        column += d_column;
        row += d_row;
        send(s, mouse_report(35, column, row));
        pump(s, 15ms);
        int now = highlighted_item(s, main_menu_spots());
        if (now != from) return now;
        if (row <= 1 || row >= 23) row = d_row > 0 ? 1 : 23;  // back round: the terminal is small
        if (column <= 1 || column >= 78) column = d_column > 0 ? 1 : 78;
    }
    return from;
}

struct WayOutCase {
    const char* name;
    bool right_click;  // on "Quit", else SIGTERM
    int status;
};
void PrintTo(const WayOutCase& c, std::ostream* os) { *os << c.name; }

class MouseWayOut : public testing::TestWithParam<WayOutCase> {};

// Reporting is on while the mouse is in use and off again however the
// program ends: a right click choosing the highlighted "Quit", or a signal.
TEST_P(MouseWayOut, SwitchesReportingOffAndGivesTheTerminalBack) {
    TempDir dir = make_work_dir(mouse_cnf);
    PtySession s(in_dir(dir));
    ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
    EXPECT_NE(s.mouse_mode, 0) << "mouse reporting is off";
    if (GetParam().right_click) {
        ASSERT_TRUE(highlight_is(s, 0));
        right_click(s);
    } else {
        send_signal(s, SIGTERM);
    }
    EXPECT_EQ(wait_exit(s), GetParam().status);
    EXPECT_EQ(s.mouse_mode, 0);
    EXPECT_TRUE(terminal_given_back(s));
}

INSTANTIATE_TEST_SUITE_P(MouseSession, MouseWayOut,
                         testing::Values(WayOutCase{"right_click_on_quit", true, 0},
                                         WayOutCase{"sigterm", false, 128 + SIGTERM}),
                         case_name<WayOutCase>);

TEST(MouseSession, ALeftOrMiddleClickDoesNothingInAMenu) {
    TempDir dir = make_work_dir(mouse_cnf);
    PtySession s(in_dir(dir));
    ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
    press(s, keys::down);
    ASSERT_TRUE(highlight_is(s, 1));
    click(s, 0);
    click(s, 1);
    ASSERT_TRUE(settle(s, mouse_quiet));
    EXPECT_TRUE(screen_contains(s, "MAIN MENU"));
    EXPECT_EQ(highlighted_item(s, main_menu_spots()), 1);
    press(s, "a");
    EXPECT_EQ(wait_exit(s), 0);
}

TEST(MouseSession, MotionMovesTheHighlightUpAndDownButNotAcross) {
    TempDir dir = make_work_dir(mouse_cnf);
    PtySession s(in_dir(dir));
    ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
    ASSERT_TRUE(settle(s, mouse_quiet));

    // One column: moving to the right has nowhere to go.
    for (int column = 10; column < 70; ++column) {
        send(s, mouse_report(35, column, 12));
        pump(s, 15ms);
    }
    ASSERT_TRUE(settle(s, mouse_quiet));
    EXPECT_EQ(highlighted_item(s, main_menu_spots()), 0);

    int down = move_until_highlight_leaves(s, 0, 0, 1);
    EXPECT_GT(down, 0) << screen_dump(s);
    ASSERT_TRUE(settle(s, mouse_quiet));
    int reached = highlighted_item(s, main_menu_spots());
    ASSERT_GT(reached, 0);
    while (reached > 0) {
        int up = move_until_highlight_leaves(s, reached, 0, -1);
        ASSERT_LT(up, reached) << screen_dump(s);
        ASSERT_TRUE(settle(s, mouse_quiet));
        reached = highlighted_item(s, main_menu_spots());
    }

    // Back on "Quit", which the right button chooses.
    right_click(s);
    EXPECT_EQ(wait_exit(s), 0);
}

TEST(MouseSession, RightClicksAtLinePromptsKeepTheSettings) {
    TempDir dir = make_work_dir(mouse_cnf);
    PtySession s(in_dir(dir));
    ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
    press(s, keys::down);
    ASSERT_TRUE(highlight_is(s, 1));
    right_click(s);  // "Reset options"
    ASSERT_TRUE(wait_for_text(s, "The FT coordinate system in use is: Amplitude/phase"));
    right_click(s);
    ASSERT_TRUE(wait_for_text(s, "The minimum amplitude for phase to be defined is 0.000000"));
    right_click(s);
    ASSERT_TRUE(wait_for_text(s, "The frequency spectrum is set to display positive and negative"));
    right_click(s);
    ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
    ASSERT_TRUE(highlight_is(s, 1));

    // The dialogue again shows the same settings; typed answers still work.
    right_click(s);
    ASSERT_TRUE(wait_for_text(s, "The FT coordinate system in use is: Amplitude/phase"));
    ASSERT_TRUE(settle(s, mouse_quiet));
    send(s, "x");
    ASSERT_TRUE(wait_for_text_at(s, 2, 0, "x "));  // echoed under the prompt
    right_click(s);  // ends the typed line "x"
    ASSERT_TRUE(wait_for_text(s, "The frequency spectrum is set to display positive and negative"));
    right_click(s);
    ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
    press(s, "b");
    ASSERT_TRUE(wait_for_text(s, "The FT coordinate system in use is: real/imaginary"));
}

TEST(MouseSession, AtAYesNoQuestionRightIsTheDefaultAndLeftIsNotAValidEntry) {
    TempDir dir = make_work_dir(mouse_cnf);
    PtySession s(in_dir(dir));
    ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
    press(s, "c");  // Forward transform
    ASSERT_TRUE(wait_for_text(s, "Press any key to continue."));
    right_click(s);
    ASSERT_TRUE(wait_for_text(s, "Enter new path, or <CR> to keep current path"));
    right_click(s);
    ASSERT_TRUE(wait_for_text(s, "Enter file format for search"));
    press(s, "*.none\r");
    ASSERT_TRUE(wait_for_text(s, "Number of matching files: 0"));
    right_click(s);  // "Quit", the only item
    ASSERT_TRUE(wait_for_text(s, "return to the main menu (y/N)?"));

    const int bells = s.bells;
    click(s, 0);
    ASSERT_TRUE(wait_for_text(s, "Not a valid entry"));
    EXPECT_GT(s.bells, bells);  // the error tone
    right_click(s);             // 'N': the file selection starts again
    ASSERT_TRUE(wait_for_text(s, "Enter new path, or <CR> to keep current path"));
    EXPECT_FALSE(screen_contains(s, "(y/N)?"));

    right_click(s);
    ASSERT_TRUE(wait_for_text(s, "Enter file format for search"));
    right_click(s);  // keeps "*.none"
    ASSERT_TRUE(wait_for_text(s, "Number of matching files: 0"));
    right_click(s);
    ASSERT_TRUE(wait_for_text(s, "(y/N)?"));
    press(s, "y");
    ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
    press(s, "a");
    EXPECT_EQ(wait_exit(s), 0);
}

struct NoMouseCase {
    const char* name;
    EnvAdditions env;
};

class MouseSessionWithoutAMouse : public testing::TestWithParam<NoMouseCase> {};

TEST_P(MouseSessionWithoutAMouse, SaysSoAndCarriesOnWithTheKeyboard) {
    TempDir dir = make_work_dir(mouse_cnf);
    PtySession s(in_dir(dir, GetParam().env));
    ASSERT_TRUE(wait_for_text(s, "Mouse not found.  Disabling mouse option."));
    EXPECT_TRUE(screen_contains(s, "no mouse found"));
    EXPECT_TRUE(screen_contains(s, "Press any key to continue..."));
    EXPECT_EQ(s.mouse_mode, 0);
    press(s, " ");
    ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
    EXPECT_EQ(s.mouse_mode, 0);
    press(s, keys::down);
    ASSERT_TRUE(highlight_is(s, 1));
    press(s, keys::up);
    ASSERT_TRUE(highlight_is(s, 0));
    press(s, keys::enter);
    EXPECT_EQ(wait_exit(s), 0);
    EXPECT_TRUE(terminal_given_back(s));
}

INSTANTIATE_TEST_SUITE_P(
    Mouse, MouseSessionWithoutAMouse,
    testing::Values(NoMouseCase{"dumb_terminal", {{"TERM", "dumb"}}},
                    NoMouseCase{"linux_console", {{"TERM", "linux"}}},
                    NoMouseCase{"switched_off", {{"TERM", "xterm-256color"}, {"KORVANE_MOUSE", "off"}}}),
    case_name<NoMouseCase>);

}  // namespace
}  // namespace e2e
