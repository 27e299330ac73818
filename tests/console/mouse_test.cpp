/*
 * Runs the console's mouse input against FakeMouse, which hands out scripted button states and
 * motions and logs the driver calls in order. A Status may also carry keys, typed at the moment
 * that state is read, so clicks and keys can be interleaved exactly. Most of the tests are tables:
 * they check the result together with the log, where s is a status read, w a wait in clock ticks,
 * m a motion read and b a beep. The order and number of scripted states therefore matter as much
 * as their values.
 */
#include "console/mouse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/keyboard.h"
#include "console/menu.h"
#include "console/prompts.h"
#include "support/emulated_screen.h"
#include "support/console_script.h"
#include "support/fake_mouse.h"
#include "support/scoped_env.h"

namespace {

using testsupport::FakeMouse;
using testsupport::MouseConsole;
using Status = FakeMouse::Status;

std::string repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// A button kept down for that many status reads, the right one unless told otherwise, with no key
// typed meanwhile.
std::vector<Status> held(int reads, std::int16_t buttons = 2) {
    return std::vector<Status>(static_cast<std::size_t>(reads), Status{buttons, ""});
}

// Lets a table write a held button followed by the read that finds it released.
std::vector<Status> operator+(std::vector<Status> first, const std::vector<Status>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The mouse is in use for the test's length, as after start-up with it.
class MouseInput : public ::testing::Test {
protected:
    // Mode 1 makes the general prompts, such as ask_choice, take clicks as well as keys.
    void SetUp() override { console::set_input_mode(1); }
    MouseConsole console_;
    // Refers into console_, so it has to be declared after it.
    FakeMouse& mouse_ = console_.mouse;
};

// A delay of 0.1 s is two clock ticks, 0.15 s three and 0.05 s one.
struct MenuCase {
    const char* name;
    // Button states are bits: 1 left, 2 right, 4 middle, so 3 is left and right together.
    std::vector<Status> status;
    std::vector<std::pair<std::int16_t, std::int16_t>> motion;  // discarded, then measured
    // The same codes as the menu's control keys: 1 up, 2 left, 4 right, 5 down, 13 Enter; -1 when
    // nothing happened.
    std::int16_t code;
    std::string log;
};

// The status read, a pause of three ticks, a motion read that throws away what had gathered, one
// tick of measuring, and the read that counts.
const std::string measured = "s w3 m w1 m";

// The results fit a division of both distances by 3 with the remainder dropped, the larger
// quotient deciding and a tie going sideways. So (2, -2) becomes (0, 0) and moves nothing, (3, 5)
// becomes (1, 1) and goes right, and (-7, 8) becomes (-2, 2) and goes left. A right click alone is
// decided by the status read, without any pause or motion read.
const std::vector<MenuCase> menu_cases = {
    {"right button chooses", {{2}}, {}, 13, "s"},
    {"left button does nothing", {{1}}, {{0, 0}, {0, 0}}, -1, measured},
    {"middle button does nothing", {{4}}, {{0, 0}, {0, 0}}, -1, measured},
    {"right with left is no choice", {{3}}, {{0, 0}, {0, 0}}, -1, measured},
    {"right", {{0}}, {{0, 0}, {9, 0}}, 4, measured},
    {"left", {{0}}, {{0, 0}, {-9, 2}}, 2, measured},
    {"up", {{0}}, {{0, 0}, {4, -16}}, 1, measured},
    {"down", {{0}}, {{0, 0}, {-1, 16}}, 5, measured},
    {"diagonal tie goes right", {{0}}, {{0, 0}, {6, -6}}, 4, measured},
    {"diagonal tie goes left", {{0}}, {{0, 0}, {-7, 8}}, 2, measured},
    {"two mickeys move nothing", {{0}}, {{0, 0}, {2, -2}}, -1, measured},
    {"three mickeys move", {{0}}, {{0, 0}, {-3, 0}}, 2, measured},
    {"ties are counted after dividing", {{0}}, {{0, 0}, {3, 5}}, 4, measured},
    {"motion before the pause does not count", {{0}}, {{120, -80}, {0, 0}}, -1, measured},
};

class MenuKeyFromMouse : public MouseInput, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuKeyFromMouse, CodeAndDriverCalls) {
    const MenuCase& c = GetParam();
    mouse_.status = c.status;
    mouse_.motion = c.motion;
    EXPECT_EQ(console::menu_key_from_mouse(), c.code);
    EXPECT_EQ(mouse_.log, c.log);
}

// Test names may not hold blanks or punctuation, so these become '_'. Two cases of one table must
// still differ after that, as the names have to be unique. The cast keeps isalnum defined for
// negative characters.
std::string case_name(const char* text) {
    std::string name;
    for (char ch : std::string(text)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Mouse, MenuKeyFromMouse, ::testing::ValuesIn(menu_cases),
                         [](const auto& info) { return case_name(info.param.name); });

struct SettleCase {
    const char* name;
    // Either settling function, so that one test body serves both.
    std::function<void()> run;
    std::vector<Status> status;
    std::string log;
};

// The input version reads once, then polls up to twenty times at two ticks each. After the
// twentieth poll it reads again whatever that poll found, which is the extra s when the button is
// let go just then, and beeps before each further read while it is held. The line version waits
// before its first read, polls up to ten times and goes by the last poll: a release on the tenth
// adds no read. It always ends with p1 p2.
const std::vector<SettleCase> settle_cases = {
    {"input: no button", console::settle_input_mouse, {{0}}, "s"},
    {"input: let go at once", console::settle_input_mouse, {{2}, {0}}, "s w2 s"},
    {"input: let go after two polls", console::settle_input_mouse, {{1}, {4}, {0}}, "s w2 s w2 s"},
    {"input: let go on the nineteenth poll", console::settle_input_mouse, held(19) + std::vector<Status>{{0}},
     "s" + repeat(" w2 s", 19)},
    {"input: let go on the twentieth poll", console::settle_input_mouse, held(20) + std::vector<Status>{{0}},
     "s" + repeat(" w2 s", 20) + " s"},
    {"input: held on, then beeps", console::settle_input_mouse, held(23) + std::vector<Status>{{0}},
     "s" + repeat(" w2 s", 20) + " s b s b s"},
    {"line: no button still waits once", console::settle_mouse, {{0}}, "m w2 s p1 p2"},
    {"line: let go after one poll", console::settle_mouse, {{2}, {0}}, "m w2 s w2 s p1 p2"},
    {"line: let go on the tenth poll", console::settle_mouse, held(9) + std::vector<Status>{{0}},
     "m" + repeat(" w2 s", 10) + " p1 p2"},
    {"line: held on, then beeps", console::settle_mouse, held(12) + std::vector<Status>{{0}},
     "m" + repeat(" w2 s", 10) + " b s b s b s p1 p2"},
};

class SettleMouse : public MouseInput, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(SettleMouse, PollsAndBeeps) {
    const SettleCase& c = GetParam();
    mouse_.status = c.status;
    c.run();
    EXPECT_EQ(mouse_.log, c.log);
    // The release was reached: settling did not give up while the button was still held.
    EXPECT_EQ(mouse_.status_used, c.status.size());
}

INSTANTIATE_TEST_SUITE_P(Mouse, SettleMouse, ::testing::ValuesIn(settle_cases),
                         [](const auto& info) { return case_name(info.param.name); });

struct WaitKeyCase {
    const char* name;
    std::vector<Status> status;  // the first read is settle_input's
    // 13 for the right button alone, 127 for other clicks, else the character typed.
    std::int16_t code;
    std::string log;
};

// A key already waiting is taken before the mouse is polled, so "y" typed during settling leaves
// only one s in the log. States scripted after the deciding one stay unread.
const std::vector<WaitKeyCase> wait_key_cases = {
    {"right button is enter", {{0}, {0}, {0}, {2}}, 13, "s s s s"},
    {"left button is any key", {{0}, {1}}, 127, "s s"},
    {"middle button is any key", {{0}, {4}}, 127, "s s"},
    {"right with left is any key", {{0}, {3}}, 127, "s s"},
    {"a key", {{0}, {0, "x"}, {2}}, 'x', "s s"},
    {"a key waiting at once", {{0, "y"}, {2}}, 'y', "s"},
    {"a held button is let go first", {{2}, {0}, {0}, {2}}, 13, "s w2 s s s"},
};

class WaitKeyMouse : public MouseInput, public ::testing::WithParamInterface<WaitKeyCase> {};

TEST_P(WaitKeyMouse, CodeAndPolls) {
    const WaitKeyCase& c = GetParam();
    mouse_.status = c.status;
    EXPECT_EQ(console::wait_key_mouse(), c.code);
    EXPECT_EQ(mouse_.log, c.log);
}

INSTANTIATE_TEST_SUITE_P(Mouse, WaitKeyMouse, ::testing::ValuesIn(wait_key_cases),
                         [](const auto& info) { return case_name(info.param.name); });

TEST_F(MouseInput, WaitKeyEndsTheProgramAtTheEndOfInput) {
    // With the input closed and no click to come, the wait has to end the program with status 1,
    // not poll for ever.
    console_.close_input();
    EXPECT_EQ(testsupport::exit_status_of(console::wait_key_mouse), 1);
}

struct LineCase {
    const char* name;
    std::vector<Status> status;  // the first read is settle_mouse's
    // The text returned, without the Enter or the click that ended it.
    std::string line;
    std::string shown;  // the screen's first row at the end
};

// Longer than the 79 bytes a line may hold.
const std::string long_text(100, 'x');

// The limit counts bytes: after 78 of them a two-byte character would make 80, so it is left out
// whole and the line stays at 78. In the arrow case "b" goes in before "a", the cursor then stands
// on "a", and the delete key leaves "b".
const std::vector<LineCase> line_cases = {
    {"right click alone is an empty line", {{0}, {2}}, "", ""},
    {"typed then right click", {{0}, {0, "ab"}, {0}, {2}}, "ab", "ab"},
    {"a key in the same poll wins", {{0}, {2, "a"}, {2}}, "a", "a"},
    {"enter ends the line", {{0}, {0, "ab\rc"}}, "ab", "ab"},
    {"backspace erases", {{0}, {0, "ab\bc\r"}}, "ac", "ac"},
    {"delete erases too", {{0}, {0, "ab\x7f\r"}}, "a", "a"},
    {"backspace stops at the start", {{0}, {0, "a\b\b\bz\r"}}, "z", "z"},
    {"backspace at an empty line", {{0}, {0, "\b\r"}}, "", ""},
    {"backspace takes a whole character", {{0}, {0, "a\xc3\xa9\b\r"}}, "a", "a"},
    {"an arrow moves the cursor, delete key erases at it", {{0}, {0, "a\x1b[Db\x1b[3~\r"}}, "b", "b"},
    {"control keys give no text", {{0}, {0, "a\x02\tb\r"}}, "ab", "ab"},
    {"the line is bounded", {{0}, {0, long_text + "\r"}}, std::string(79, 'x'), std::string(79, 'x')},
    {"a cut never splits a character", {{0}, {0, std::string(78, 'x') + "\xc3\xa9\r"}},
     std::string(78, 'x'), std::string(78, 'x')},
    {"a held button is let go first", {{2}, {2}, {0}, {2}}, "", ""},
};

class ReadLineMouse : public MouseInput, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ReadLineMouse, LineAndScreen) {
    const LineCase& c = GetParam();
    mouse_.status = c.status;
    // Reads past the end of the script report a right click, which ends the line.
    mouse_.buttons_after = 2;
    EXPECT_EQ(console::read_line_mouse(), c.line);
    const std::string output = console_.output();
    // back() is undefined on an empty string, so the test has to stop here.
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.back(), '\n');
    // Erasing and cursor moves are part of the output, so it is played onto a screen and compared
    // as seen. At 80 columns the longest line fits in one row, and the final newline leaves the
    // cursor on row 1.
    testsupport::EmulatedScreen screen(4, 80);
    screen.feed(output);
    std::string row = screen.row_text(0);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    EXPECT_EQ(row, c.shown);
    EXPECT_EQ(screen.cursor_row(), 1);
}

INSTANTIATE_TEST_SUITE_P(Mouse, ReadLineMouse, ::testing::ValuesIn(line_cases),
                         [](const auto& info) { return case_name(info.param.name); });

TEST_F(MouseInput, ReadLinePreparesAndForgetsEarlierClicks) {
    mouse_.status = {{0}, {0, "ok"}, {0}, {2}};
    EXPECT_EQ(console::read_line_mouse(), "ok");
    // The settling takes the first state and ends with p1 p2; the three reads after it are the
    // typed text, an idle poll and the click.
    EXPECT_EQ(mouse_.log, "m w2 s p1 p2 s s s");
}

// A yes/no question answered with the mouse in use.
class MouseQuestion : public MouseInput {};

TEST_F(MouseQuestion, RightClickGivesTheDefault) {
    mouse_.status = {{0}, {0}, {2}};
    // The first argument is the default, which the click's Enter code selects.
    EXPECT_EQ(console::ask_choice('N', 'Y'), 'N');
    EXPECT_EQ(console_.output(), "");
}

TEST_F(MouseQuestion, LeftClickIsNotAValidEntry) {
    // The left click, the error tone, the button let go, the right click.
    mouse_.status = {{0}, {1}, {1}, {0}, {2}};
    EXPECT_EQ(console::ask_choice('N', 'Y'), 'N');
    EXPECT_EQ(console_.output(), "Not a valid entry\n");
    // After the tone, "s w2 s" waits for the release before asking again; otherwise the same press
    // would count as a second wrong entry.
    EXPECT_EQ(mouse_.log, "s s t200 s w2 s s");
}

TEST_F(MouseQuestion, AKeyStillAnswers) {
    // The answer is taken in lower case and returned as the capital.
    mouse_.status = {{0, "y"}};
    EXPECT_EQ(console::ask_choice('N', 'Y'), 'Y');
}

TEST_F(MouseInput, StartupCheckWithAMouse) {
    mouse_.reset_ax = -1;
    EXPECT_TRUE(console::startup_mouse_check());
    EXPECT_EQ(mouse_.log, "r");
    EXPECT_EQ(console_.output(), "");
}

TEST_F(MouseInput, StartupCheckWithoutAMouseWaitsForAKey) {
    mouse_.reset_ax = 0;
    // The prompt may take only one key: "k" answers it and "q" must still be there for the next
    // read.
    console_.type("kq");
    EXPECT_FALSE(console::startup_mouse_check());
    EXPECT_EQ(console_.output(),
              "no mouse found\nMouse not found.  Disabling mouse option.\nPress any key to continue...\n");
    EXPECT_EQ(console::wait_key_keyboard(), 'q');
}

TEST(MouseDriverReset, NoMouseWhenInputIsNotATerminal) {
    // A terminal type known for mouse reports, so that it is the scripted input, which is no
    // terminal, that rules the mouse out, even with KORVANE_MOUSE set to "on".
    const testsupport::ScopedEnv term("TERM", "xterm");
    for (const char* forced : {"on", ""}) {
        const testsupport::ScopedEnv mouse("KORVANE_MOUSE", forced);
        testsupport::ConsoleScript script("k");
        EXPECT_FALSE(console::startup_mouse_check());
        EXPECT_EQ(script.output(),
                  "no mouse found\nMouse not found.  Disabling mouse option.\nPress any key to continue...\n");
    }
}

}  // namespace
