// Text in the video grid laid out as the terminal lays it out: wide
// characters in two cells, combining marks over their letter.
#include "platform/video.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal.h"
#include "support/console_script.h"

namespace {

const std::string ce = "\xE6\xB8\xAC";  // U+6E2C, two cells
const std::string acute = "\xCC\x81";   // U+0301, no cell of its own

TEST(VideoText, WideCharactersTakeTwoCellsAndMarksNone) {
    testsupport::ConsoleScript script("");
    platform::clear_screen();
    EXPECT_EQ(platform::video_write_text(2, 10, "a" + ce + "e" + acute + "b", 0x07), 15);
    EXPECT_EQ(platform::video_read_cell(2, 10).character, U'a');
    EXPECT_EQ(platform::video_read_cell(2, 11).character, U'\u6E2C');
    EXPECT_EQ(platform::video_read_cell(2, 12).character, platform::wide_right_half);
    EXPECT_EQ(platform::video_read_cell(2, 13).character, U'e');
    EXPECT_EQ(platform::video_read_cell(2, 13).marks[0], U'\u0301');
    EXPECT_EQ(platform::video_read_cell(2, 14).character, U'b');
    // One cursor move: the terminal's cursor is where the grid thinks it is.
    const std::string out = script.output();
    EXPECT_NE(out.find("\x1b[3;11H\x1b[0ma" + ce + "e" + acute + "b"), std::string::npos)
        << testing::PrintToString(out);
}

TEST(VideoText, AWideCharacterIsRecolouredWholeAndSentOnce) {
    testsupport::ConsoleScript script("");
    platform::clear_screen();
    platform::video_write_text(0, 0, ce + "x", 0x07);
    const std::size_t drawn = script.output().size();
    for (int column = 0; column < 3; ++column) platform::video_set_attribute(0, column, 0x70);
    const std::string recolour = script.output().substr(drawn);
    EXPECT_EQ(recolour, "\x1b[1;1H\x1b[0;7m" + ce + "x");
    platform::video_repaint();
    const std::string repaint = script.output().substr(drawn + recolour.size());
    EXPECT_EQ(repaint.find(ce), repaint.rfind(ce)) << "the right half is never sent";
}

TEST(VideoText, EdgesOfTheRowAndHalvesOverwritten) {
    testsupport::ConsoleScript script("");
    platform::clear_screen();
    // No room for both halves in the last column.
    EXPECT_EQ(platform::video_write_text(0, 79, ce, 0x07), 81);
    EXPECT_EQ(platform::video_read_cell(0, 79).character, U'?');
    // A letter over either half leaves the other half blank, as on the screen.
    platform::video_write_text(1, 0, ce + ce, 0x07);
    platform::video_write_cell(1, 0, U'x', 0x07);
    platform::video_write_cell(1, 3, U'y', 0x07);
    EXPECT_EQ(platform::video_read_cell(1, 1).character, U' ');
    EXPECT_EQ(platform::video_read_cell(1, 2).character, U' ');
}

}  // namespace
