// The bar and line charts, checked on the canvas they leave behind.
#include "output/screen_charts.h"
#include "commands/display.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "console/input.h"
#include "platform/graphics.h"
#include "platform/terminal.h"
#include "settings/settings.h"
#include "shell/options.h"
#include "support/console_script.h"
#include "support/fake_mouse.h"
#include "support/png_reader.h"
#include "support/temp_directory.h"

namespace {

using platform::Canvas;

// One display type and what a chart on it should look like. y_ticks lists the expected tick rows:
// every 60 rows upwards from plot_bottom_row, stopping before plot_top_row is passed. For cga that
// is 190, 130 and 70, since the next one, 10, would lie above row 15.
struct Adapter {
    const char* name;
    settings::GraphicsSettings settings;
    int width, height;
    std::set<int> y_ticks;
};

const Adapter vga{"vga", {17, 460, 30}, 640, 480, {460, 400, 340, 280, 220, 160, 100, 40}};
const Adapter cga{"cga", {6, 190, 15}, 640, 200, {190, 130, 70}};
const Adapter ega{"ega", {14, 190, 15}, 640, 200, {190, 130, 70}};
const Adapter hercules{"hercules", {8, 300, 15}, 720, 348, {300, 240, 180, 120, 60}};

class ScreenCharts : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KORVANE_GRAPHICS", "braille", 1);
        // A snapshot directory left in the environment would make every chart here write a file;
        // only the snapshot test turns it on.
        unsetenv("KORVANE_SNAPSHOT");
    }

    // Draws a chart with one key waiting and returns the canvas it showed.
    Canvas line_chart(const Adapter& adapter, const std::vector<double>& values, double minimum, double maximum) {
        // The chart takes its rows and mode from this global, so it has to be set before the call.
        settings::graphics = adapter.settings;
        testsupport::ConsoleScript script("k");
        commands::screen_chart(output::ChartStyle::line, values, static_cast<std::int16_t>(values.size()), minimum, maximum);
        // A mode of -1 shows that the chart has gone back to text before returning. The canvas is
        // still available afterwards through last_shown_canvas.
        EXPECT_EQ(platform::video_mode(), -1);
        return platform::last_shown_canvas();
    }
    Canvas bar_chart(const Adapter& adapter, const std::vector<double>& values, double minimum, double maximum) {
        settings::graphics = adapter.settings;
        testsupport::ConsoleScript script("k");
        commands::screen_chart(output::ChartStyle::bars, values, static_cast<std::int16_t>(values.size()), minimum, maximum);
        EXPECT_EQ(platform::video_mode(), -1);
        return platform::last_shown_canvas();
    }
};

// The set is ordered, so its first element is the topmost lit pixel of the column and its last the
// lowest.
std::set<int> lit_rows(const Canvas& canvas, int x) {
    std::set<int> rows;
    for (int y = 0; y < canvas.height; ++y) {
        if (platform::pixel_at(canvas, x, y) != 0) rows.insert(y);
    }
    return rows;
}

// Both top and bottom are included in the scan. Tests pass 459 as the bottom for vga to stop just
// above the axis row at 460.
std::set<int> lit_columns_in_rows(const Canvas& canvas, int top, int bottom) {
    std::set<int> columns;
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            if (platform::pixel_at(canvas, x, y) != 0) columns.insert(x);
        }
    }
    return columns;
}

// The axes and ticks as the charts should draw them, drawn independently.
Canvas axes(const Adapter& adapter, bool line_chart) {
    Canvas canvas = platform::make_canvas(adapter.width, adapter.height);
    const int bottom = adapter.settings.plot_bottom_row;
    // The plot is 512 columns wide on every adapter, from 64 to 576, even on the 720-column
    // Hercules canvas.
    platform::draw_line(canvas, 64, bottom, 576, bottom, 1);
    // Nine ticks, 64 columns apart, each running from the axis row to five rows below it.
    for (int x = 64; x <= 576; x += 64) platform::draw_line(canvas, x, bottom, x, bottom + 5, 1);
    // The bar chart has no vertical axis and no value ticks.
    if (line_chart) {
        platform::draw_line(canvas, 64, bottom, 64, adapter.settings.plot_top_row, 1);
        for (int y : adapter.y_ticks) platform::draw_line(canvas, 59, y, 64, y, 1);
    }
    return canvas;
}

TEST_F(ScreenCharts, YTicksOfEachAdapterAndNoneOnTheBarChart) {
    for (const Adapter& adapter : {vga, cga, ega, hercules}) {
        const Canvas line = line_chart(adapter, {1.0, 2.0, 3.0, 4.0}, 0.0, 4.0);
        ASSERT_EQ(line.width, adapter.width) << adapter.name;
        ASSERT_EQ(line.height, adapter.height) << adapter.name;
        // Columns 59 to 63 hold nothing but the value ticks. Column 64 is left out because the
        // axis itself fills it.
        for (int x = 59; x <= 63; ++x) EXPECT_EQ(lit_rows(line, x), adapter.y_ticks) << adapter.name << " x " << x;
        // The vertical axis from the axis row up to plot_top_row.
        const std::set<int> axis_column = lit_rows(line, 64);
        EXPECT_EQ(*axis_column.begin(), adapter.settings.plot_top_row) << adapter.name;
        // The first horizontal tick shares column 64 with the vertical axis, so the lit pixels go
        // on five rows past the axis.
        EXPECT_EQ(*axis_column.rbegin(), adapter.settings.plot_bottom_row + 5) << adapter.name;

        const Canvas bars = bar_chart(adapter, {1.0, 2.0, 3.0, 4.0}, 0.0, 4.0);
        for (int x = 0; x < 64; ++x) EXPECT_TRUE(lit_rows(bars, x).empty()) << adapter.name << " x " << x;
    }
}

TEST_F(ScreenCharts, EightPointsStandOnEveryTickButTheLast) {
    const std::vector<double> values(8, 10.0);
    const Canvas bars = bar_chart(vga, values, 0.0, 10.0);
    // Above the axis only the eight bars, each reaching plot_top_row.
    EXPECT_EQ(lit_columns_in_rows(bars, 0, 459), (std::set<int>{64, 128, 192, 256, 320, 384, 448, 512}));
    // Each point takes 512 / 8 = 64 columns, so point 7 stands at 64 + 7 * 64 = 512 and column 576
    // gets no bar.
    for (int x = 64; x <= 512; x += 64) EXPECT_EQ(*lit_rows(bars, x).begin(), 30) << x;
    // At x = 576 the axis end and the last tick.
    EXPECT_EQ(lit_rows(bars, 576), (std::set<int>{460, 461, 462, 463, 464, 465}));
}

TEST_F(ScreenCharts, BarsRunFromTheValueDownToTheAxis) {
    // Minimum, maximum and a value in between (a quarter of the way up:
    // 460 - 430 / 4 = 352.5, truncated to 352).
    const Canvas bars = bar_chart(vga, {-2.0, 6.0, 0.0, -2.0}, -2.0, 6.0);
    // Four points are 512 / 4 = 128 columns apart, which puts them at 64, 192, 320 and 448.
    Canvas expected = axes(vga, false);
    platform::draw_line(expected, 64, 460, 64, 460, 1);   // at the minimum: a dot on the axis
    platform::draw_line(expected, 192, 30, 192, 460, 1);  // at the maximum: up to plot_top_row
    platform::draw_line(expected, 320, 352, 320, 460, 1);
    platform::draw_line(expected, 448, 460, 448, 460, 1);
    // Comparing the whole canvas also catches stray pixels that checks on single columns would
    // miss.
    EXPECT_EQ(bars.pixels, expected.pixels);
}

TEST_F(ScreenCharts, LineChartJoinsThePointsInOrder) {
    const Canvas line = line_chart(cga, {0.0, 1.0, 0.5, 1.0}, 0.0, 1.0);
    // Rows: 190 - 175 * value, truncated; columns 64 + i * 128.
    Canvas expected = axes(cga, true);
    platform::draw_line(expected, 64, 190, 192, 15, 1);
    platform::draw_line(expected, 192, 15, 320, 102, 1);
    // The curve ends at the last point, column 448; it is not carried on to the end of the axis at
    // 576.
    platform::draw_line(expected, 320, 102, 448, 15, 1);
    EXPECT_EQ(line.pixels, expected.pixels);
}

TEST_F(ScreenCharts, OnePointLineChartIsOneDotAtTheAxis) {
    // A longer chart first: its last point must not leak into the next one.
    line_chart(hercules, {0.0, 5.0, 2.0, 9.0, 1.0, 3.0, 4.0, 8.0}, 0.0, 10.0);
    const Canvas one = line_chart(hercules, {5.0}, 0.0, 10.0);
    // 300 - 285 / 2 = 157.5, truncated to 157; on the vertical axis.
    Canvas expected = axes(hercules, true);
    platform::set_pixel(expected, 64, 157, 1);
    EXPECT_EQ(one.pixels, expected.pixels);

    // Two points lie 512 / 2 = 256 columns apart, at 64 and 320. The second value equals the
    // maximum and so reaches row 15.
    const Canvas two = line_chart(hercules, {5.0, 10.0}, 0.0, 10.0);
    Canvas expected_two = axes(hercules, true);
    platform::draw_line(expected_two, 64, 157, 320, 15, 1);
    EXPECT_EQ(two.pixels, expected_two.pixels);
}

TEST_F(ScreenCharts, ManyPointsShareColumnsAndStayInTheirRange) {
    // 4096 points, eight to a column; values beyond the range clamp.
    std::vector<double> values(4096);
    // Cycles through -4, -1, 2, 5, 8, 11 and 14, so with a range of 0 to 10 two values of each
    // cycle fall below it and two above.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i % 7) * 3.0 - 4.0;
    const Canvas line = line_chart(vga, values, 0.0, 10.0);
    std::set<int> columns = lit_columns_in_rows(line, 0, 459);
    // Column 59 is the left end of the value ticks, not a data point.
    EXPECT_EQ(*columns.begin(), 59);
    // The last point is at 64 + 4095 * 512 / 4096 = 575.875, truncated to 575, so the data never
    // touches column 576.
    EXPECT_EQ(*columns.rbegin(), 575);
    // Just the axis row and the five tick rows under it, 460 to 465.
    EXPECT_EQ(lit_rows(line, 576).size(), 6u);
    // Eight consecutive points cover all seven values of the cycle, so every column holds at least
    // one that clamps to the maximum at row 30.
    for (int x = 65; x < 576; ++x) EXPECT_EQ(*lit_rows(line, x).begin(), 30) << x;
}

TEST_F(ScreenCharts, PromptInTheTopLeftThenTheTextScreen) {
    settings::graphics = vga.settings;
    // Two keys are queued although one is needed; the leftover shows how many the chart consumed.
    testsupport::ConsoleScript script("xy");
    commands::screen_chart(output::ChartStyle::line, std::vector<double>{1.0, 2.0}, 2, 1.0, 2.0);
    const std::string out = script.output();
    // The escape sequence moves the cursor to row 1, column 1.
    const std::string prompt = "\x1b[1;1HPress any key to exit graphics mode";
    const auto at = out.find(prompt);
    ASSERT_NE(at, std::string::npos);
    // The chart is drawn before the prompt, and the screen is cleared after
    // the key, with nothing after the clear.
    EXPECT_NE(out.find("\xe2", 0), std::string::npos);
    // Braille characters from U+2800 on start with the byte E2 in UTF-8, so the first such byte
    // marks where the chart output begins.
    EXPECT_LT(out.find("\xe2", 0), at);
    EXPECT_EQ(out.substr(at + prompt.size()), "\x1b[2J\x1b[H");
    EXPECT_EQ(platform::video_mode(), -1);
    // Exactly one key was taken.
    EXPECT_EQ(platform::read_key(), 'y');
}

TEST_F(ScreenCharts, NoGraphicsGivesTheMessageAndTakesOneKey) {
    // A monochrome text adapter and an MCGA leave graphics_mode at 0.
    for (const char* adapter : {"mono", "mcga"}) {
        for (bool line : {false, true}) {
            setenv("KORVANE_ADAPTER", adapter, 1);
            // Cleared first, so that what the chart sees comes from the probe and not from the
            // adapter of an earlier test.
            settings::graphics = {};
            shell::probe_video();
            // The probe has already read the variable; removing it keeps the forced adapter out of
            // later tests.
            unsetenv("KORVANE_ADAPTER");
            testsupport::ConsoleScript script("xy");
            const std::vector<double> values{1.0, 2.0};
            if (line) {
                commands::screen_chart(output::ChartStyle::line, values, 2, 1.0, 2.0);
            } else {
                commands::screen_chart(output::ChartStyle::bars, values, 2, 1.0, 2.0);
            }
            EXPECT_EQ(script.output(),
                      "\x1b[2J\x1b[HThis program does not support screen graphics on this computer.\n"
                      "Press any key to retrun to previous menu\n");
            EXPECT_EQ(platform::video_mode(), -1);
            EXPECT_EQ(platform::read_key(), 'y') << adapter;
        }
    }
}

TEST_F(ScreenCharts, WithTheMouseInUseAClickEndsTheWait) {
    const std::vector<double> values{1.0, 2.0};
    // Covers both places that wait: the prompt over a drawn chart, and the message shown when
    // graphics_mode is 0.
    for (const settings::GraphicsSettings settings : {vga.settings, settings::GraphicsSettings{}}) {
        settings::graphics = settings;
        testsupport::MouseConsole console;
        console.mouse.status = {{0}, {0}, {1}};  // no key, then a left click
        console::set_input_mode(1);
        commands::screen_chart(output::ChartStyle::line, values, 2, 1.0, 2.0);
        // The input mode is shared state, so it is put back before the checks and the next round.
        console::set_input_mode(0);
        // All three states were read: the two idle ones did not end the wait, the click did.
        EXPECT_EQ(console.mouse.status_used, 3u) << settings.graphics_mode;
        EXPECT_EQ(platform::video_mode(), -1);
        const std::string expected_end = settings.graphics_mode == 0
                                             ? "Press any key to retrun to previous menu\n"
                                             : "Press any key to exit graphics mode\x1b[2J\x1b[H";
        EXPECT_TRUE(console.output().ends_with(expected_end)) << settings.graphics_mode;
    }
}

TEST_F(ScreenCharts, SnapshotOfEveryChart) {
    const testsupport::TempDir temp("korvane-charts");
    const std::string dir = temp.path.string();
    setenv("KORVANE_SNAPSHOT", dir.c_str(), 1);
    const Canvas first = line_chart(vga, {1.0, 3.0, 2.0}, 0.0, 4.0);
    // A different adapter and style from the first chart, so mixed-up snapshots could not pass the
    // pixel comparisons.
    const Canvas second = bar_chart(ega, {1.0, 3.0, 2.0}, 0.0, 4.0);
    unsetenv("KORVANE_SNAPSHOT");
    // Numbers go up by one per chart shown: after 0001 and 0002 the next free name is 0003.
    EXPECT_EQ(platform::next_snapshot_path(dir), dir + "/chart-0003.png");
    EXPECT_EQ(testsupport::read_png(dir + "/chart-0001.png").pixels, first.pixels);
    EXPECT_EQ(testsupport::read_png(dir + "/chart-0002.png").pixels, second.pixels);
    EXPECT_EQ(second.height, 200);
}

}  // namespace
