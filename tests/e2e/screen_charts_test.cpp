// The graphics-screen charts from the display menu: a line chart of the
// example sine on a VGA, kept as a snapshot and checked pixel by pixel; the
// no-graphics message on a monochrome adapter; and the terminal given back
// when the program is ended while a chart is shown.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "support/korvane.h"
#include "support/png_reader.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace e2e {
namespace {

constexpr const char* display_title = "FFT DATA DISPLAY FUNCTIONS";
constexpr const char* chart_prompt = "Press any key to exit graphics mode";

// The chart of sine.dat as it should look, drawn from the file's values:
// point i at x = 64 + 2i, y = 460 - 215 (v + 1) truncated, joined in order.
platform::Canvas expected_sine_chart(const std::filesystem::path& file) {
    platform::Canvas canvas = platform::make_canvas(640, 480);
    platform::draw_line(canvas, 64, 460, 576, 460, 1);
    platform::draw_line(canvas, 64, 460, 64, 30, 1);
    for (int y = 460; y >= 30; y -= 60) platform::draw_line(canvas, 64, y, 59, y, 1);
    for (int x = 64; x <= 576; x += 64) platform::draw_line(canvas, x, 460, x, 465, 1);
    std::istringstream text(read_file(file));
    int n = 0;
    double minimum = 0.0, maximum = 0.0;
    text >> n >> minimum >> maximum;
    EXPECT_EQ(n, 256);
    EXPECT_EQ(minimum, -1.0);
    EXPECT_EQ(maximum, 1.0);
    int previous_x = -1, previous_y = 0;
    for (int i = 0; i < n; ++i) {
        double value = 0.0;
        text >> value;
        const int x = 64 + 2 * i;
        const int y = static_cast<int>(std::trunc((value + 1.0) * -215.0 + 460.0));
        if (previous_x < 0) {
            previous_x = x;
            previous_y = y;
        }
        platform::draw_line(canvas, previous_x, previous_y, x, y, 1);
        previous_x = x;
        previous_y = y;
    }
    return canvas;
}

bool has_braille(const std::string& bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const auto next = static_cast<unsigned char>(bytes[i + 1]);
        if (lead == 0xe2 && next >= 0xa0 && next <= 0xa3) return true;
    }
    return false;
}

TEST(ScreenChartsE2E, VgaLineChartOfTheSineWithSnapshot) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    const std::string snapshots = (dir.path / "charts").string();
    std::filesystem::create_directory(snapshots);
    PtySession s(in_dir(dir, {{"KORVANE_ADAPTER", "vga"}, {"KORVANE_SNAPSHOT", snapshots}}));
    ASSERT_TRUE(open_display_item_from_main_menu(s, "E"));
    ASSERT_TRUE(wait_for_text_at(s, 0, 0, chart_prompt));
    // Braille dots under the prompt fill the 80 x 25 screen: 100 rows of
    // dots, the axis (row 460) in dot row 95 and the x ticks below it.
    ASSERT_TRUE(wait_until(s, [&] { return row_text(s, 24).find("\u2801") != std::string::npos; },
                           "the x ticks on the bottom row"));
    EXPECT_NE(row_text(s, 23).find("\u28c0\u28c0\u28c0\u28c0"), std::string::npos) << screen_dump(s);
    EXPECT_TRUE(has_braille(row_text(s, 1))) << screen_dump(s);

    const std::filesystem::path snapshot = std::filesystem::path(snapshots) / "chart-0001.png";
    ASSERT_TRUE(std::filesystem::exists(snapshot));
    const platform::Canvas shown = testsupport::read_png(snapshot.string());
    const platform::Canvas expected = expected_sine_chart(dir.path / "sine.dat");
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shown.height, 480);
    EXPECT_EQ(shown.pixels, expected.pixels);

    // A key brings the display menu back; a second chart takes the next name.
    press(s, "x");
    ASSERT_TRUE(wait_for_text(s, display_title));
    EXPECT_FALSE(screen_contains(s, chart_prompt));
    ASSERT_TRUE(open_display_item(s, "D"));
    ASSERT_TRUE(wait_for_text_at(s, 0, 0, chart_prompt));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(snapshots) / "chart-0002.png"));
    press(s, "x");
    ASSERT_TRUE(wait_for_text(s, display_title));
    press(s, "A");
    ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
    press(s, "A");
    EXPECT_EQ(wait_exit(s), 0);
    EXPECT_TRUE(terminal_given_back(s));
}

TEST(ScreenChartsE2E, MonochromeAdapterShowsTheNoGraphicsLines) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    PtySession s(in_dir(dir, {{"KORVANE_ADAPTER", "mono"}, {"KORVANE_SNAPSHOT", dir.path.string()}}));
    ASSERT_TRUE(open_display_item_from_main_menu(s, "E"));
    ASSERT_TRUE(wait_for_text_at(s, 0, 0, "This program does not support screen graphics on this computer."));
    EXPECT_TRUE(wait_for_text_at(s, 1, 0, "Press any key to retrun to previous menu"));
    press(s, "x");
    ASSERT_TRUE(wait_for_text(s, display_title));
    EXPECT_FALSE(has_braille(s.received));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "chart-0001.png"));
    press(s, "A");
    ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
    press(s, "A");
    EXPECT_EQ(wait_exit(s), 0);
}

// Ended by a signal while the chart is on the screen, in either output.
TEST(ScreenChartsE2E, TerminalGivenBackWhenEndedDuringAChart) {
    for (const char* graphics : {"braille", "sixel"}) {
        TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
        PtySession s(in_dir(dir, {{"KORVANE_ADAPTER", "vga"}, {"KORVANE_GRAPHICS", graphics}}));
        ASSERT_TRUE(open_display_item_from_main_menu(s, "E"));
        ASSERT_TRUE(wait_for_text_at(s, 0, 0, chart_prompt)) << graphics;
        if (std::string(graphics) == "sixel") {
            EXPECT_NE(s.received.find("\x1bP9;1;0q\"1;1;640;480"), std::string::npos);
            EXPECT_FALSE(has_braille(s.received));
        }
        ASSERT_TRUE(settle(s));
        send_signal(s, SIGTERM);
        EXPECT_EQ(wait_exit(s), 128 + SIGTERM) << graphics;
        EXPECT_TRUE(terminal_given_back(s)) << graphics;
    }
}

}  // namespace
}  // namespace e2e
