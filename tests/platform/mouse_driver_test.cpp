/*
 * Checks how terminal mouse reports become the button, position, press-count and motion words of
 * the driver's calls. The first group of tests decodes report strings and hands the events
 * straight to the driver; the second writes the same kind of bytes into a pseudo-terminal, so that
 * they pass through the terminal layer, mixed with typed keys. The driver's state is shared by the
 * whole run, and reading it clears clicks, counts and motion, so the order of reports and reads is
 * part of each test.
 */
#include "platform/mouse_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/terminal.h"
#include "support/console_script.h"
#include "support/pseudo_terminal.h"
#include "support/scoped_env.h"

namespace {

using platform::MouseRegs;

// Sends terminal bytes through the decoder and every report it yields to
// the driver, as the terminal layer does.
void send(const std::string& bytes) {
    // The decoder lives for one call, so each string must hold whole reports: one split over two
    // calls would not be joined.
    platform::KeyDecoder decoder;
    std::vector<platform::InputEvent> events;
    for (char c : bytes) platform::decoder_feed(decoder, static_cast<unsigned char>(c), events);
    for (const platform::InputEvent& event : events) {
        // A failed assert leaves this function only; the calling test goes on with the remaining
        // events undelivered.
        ASSERT_EQ(event.kind, platform::InputEvent::Kind::mouse);
        platform::mouse_driver_report(event.mouse);
    }
}

// The SGR form of a mouse report. The low two bits of `b` give the button: 0 left, 1 middle, 2
// right, 3 none; 16 is added for Ctrl, 32 for motion and 64 for the wheel. Columns and rows count
// from 1, and a final 'm' means a release.
std::string report(int b, int x, int y, char final_byte = 'M') {
    return "\x1b[<" + std::to_string(b) + ";" + std::to_string(x) + ";" + std::to_string(y) + final_byte;
}

class MouseDriver : public ::testing::Test {
protected:
    // The driver's state lives for the run: start every test from all
    // buttons up, the pointer at column 10, row 5 and nothing counted.
    void SetUp() override {
        // The releases also move the pointer, so they must come before the motion is read and
        // cleared.
        send(report(0, 10, 5, 'm') + report(1, 10, 5, 'm') + report(2, 10, 5, 'm'));
        platform::get_mouse_status();
        platform::get_mouse_motion();
        // These calls number the buttons differently from the reports: the left one is 1 here and
        // 0 there, while the right one is 2 in both.
        for (std::int16_t button : {1, 2, 3}) platform::get_press_info(button);
    }
};

TEST_F(MouseDriver, ButtonsFollowPressesAndReleases) {
    EXPECT_EQ(platform::get_mouse_status().bx, 0);
    send(report(0, 10, 5));
    EXPECT_EQ(platform::get_mouse_status().bx, platform::mouse_left);
    send(report(2, 10, 5));
    EXPECT_EQ(platform::get_mouse_status().bx, platform::mouse_left | platform::mouse_right);
    // The left press has been read already, so its release shows at once. An unread press would
    // still show in one more read, as the next test has it.
    send(report(0, 10, 5, 'm'));
    EXPECT_EQ(platform::get_mouse_status().bx, platform::mouse_right);
    send(report(1, 10, 5));
    EXPECT_EQ(platform::get_mouse_status().bx, platform::mouse_right | platform::mouse_middle);
    send(report(2, 10, 5, 'm') + report(1, 10, 5, 'm'));
    EXPECT_EQ(platform::get_mouse_status().bx, 0);
}

TEST_F(MouseDriver, AClickShowsToOneStatusReadEvenWhenLetGoAlready) {
    send(report(2, 10, 5) + report(2, 10, 5, 'm'));
    EXPECT_EQ(platform::get_mouse_status().bx, platform::mouse_right);
    EXPECT_EQ(platform::get_mouse_status().bx, 0);
    // A status read gives the buttons held now together with those pressed since the last read:
    // the left click shows once, while the right button, still down, shows again.
    send(report(0, 10, 5) + report(0, 10, 5, 'm') + report(2, 10, 5));
    EXPECT_EQ(platform::get_mouse_status().bx, platform::mouse_left | platform::mouse_right);
    EXPECT_EQ(platform::get_mouse_status().bx, platform::mouse_right);
}

TEST_F(MouseDriver, StatusGivesThePositionInEightsPerCell) {
    // Reports count cells from 1 and the driver from 0, so column 3 is (3 - 1) * 8 = 16 and row 2
    // is 8.
    send(report(35, 3, 2));
    MouseRegs regs = platform::get_mouse_status();
    EXPECT_EQ(regs.cx, 16);
    EXPECT_EQ(regs.dx, 8);
}

TEST_F(MouseDriver, PressCountsAreClearedByReading) {
    send(report(2, 10, 5) + report(2, 10, 5, 'm') + report(2, 12, 5) + report(2, 12, 5, 'm') +
         report(0, 10, 5));
    MouseRegs right = platform::get_press_info(2);
    EXPECT_EQ(right.bx, 2);
    EXPECT_EQ(right.cx, 88);  // the last press, at column 12
    // `ax` tells the buttons held at the moment of the read, not the one asked about; the left one
    // was pressed last and is still down.
    EXPECT_EQ(right.ax, platform::mouse_left);
    // Each button has a count of its own: the right one is now empty, while the left press still
    // waits for the next line.
    EXPECT_EQ(platform::get_press_info(2).bx, 0);
    EXPECT_EQ(platform::get_press_info(1).bx, 1);
    EXPECT_EQ(platform::get_press_info(1).bx, 0);
}

TEST_F(MouseDriver, MotionIsCountedInMickeysAndClearedByReading) {
    send(report(35, 13, 5));  // three columns right
    MouseRegs regs = platform::get_mouse_motion();
    EXPECT_EQ(regs.cx, 3 * 8);
    EXPECT_EQ(regs.dx, 0);
    regs = platform::get_mouse_motion();
    EXPECT_EQ(regs.cx, 0);
    EXPECT_EQ(regs.dx, 0);

    // Moves add up with their signs: from column 13 to 12, 11 and 11 makes -2, and from row 5 to
    // 4, 3 and 6 makes +1. A column is worth 8 mickeys and a row 16.
    send(report(35, 12, 4) + report(32, 11, 3) + report(35, 11, 6));  // a drag among them
    regs = platform::get_mouse_motion();
    EXPECT_EQ(regs.cx, -2 * 8);
    EXPECT_EQ(regs.dx, 1 * 16);
}

TEST_F(MouseDriver, PressesAndReleasesMoveThePointerToo) {
    send(report(0, 11, 5) + report(0, 11, 7, 'm'));
    MouseRegs regs = platform::get_mouse_motion();
    EXPECT_EQ(regs.cx, 8);
    EXPECT_EQ(regs.dx, 32);
}

TEST_F(MouseDriver, MotionCountersStayWithinSixteenBits) {
    // Both ways overflow: 4999 columns are 39992 mickeys and 4999 rows 79984, so the counters must
    // stop at the limit and not wrap to the other sign.
    send(report(35, 1, 1) + report(35, 5000, 5000));
    MouseRegs regs = platform::get_mouse_motion();
    EXPECT_EQ(regs.cx, 32767);
    EXPECT_EQ(regs.dx, 32767);
    // The read above cleared the counters; otherwise the way back would start from 32767 and not
    // reach the lower limit.
    send(report(35, 1, 1));
    regs = platform::get_mouse_motion();
    EXPECT_EQ(regs.cx, -32768);
    EXPECT_EQ(regs.dx, -32768);
}

TEST_F(MouseDriver, MotionWithoutButtonsEndsAMissedRelease) {
    send(report(2, 10, 5));
    send(report(34, 11, 5));  // dragging with the right button
    EXPECT_EQ(platform::get_mouse_status().bx, platform::mouse_right);
    // 35 is motion with no button held, so the right button counts as up although its release
    // never came.
    send(report(35, 12, 5));
    EXPECT_EQ(platform::get_mouse_status().bx, 0);
}

TEST_F(MouseDriver, TheWheelIsNoButton) {
    // 64 and 65 have the low bits of the left and the middle button, so the wheel's bit has to be
    // looked at first.
    send(report(64, 10, 5) + report(65, 10, 5));
    EXPECT_EQ(platform::get_mouse_status().bx, 0);
    EXPECT_EQ(platform::get_press_info(1).bx, 0);
    EXPECT_EQ(platform::get_press_info(2).bx, 0);
}

TEST_F(MouseDriver, ModifierKeysDoNotChangeTheButton) {
    send(report(2 + 16, 10, 5));  // Ctrl + right
    EXPECT_EQ(platform::get_mouse_status().bx, platform::mouse_right);
}

TEST_F(MouseDriver, AnUnservedFunctionChangesNoWord) {
    // Four different values, so that a word cleared or copied to another would show.
    std::int16_t ax = 99, bx = 1, cx = 2, dx = 3;
    platform::query_mouse_driver(&ax, &bx, &cx, &dx);
    EXPECT_EQ(ax, 99);
    EXPECT_EQ(bx, 1);
    EXPECT_EQ(cx, 2);
    EXPECT_EQ(dx, 3);
}

// The real chain: a pseudo-terminal as the input, reports typed into its
// master side, the terminal layer decoding them for the driver.
class MouseDriverOnATerminal : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, since mkstemp puts the chosen name in place of the X's. Output goes to
        // a file so that the tests can read back what the terminal was sent.
        char name[] = "/tmp/korvane-mouse-out-XXXXXX";
        output_fd_ = mkstemp(name);
        ASSERT_GE(output_fd_, 0);
        output_path_ = name;
        platform::terminal_open(slave_, output_fd_);
    }

    void TearDown() override {
        // The restore still writes to the output file, so the descriptor may be closed only after
        // it.
        platform::terminal_restore();
        testsupport::open_terminal_on_null();
        ::close(output_fd_);
        ::unlink(output_path_.c_str());
    }

    // Types the bytes and waits until the terminal has them to read.
    void type(const std::string& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        pollfd ready{slave_, POLLIN, 0};
        // poll answers at the first byte that can be read, and only with the slave out of
        // canonical mode, which would hold the bytes back until a line end.
        ASSERT_EQ(::poll(&ready, 1, 2000), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the whole write
    }

    std::string output() const {
        // Bytes still held in the output buffer would be missing from the file.
        platform::flush_output();
        std::string text;
        std::FILE* file = std::fopen(output_path_.c_str(), "rb");
        char buffer[4096];
        for (std::size_t n; file && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
        if (file) std::fclose(file);
        return text;
    }

    // Must stay above master_ and slave_, which are copied from it in the order of declaration.
    testsupport::PseudoTerminal pty_;
    const int master_ = pty_.master;
    const int slave_ = pty_.slave;
    int output_fd_ = -1;
    std::string output_path_;
    // Members are built before SetUp runs, so both settings are in place when the terminal is
    // opened.
    const testsupport::ScopedEnv term_{"TERM", "xterm-256color"};
    const testsupport::ScopedEnv mouse_{"KORVANE_MOUSE", nullptr};
};

TEST_F(MouseDriverOnATerminal, ReportsReachTheDriverAndNeverTheKeys) {
    // An `ax` of -1 means that a mouse is present. The same call switches reporting on, as the
    // next check finds in the output.
    ASSERT_EQ(platform::reset_mouse().ax, -1);
    EXPECT_NE(output().find("\x1b[?1003h\x1b[?1006h"), std::string::npos);
    platform::get_mouse_motion();

    type("\x1b[<2;5;5M");
    EXPECT_EQ(platform::get_mouse_status().bx, platform::mouse_right);
    // Keys stand before and between the reports, so the status read must get past the a to reach
    // them and keep both keys, in order, for read_key.
    type("a\x1b[<35;7;6Mb\x1b[<2;7;6m");
    EXPECT_EQ(platform::get_mouse_status().bx, 0);
    MouseRegs motion = platform::get_mouse_motion();
    // Counted from column 5, row 5, where the press put the pointer: two columns of 8 and one row
    // of 16.
    EXPECT_EQ(motion.cx, 16);
    EXPECT_EQ(motion.dx, 16);
    EXPECT_EQ(platform::get_press_info(2).bx, 1);
    ASSERT_TRUE(platform::key_waiting());
    EXPECT_EQ(platform::read_key(), 'a');
    EXPECT_EQ(platform::read_key(), 'b');
    EXPECT_FALSE(platform::key_waiting());
}

TEST_F(MouseDriverOnATerminal, DiscardingTypedKeysKeepsTheReports) {
    ASSERT_EQ(platform::reset_mouse().ax, -1);
    type("\x1b[<0;5;5M");
    EXPECT_EQ(platform::get_mouse_status().bx, platform::mouse_left);
    // The release lies among the keys that are thrown away. If it went with them, the left button
    // would seem held from then on.
    type("xy\x1b[<0;5;5mz");
    platform::discard_typed_ahead();
    EXPECT_FALSE(platform::key_waiting());
    EXPECT_EQ(platform::get_mouse_status().bx, 0);
}

TEST_F(MouseDriverOnATerminal, ReportingIsSwitchedOffOnTheWayOut) {
    ASSERT_EQ(platform::reset_mouse().ax, -1);
    // TearDown calls this again, so a second restore has to do no harm.
    platform::terminal_restore();
    const std::string text = output();
    std::size_t on = text.find("\x1b[?1003h\x1b[?1006h");
    std::size_t off = text.find("\x1b[?1006l\x1b[?1003l");
    ASSERT_NE(on, std::string::npos);
    ASSERT_NE(off, std::string::npos);
    EXPECT_LT(on, off);
    // Before the alternate screen is left, with the rest of the restore.
    EXPECT_LT(off, text.find("\x1b[?1049l"));
}

struct TermCase {
    const char* term;   // nullptr: unset
    const char* force;  // KORVANE_MOUSE, nullptr: unset
    std::int16_t ax;
};

TEST_F(MouseDriverOnATerminal, PresenceFollowsTermAndTheOverride) {
    // An empty TERM counts as none. "on" and "off" overrule TERM either way, while another word
    // such as "maybe" leaves the choice to it.
    const TermCase cases[] = {
        {"xterm", nullptr, -1},    {"screen", nullptr, -1},  {"dumb", nullptr, 0},
        {"linux", nullptr, 0},     {nullptr, nullptr, 0},    {"", nullptr, 0},
        {"xterm", "off", 0},       {"dumb", "on", -1},       {nullptr, "on", -1},
        {"xterm", "maybe", -1},
    };
    for (const TermCase& c : cases) {
        // The terminal stays open between the cases, so each reset must look at the environment
        // anew.
        if (c.term) ::setenv("TERM", c.term, 1); else ::unsetenv("TERM");
        if (c.force) ::setenv("KORVANE_MOUSE", c.force, 1); else ::unsetenv("KORVANE_MOUSE");
        EXPECT_EQ(platform::reset_mouse().ax, c.ax)
            << "TERM=" << (c.term ? c.term : "(unset)") << " KORVANE_MOUSE=" << (c.force ? c.force : "(unset)");
    }
    ::unsetenv("KORVANE_MOUSE");
}

}  // namespace
