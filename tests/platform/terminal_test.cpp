#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "console/keyboard.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "support/console_script.h"

namespace {

// A window's size as the program takes it: each side from 1 to 1000.
TEST(WindowSize, IsBoundedWhereItIsRead) {
    struct Case {
        int columns, rows, taken_columns, taken_rows;
    };
    for (const Case& c : {Case{80, 24, 80, 24}, Case{1000, 1000, 1000, 1000}, Case{1001, 40000, 1000, 1000},
                          Case{65535, 65535, 1000, 1000}, Case{0, -3, 1, 1}}) {
        const platform::TerminalSize size = platform::bounded_window(c.columns, c.rows);
        EXPECT_EQ(size.columns, c.taken_columns) << c.columns;
        EXPECT_EQ(size.rows, c.taken_rows) << c.rows;
    }
}

TEST(ReadLine, LinesAreBoundedAndTheRestDropped) {
    std::string long_line(200, 'x');
    testsupport::ConsoleScript script(long_line + "\nnext\r\nthird\rlast\n");
    EXPECT_EQ(console::read_line_keyboard(), std::string(79, 'x'));
    EXPECT_EQ(console::read_line_keyboard(), "next");  // CR LF is one line end
    EXPECT_EQ(console::read_line_keyboard(), "third");
    EXPECT_EQ(console::read_line_keyboard(), "last");
}

TEST(ReadLine, ACutNeverSplitsACharacter) {
    std::string line(78, 'a');
    line += "\xc3\xa9\xc3\xa9";  // two-byte characters straddle the limit
    testsupport::ConsoleScript script(line + "\n");
    EXPECT_EQ(console::read_line_keyboard(), std::string(78, 'a'));
}

TEST(EndOfInput, EveryWaitEndsTheProgramWithStatus1) {
    {
        testsupport::ConsoleScript script("");
        EXPECT_EQ(testsupport::exit_status_of(console::wait_key_keyboard), 1);
    }
    {
        testsupport::ConsoleScript script("half a line");
        EXPECT_THROW(console::read_line_keyboard(), testsupport::ProgramExit);
    }
}

TEST(Keys, KeysAndLinesShareOneStream) {
    testsupport::ConsoleScript script("y\x1b[Bname.dat\nz");
    EXPECT_EQ(console::wait_key_keyboard(), 'y');
    EXPECT_EQ(console::wait_key_keyboard(), 0);  // the arrow, whole
    EXPECT_EQ(console::read_line_keyboard(), "name.dat");
    // A script has no keyboard buffer: discarding typed-ahead keys keeps it.
    console::flush_keyboard();
    EXPECT_EQ(console::wait_key_keyboard(), 'z');
}

// A key wait takes a whole key, so nothing of it is left for the next read;
// the menus' one-code reads still see an extended key as 0 and its scan code.
TEST(Keys, AKeyWaitTakesTheWholeKey) {
    struct Case {
        const char* name;
        std::string key;
        std::int16_t code;
    };
    const Case cases[] = {
        {"arrow", "\x1b[A", 0},
        {"function key", "\x1b[15~", 0},
        {"ctrl arrow", "\x1b[1;5C", 0},
        {"two-byte character", "\xc3\xa9", 0xC3},
        {"three-byte character", "\xe2\x82\xac", 0xE2},
        {"four-byte character", "\xf0\x9f\x98\x80", 0xF0},
        {"ctrl at", std::string(1, '\0'), 0},
        {"a lead byte alone", "\xc3", 0xC3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ConsoleScript script(c.key + "x\n");
        EXPECT_EQ(console::wait_key_keyboard(), c.code);
        EXPECT_EQ(console::read_line_keyboard(), "x");
    }
    testsupport::ConsoleScript script("\x1b[Bq");
    EXPECT_EQ(platform::read_key(), 0);
    EXPECT_EQ(platform::read_key(), 80);
    EXPECT_EQ(platform::read_key(), 'q');
}

// A script line keeps its bytes up to the line end, but no control byte
// (an Escape, a tab, a C1 control in either form) ever becomes text.
TEST(ReadLine, ControlBytesOfAScriptNeverEnterTheLine) {
    testsupport::ConsoleScript script("*.d\x1b" "at\n\ta\x7f\x01" "b\xc2\x9b\x9b\n\xc3\xa9t\xe9\n");
    EXPECT_EQ(console::read_line_keyboard(), "*.dat");
    EXPECT_EQ(console::read_line_keyboard(), "ab");
    EXPECT_EQ(console::read_line_keyboard(), "\xc3\xa9t\xe9");  // text bytes pass as they are
    EXPECT_FALSE(platform::last_line_cut());
}

TEST(ReadLine, ALongLineIsCutAndSaysSo) {
    testsupport::ConsoleScript script(std::string(100, 'x') + "\nshort\n");
    EXPECT_EQ(platform::read_line(10), std::string(10, 'x'));
    EXPECT_TRUE(platform::last_line_cut());
    EXPECT_EQ(platform::read_line(10), "short");
    EXPECT_FALSE(platform::last_line_cut());
}

TEST(ClearScreen, ClearsHomesAndBlanksTheGrid) {
    testsupport::ConsoleScript script("");
    platform::print("before");
    platform::clear_screen();
    EXPECT_EQ(script.output(), "before\x1b[2J\x1b[H");
}

// Whatever the grid drew last, text printed after it starts from normal
// attributes, and so does a clear.
TEST(VideoGrid, TextAfterAHighlightStartsPlain) {
    testsupport::ConsoleScript script("");
    platform::video_write_cell(0, 0, U'A', 0x70);
    platform::print("text");
    platform::video_write_cell(1, 0, U'B', 0x70);
    platform::clear_screen();
    platform::video_write_cell(2, 0, U'C', 0x07);
    platform::print("plain");
    EXPECT_EQ(script.output(),
              "\x1b[1;1H\x1b[0;7mA\x1b[0mtext\x1b[2;1H\x1b[0;7mB\x1b[0m\x1b[2J\x1b[H\x1b[3;1H\x1b[0mCplain");
}

// Cells outside the terminal are kept, not sent (the terminal would pile
// them up at its edge), and a repaint at a larger size sends them.
TEST(VideoGrid, CellsOutsideTheTerminalWaitForARepaint) {
    testsupport::ConsoleScript script("");
    platform::video_set_screen_size(10, 5);
    platform::video_write_cell(0, 8, U'a', 0x07);
    platform::video_write_cell(0, 9, U'b', 0x07);
    platform::video_write_cell(0, 10, U'c', 0x07);
    platform::video_write_cell(5, 0, U'd', 0x07);
    platform::video_write_cell(1, 0, U'e', 0x07);
    EXPECT_EQ(script.output(), "\x1b[1;9H\x1b[0mab\x1b[2;1He");
    platform::video_set_screen_size(80, 25);
    platform::cursor_visible(false);
    platform::video_repaint();
    EXPECT_EQ(script.output().substr(19),
              "\x1b[?25l\x1b[1;9H\x1b[0mabc\x1b[2;1He\x1b[6;1Hd\x1b[0m\x1b[?25l");
}

// The restore list never drops an entry in silence: one that does not fit
// is refused, and its mode is not switched on.
TEST(RestoreList, AnEntryThatDoesNotFitIsRefused) {
    testsupport::ConsoleScript script("");
    const std::string huge(600, 'x');
    EXPECT_THROW(platform::push_restore_bytes(huge), std::logic_error);
    EXPECT_THROW(platform::push_terminal_mode("\x1b[?9999h", huge), std::logic_error);
    EXPECT_EQ(script.output().find("\x1b[?9999h"), std::string::npos);
    // Entries that fit are still taken, up to the room the lists have.
    platform::push_terminal_mode("\x1b[?1003h", std::string(400, 'y'));
    EXPECT_NE(script.output().find("\x1b[?1003h"), std::string::npos);
    EXPECT_THROW(platform::push_restore_bytes(std::string(200, 'z')), std::logic_error);
}

}  // namespace
