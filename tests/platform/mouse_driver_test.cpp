#include "platform/mouse_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"

namespace {

using platform::MouseRegs;

// Sends terminal bytes through the decoder and every report it yields to
// the driver, as the terminal layer does.
void send(const std::string& bytes) {
    platform::KeyDecoder decoder;
    std::vector<platform::InputEvent> events;
    for (char c : bytes) platform::decoder_feed(decoder, static_cast<unsigned char>(c), events);
    for (const platform::InputEvent& event : events) {
        ASSERT_EQ(event.kind, platform::InputEvent::Kind::mouse);
        platform::mouse_driver_report(event.mouse);
    }
}

std::string report(int b, int x, int y, char final_byte = 'M') {
    return "\x1b[<" + std::to_string(b) + ";" + std::to_string(x) + ";" + std::to_string(y) + final_byte;
}

class MouseDriver : public ::testing::Test {
protected:
    // The driver's state lives for the run: start every test from all
    // buttons up, the pointer at column 10, row 5 and nothing counted.
    void SetUp() override {
        send(report(0, 10, 5, 'm') + report(1, 10, 5, 'm') + report(2, 10, 5, 'm'));
        platform::get_mouse_motion();
        for (std::int16_t button : {1, 2, 3}) platform::get_press_info(button);
    }
};

TEST_F(MouseDriver, ButtonsFollowPressesAndReleases) {
    EXPECT_EQ(platform::get_mouse_status().bx, 0);
    send(report(0, 10, 5));
    EXPECT_EQ(platform::get_mouse_status().bx, platform::mouse_left);
    send(report(2, 10, 5));
    EXPECT_EQ(platform::get_mouse_status().bx, platform::mouse_left | platform::mouse_right);
    send(report(0, 10, 5, 'm'));
    EXPECT_EQ(platform::get_mouse_status().bx, platform::mouse_right);
    send(report(1, 10, 5));
    EXPECT_EQ(platform::get_mouse_status().bx, platform::mouse_right | platform::mouse_middle);
    send(report(2, 10, 5, 'm') + report(1, 10, 5, 'm'));
    EXPECT_EQ(platform::get_mouse_status().bx, 0);
}

TEST_F(MouseDriver, StatusGivesThePositionInEightsPerCell) {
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
    EXPECT_EQ(right.ax, platform::mouse_left);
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
    send(report(35, 1, 1) + report(35, 5000, 5000));
    MouseRegs regs = platform::get_mouse_motion();
    EXPECT_EQ(regs.cx, 32767);
    EXPECT_EQ(regs.dx, 32767);
    send(report(35, 1, 1));
    regs = platform::get_mouse_motion();
    EXPECT_EQ(regs.cx, -32768);
    EXPECT_EQ(regs.dx, -32768);
}

TEST_F(MouseDriver, MotionWithoutButtonsEndsAMissedRelease) {
    send(report(2, 10, 5));
    send(report(34, 11, 5));  // dragging with the right button
    EXPECT_EQ(platform::get_mouse_status().bx, platform::mouse_right);
    send(report(35, 12, 5));
    EXPECT_EQ(platform::get_mouse_status().bx, 0);
}

TEST_F(MouseDriver, TheWheelIsNoButton) {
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
    std::int16_t ax = 99, bx = 1, cx = 2, dx = 3;
    platform::query_mouse_driver(&ax, &bx, &cx, &dx);
    EXPECT_EQ(ax, 99);
    EXPECT_EQ(bx, 1);
    EXPECT_EQ(cx, 2);
    EXPECT_EQ(dx, 3);
}

}  // namespace
