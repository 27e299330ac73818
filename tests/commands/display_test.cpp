/*
 * Runs commands::display_data_file from scripted keys and checks what it draws: HPGL plotter text
 * for types 1 (bars) and 2 (line), pixels on a canvas for types 3 and 4. Each test writes a small
 * data file, whose header holds the count, the lowest and the highest value, and queues the keys
 * in a ConsoleScript. It then looks at the plot file, the console text or single pixels. The
 * script must exist before the command runs, since it answers the file dialogue and also supplies
 * the plot file name.
 */
#include "commands/display.h"

#include <gtest/gtest.h>

#include "support/command_fixture.h"
#include "platform/graphics.h"
#include "support/console_script.h"
#include "support/text_count.h"

namespace {

using testsupport::CommandTest;
using testsupport::read_file;

// HPGL sent ahead of the drawing: IN initialises the plotter, PU lifts the pen, SP1 picks pen 1
// and LT without a number selects a solid line.
const std::string start = "\x1b.(;IN;PU;PU;SP1;LT;PU;PU;";
// The axis is 8192 units wide and lies at y = 320, 30 units below the y = 350 that stands for the
// lowest value.
const std::string axis = "PU;PU;PA1000,320;PD;PA9192,320;PU;PU;";
// The line graph of four points at y = 350, 7400, 3875 and 2112.
const std::string four_point_line =
    start + axis + "PU;PU;PA1000,350;PD;PA3048,7400;PA5096,3875;PA7144,2112;PU;PU;";

using testsupport::count_of;

using DisplayCommand = CommandTest;

// The range maps onto y = 350 to 7400, so 0.5 gives 350 + 0.5 * 7050 = 3875 and 0.25 gives 2112.5,
// written as 2112. Points are 8192 / 4 = 2048 apart in x. A bar runs from its value down to 350,
// so the value 0 leaves a bar of no length.
TEST_F(DisplayCommand, WritesTheBarChartOfTheChosenFile) {
    write_text("four.dat", "4 0 1\n0\n1\n0.5\n0.25\n");
    testsupport::ConsoleScript script(choose("four.dat") + path_of("bars.hpgl") + "\n");
    commands::display_data_file(static_cast<commands::DisplayType>(1));
    EXPECT_EQ(read_file(path_of("bars.hpgl")),
              start + axis +
                  "PU;PU;PA1000,350;PD;PA1000,350;PU;PU;PU;PU;PA3048,7400;PD;PA3048,350;PU;PU;"
                  "PU;PU;PA5096,3875;PD;PA5096,350;PU;PU;PU;PU;PA7144,2112;PD;PA7144,350;PU;PU;");
    EXPECT_NE(script.output().find("Enter filename for HPGL file\n"), std::string::npos);
}

// A header without a range takes the range of the loaded values, the
// zero-filled places included: each file below maps onto the same four
// positions.
TEST_F(DisplayCommand, HeaderWithoutARangeUsesTheValues) {
    // In the first file 0, 2, 1, 0.5 over the range 0 to 2 become 0, 1, 0.5, 0.25, the fractions
    // of four_point_line. notice_key is an extra key for the padded file; it is empty for the
    // others, where a spare key would end up in the next prompt.
    struct {
        const char* name;
        const char* text;
        const char* notice_key;
    } cases[] = {
        {"equal.dat", "4 0 0\n0\n2\n1\n0.5\n", ""},
        {"nan.dat", "4 nan nan\n0\n4\n2\n1\n", ""},
        // 0.75 1.5 0.375 and a zero-filled 0: the range is 0 to 1.5.
        {"padded.dat", "3 7 7\n0.75\n1.5\n0.375\n", "k"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(c.name, c.text);
        testsupport::ConsoleScript script(choose(c.name) + c.notice_key + path_of("line.hpgl") + "\n");
        commands::display_data_file(static_cast<commands::DisplayType>(2));
        // The padded file has its values in another order: 0.75 / 1.5 = 0.5 comes first, at 3875,
        // and the filled-in 0 comes last, at 350.
        const std::string expected =
            std::string(c.name) == "padded.dat"
                ? start + axis + "PU;PU;PA1000,3875;PD;PA3048,7400;PA5096,2112;PA7144,350;PU;PU;"
                : four_point_line;
        EXPECT_EQ(read_file(path_of("line.hpgl")), expected);
    }
}

TEST_F(DisplayCommand, AllEqualValuesAreNotDrawn) {
    // Eight values need no zero fill. A filled-in 0 would widen the range to 0 to 2.5, and the
    // values would no longer be all equal.
    write_text("flat.dat", "8 2.5 2.5\n2.5\n2.5\n2.5\n2.5\n2.5\n2.5\n2.5\n2.5\n");
    testsupport::ConsoleScript script(choose("flat.dat") + "x");
    commands::display_data_file(static_cast<commands::DisplayType>(1));
    const std::string out = script.output();
    EXPECT_NE(out.find("All datapoints have the same value (2.500000).  Routine aborting.\n"
                       "press any key to continue\n"),
              std::string::npos);
    // A read from a used-up script throws ProgramExit; a leftover x would be returned instead.
    EXPECT_THROW(console::wait_key(), testsupport::ProgramExit);  // the key was taken
    EXPECT_EQ(out.find("Enter filename for HPGL file"), std::string::npos);
}

TEST_F(DisplayCommand, EqualValuesWithAHeaderRangeMakeAFlatChart) {
    // The header range 0 to 5 counts here, not the values, so 2.5 lies halfway at 3875. Eight
    // points are 8192 / 8 = 1024 apart.
    write_text("flat.dat", "8 0 5\n2.5\n2.5\n2.5\n2.5\n2.5\n2.5\n2.5\n2.5\n");
    testsupport::ConsoleScript script(choose("flat.dat") + path_of("flat.hpgl") + "\n");
    commands::display_data_file(static_cast<commands::DisplayType>(2));
    EXPECT_EQ(read_file(path_of("flat.hpgl")),
              start + axis +
                  "PU;PU;PA1000,3875;PD;PA2024,3875;PA3048,3875;PA4072,3875;PA5096,3875;"
                  "PA6120,3875;PA7144,3875;PA8168,3875;PU;PU;");
}

// choose() ends with the Enter that takes the file. Dropping that last character leaves the
// highlight on the file, so the next keys can move on to "Quit".
TEST_F(DisplayCommand, QuitInTheFileListBringsTheDialogueBack) {
    write_text("four.dat", "4 0 1\n0\n1\n0.5\n0.25\n");
    // Right to "Quit" and Enter; then Enter keeps path and pattern, Left
    // back to the file and Enter.
    testsupport::ConsoleScript script(choose("four.dat").substr(0, choose("four.dat").size() - 1) +
                                      "\x04\r" + "\n\n\x02\r" + path_of("line.hpgl") + "\n");
    commands::display_data_file(static_cast<commands::DisplayType>(2));
    // The second path prompt shows that the dialogue started again from the top, without asking
    // about an abort.
    EXPECT_EQ(count_of(script.output(), "Enter new path, or <CR> to keep current path\n"), 2u);
    EXPECT_EQ(count_of(script.output(), "Do you want to abort"), 0u);
    EXPECT_EQ(read_file(path_of("line.hpgl")), four_point_line);
}

// Types 3 and 4 go to the screen: on a VGA the bar of point 1 (value 1 at
// x = 192) crosses row 100 in the bar chart; the line chart has its
// vertical axis at x = 64 there instead.
TEST_F(DisplayCommand, ScreenChartsByType) {
    write_text("four.dat", "4 0 1\n0\n1\n0.5\n0.25\n");
    ::setenv("KORVANE_GRAPHICS", "braille", 1);
    settings::graphics = settings::GraphicsSettings{17, 460, 30};
    for (const std::int16_t type : {3, 4}) {
        SCOPED_TRACE(type);
        testsupport::ConsoleScript script(choose("four.dat") + "k");
        commands::display_data_file(static_cast<commands::DisplayType>(type));
        const platform::Canvas& canvas = platform::last_shown_canvas();
        // Comparing two truth values checks both directions: the bar pixel must be set for type 3
        // and clear for type 4, and the axis pixel the other way round.
        EXPECT_EQ(platform::pixel_at(canvas, 192, 100) != 0, type == 3);
        EXPECT_EQ(platform::pixel_at(canvas, 64, 100) != 0, type == 4);
    }
    ::unsetenv("KORVANE_GRAPHICS");
}

TEST_F(DisplayCommand, UnknownDisplayTypeDrawsNothing) {
    write_text("four.dat", "4 0 1\n0\n1\n0.5\n0.25\n");
    // The keys end with the file choice, so a command that asked for more would throw ProgramExit
    // and fail the test.
    testsupport::ConsoleScript script(choose("four.dat"));
    commands::display_data_file(static_cast<commands::DisplayType>(5));
    EXPECT_EQ(script.output().find("Enter filename for HPGL file"), std::string::npos);
}

}  // namespace
