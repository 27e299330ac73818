#include <gtest/gtest.h>

#include "console/keyboard.h"
#include "platform/terminal.h"
#include "support/console_script.h"

namespace {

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
        EXPECT_THROW(
            try { console::wait_key_keyboard(); } catch (const testsupport::ProgramExit& e) {
                EXPECT_EQ(e.status, 1);
                throw;
            },
            testsupport::ProgramExit);
    }
    {
        testsupport::ConsoleScript script("half a line");
        EXPECT_THROW(console::read_line_keyboard(), testsupport::ProgramExit);
    }
}

TEST(Keys, KeysAndLinesShareOneStream) {
    testsupport::ConsoleScript script("y\x1b[Bname.dat\nz");
    EXPECT_EQ(console::wait_key_keyboard(), 'y');
    EXPECT_EQ(console::wait_key_keyboard(), 0);
    EXPECT_EQ(console::wait_key_keyboard(), 80);
    EXPECT_EQ(console::read_line_keyboard(), "name.dat");
    // A script has no keyboard buffer: discarding typed-ahead keys keeps it.
    console::flush_keyboard();
    EXPECT_EQ(console::wait_key_keyboard(), 'z');
}

TEST(ClearScreen, ClearsHomesAndBlanksTheGrid) {
    testsupport::ConsoleScript script("");
    platform::print("before");
    platform::clear_screen();
    EXPECT_EQ(script.output(), "before\x1b[2J\x1b[H");
}

}  // namespace
