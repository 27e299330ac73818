// Plots below the command line: the reduction of a series to pixel
// columns against a brute-force binning, the axes a plot gets, dB, and
// the terminal drawing's layout and colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "output/plot_figure.h"
#include "output/plot_series.h"
#include "output/plot_svg.h"
#include "output/plot_terminal.h"
#include "support/text_count.h"

namespace {

using output::AxisScale;
using output::Plot;
using output::PlotPoint;
using output::PlotSeries;

// Leaves the series' other fields at their defaults; x advances by step from one value to the
// next.
PlotSeries series_of(std::vector<double> y, std::string name = "s", double step = 1.0) {
    PlotSeries s;
    s.name = std::move(name);
    s.y = std::move(y);
    s.x_step = step;
    return s;
}

// Uses the data ends, so low and high are exactly the axis ends and the column arithmetic in the
// tests can rely on them.
output::PlotAxis linear(double low, double high) {
    return output::choose_axis({low, high}, AxisScale::linear, 5, output::AxisEnds::data);
}

// The lowest and highest value of each column, binned directly.
std::map<long, std::pair<double, double>> column_extremes(const std::vector<double>& y, double x_high,
                                                          int columns) {
    std::map<long, std::pair<double, double>> out;
    for (std::size_t i = 0; i < y.size(); ++i) {
        // The last point has i == x_high and falls in bin number columns, so there are columns + 1
        // bins. With 7 columns the bins run from 0 to 7.
        const long c = std::min<long>(columns, static_cast<long>(std::floor(static_cast<double>(i) / x_high * columns)));
        // try_emplace inserts only when the column is new; otherwise the existing pair is widened
        // below.
        auto [it, fresh] = out.try_emplace(c, y[i], y[i]);
        if (!fresh) {
            it->second.first = std::min(it->second.first, y[i]);
            it->second.second = std::max(it->second.second, y[i]);
        }
    }
    return out;
}

TEST(PlotReduction, EachColumnKeepsItsLowestAndHighestValue) {
    // A fixed seed keeps the series the same from run to run.
    std::mt19937 random(7);
    std::normal_distribution<double> noise;
    std::vector<double> y(100000);
    for (double& v : y) v = noise(random);
    const double x_high = static_cast<double>(y.size() - 1);
    // With one column, bin 0 holds everything but the last point, which sits alone in bin 1.
    for (int columns : {1, 7, 640, 1999}) {
        SCOPED_TRACE(columns);
        const std::vector<PlotPoint> reduced =
            output::reduce_series(series_of(y), linear(0, x_high), linear(-5, 5), columns);
        // Allows four points a column, with one extra column for the point on the right edge.
        EXPECT_LE(reduced.size(), 4u * (static_cast<std::size_t>(columns) + 1));
        std::map<long, std::pair<double, double>> seen;
        for (const PlotPoint& p : reduced) {
            // Must bin exactly as column_extremes does. The step is 1, so p.x stands for the index
            // there.
            const long c = std::min<long>(columns, static_cast<long>(std::floor(p.x / x_high * columns)));
            auto [it, fresh] = seen.try_emplace(c, p.y, p.y);
            if (!fresh) {
                it->second.first = std::min(it->second.first, p.y);
                it->second.second = std::max(it->second.second, p.y);
            }
        }
        // The doubles are compared exactly, so the reduction has to pass on original values;
        // averaged or interpolated ones would fail.
        EXPECT_EQ(seen, column_extremes(y, x_high, columns));
        // The first and last points stay, so that the line meets its ends.
        EXPECT_EQ(reduced.front().y, y.front());
        EXPECT_EQ(reduced.back().y, y.back());
        // Points sharing one x are allowed, but the line may not step backwards.
        EXPECT_TRUE(std::is_sorted(reduced.begin(), reduced.end(),
                                   [](const PlotPoint& a, const PlotPoint& b) { return a.x < b.x; }));
    }
}

TEST(PlotReduction, ASingleSpikeInAMillionPointsSurvivesQuickly) {
    std::vector<double> y(1 << 20);
    // The background stays within 0.001 of zero, so the spike of 3.0 is the clear maximum.
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = 0.001 * std::sin(static_cast<double>(i) * 0.01);
    const std::size_t spike = 777777;
    y[spike] = 3.0;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<PlotPoint> reduced =
        output::reduce_series(series_of(y, "s", 1e-3), linear(0, (y.size() - 1) * 1e-3), linear(-1, 3), 1100);
    const auto took = std::chrono::steady_clock::now() - start;
    // A wall-clock limit, so a slow or heavily loaded machine can affect the result.
    EXPECT_LT(took, std::chrono::milliseconds(300));
    const auto top = std::max_element(reduced.begin(), reduced.end(),
                                      [](const PlotPoint& a, const PlotPoint& b) { return a.y < b.y; });
    EXPECT_EQ(top->y, 3.0);
    // Exact equality expects x to be the index times the step; a running sum of steps would gather
    // rounding errors.
    EXPECT_EQ(top->x, static_cast<double>(spike) * 1e-3);
    EXPECT_LE(reduced.size(), 4u * 1101);
}

TEST(PlotReduction, FewPointsStayAsTheyAreAndGapsBreakTheLine) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<PlotPoint> few =
        output::reduce_series(series_of({1, 3, 2, nan, 5, 4}), linear(0, 5), linear(0, 5), 600);
    // Six points are far fewer than 600 columns, so none is dropped, and the NaN stays in its
    // place as the gap.
    ASSERT_EQ(few.size(), 6u);
    EXPECT_EQ(few[2].y, 2);
    EXPECT_TRUE(std::isnan(few[3].y));
    EXPECT_EQ(few[4].y, 5);
    // A log axis leaves out values at or below 0 as gaps.
    const output::PlotAxis log_y = output::choose_axis({1, 100}, AxisScale::log, 5, output::AxisEnds::data);
    const std::vector<PlotPoint> logged =
        output::reduce_series(series_of({10, -1, 0, 20}), linear(0, 3), log_y, 600);
    // The neighbouring -1 and 0 merge into a single gap: 10, NaN, 20.
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_TRUE(std::isnan(logged[1].y));
}

TEST(PlotFrame, AxesAndWhatCannotBeDrawn) {
    // One Plot is reused throughout, so the log scale, the bar style and the ranges stay in force
    // until a later step changes them.
    Plot plot;
    // Three values at a step of 0.5 put x at 0, 0.5 and 1.
    plot.series = {series_of({-2, 7.5, 3}, "a", 0.5)};
    output::PlotFrame frame = output::frame_plot(plot, 6, 6);
    ASSERT_EQ(frame.error, "");
    EXPECT_EQ(frame.x.low, 0);  // the x axis ends at the data
    EXPECT_EQ(frame.x.high, 1);
    EXPECT_EQ(frame.y.low, -2);  // the y axis is widened to ticks: -2 to 8 by 2
    EXPECT_EQ(frame.y.high, 8);

    // Neither NaN nor infinity counts as finite, and the error names the series.
    plot.series = {series_of({std::nan(""), INFINITY}, "empty.dat")};
    EXPECT_EQ(output::frame_plot(plot, 6, 6).error, "empty.dat holds no finite value");

    plot.series = {series_of({-1, 0, -3}, "negative.dat")};
    plot.y_scale = AxisScale::log;
    EXPECT_EQ(output::frame_plot(plot, 6, 6).error, "negative.dat holds no value above 0 for the log axis");

    plot.series = {series_of({-1, 10, 0, 100}, "some.dat")};
    frame = output::frame_plot(plot, 6, 6);
    ASSERT_EQ(frame.error, "");
    // Holds a count for each series: here one series with two values, -1 and 0, that a log axis
    // cannot show.
    EXPECT_EQ(frame.left_out, std::vector<std::size_t>{2});
    EXPECT_EQ(frame.y.low, 10);
    EXPECT_EQ(frame.y.high, 100);

    // Bars stand on 0.
    plot.y_scale = AxisScale::linear;
    plot.style = output::PlotStyle::bars;
    // The data begins at 3, so a lower end of 0 can come only from the bar style.
    plot.series = {series_of({3, 4, 5})};
    EXPECT_EQ(output::frame_plot(plot, 6, 6).y.low, 0);
    // A range given is the axis.
    plot.y_range = output::ValueRange{-10, 10};
    // The data spans x from 0 to 2, so this range cuts into it on both sides.
    plot.x_range = output::ValueRange{0.5, 1.5};
    frame = output::frame_plot(plot, 6, 6);
    EXPECT_EQ(frame.y.low, -10);
    EXPECT_EQ(frame.x.low, 0.5);
    EXPECT_EQ(frame.x.high, 1.5);
}

TEST(PlotFrame, Decibels) {
    std::vector<double> power{100, 1, 0.001, 0, -4};
    // Converts in place with 10 * log10(v): 0.001 gives -30. Zero and negative powers become NaN,
    // which a plot shows as a gap.
    output::to_decibels(power, output::Decibels::power);
    EXPECT_DOUBLE_EQ(power[0], 20);
    EXPECT_DOUBLE_EQ(power[1], 0);
    EXPECT_DOUBLE_EQ(power[2], -30);
    EXPECT_TRUE(std::isnan(power[3]));
    EXPECT_TRUE(std::isnan(power[4]));
    std::vector<double> amplitude{10, -10, 0.5, 0};
    // Uses 20 * log10(|v|), so -10 gives 20 just as 10 does; zero still becomes NaN.
    output::to_decibels(amplitude, output::Decibels::amplitude);
    EXPECT_DOUBLE_EQ(amplitude[0], 20);
    EXPECT_DOUBLE_EQ(amplitude[1], 20);
    EXPECT_NEAR(amplitude[2], -6.0206, 1e-4);
    EXPECT_TRUE(std::isnan(amplitude[3]));
}

// The lines of a text drawing, escape sequences taken out.
std::vector<std::string> plain_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips to the 'm' that ends a colour sequence, and the loop's own increment then steps
        // past it. A sequence ending in another letter would swallow text up to the next 'm'.
        if (text[i] == '\x1b') {
            while (i < text.size() && text[i] != 'm') ++i;
            continue;
        }
        if (text[i] == '\n') {
            // A line is stored only at its newline, so text after the last newline is not
            // returned.
            lines.push_back(line);
            line.clear();
            continue;
        }
        line += text[i];
    }
    return lines;
}

int cells_of(const std::string& line) {
    return static_cast<int>(std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

Plot two_series_plot() {
    Plot plot;
    plot.title = "Two tones";
    plot.x_label = "time (s)";
    plot.y_label = "volts";
    std::vector<double> a(2000), b(2000);
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = std::sin(static_cast<double>(i) * 0.01);
        b[i] = 0.5 * std::cos(static_cast<double>(i) * 0.003);
    }
    // 2000 samples at 1 ms each cover 0 to 1.999 seconds.
    plot.series = {series_of(a, "left", 1e-3), series_of(b, "right", 1e-3)};
    return plot;
}

TEST(PlotText, LabelsLegendAndColoursAroundTheDots) {
    const Plot plot = two_series_plot();
    const output::CellSize cells{90, 28};
    // The tick limits come from the same cell size as the drawing, so the frame and the text have
    // to be given matching cells.
    const output::PlotFrame frame = output::frame_plot(plot, output::text_x_ticks(cells), output::text_y_ticks(cells));
    const std::string text = output::plot_text(plot, frame, cells, output::ColourDepth::truecolor);
    const std::vector<std::string> lines = plain_lines(text);
    // Fatal, because fixed line numbers are used below: title 0, y label 1, x axis 24, its tick
    // labels 25, x label 26 and legend 27.
    ASSERT_EQ(lines.size(), 28u);
    for (const std::string& line : lines) EXPECT_LE(cells_of(line), 90) << line;
    EXPECT_NE(lines[0].find("Two tones"), std::string::npos);
    EXPECT_EQ(lines[1], "volts");
    EXPECT_NE(lines[26].find("time (s)"), std::string::npos);
    EXPECT_NE(lines[27].find("left"), std::string::npos);
    EXPECT_NE(lines[27].find("right"), std::string::npos);
    // Each series in its own colour, as the pictures have it.
    EXPECT_TRUE(testsupport::contains(text, "\x1b[38;2;31;119;180m"));
    EXPECT_TRUE(testsupport::contains(text, "\x1b[38;2;255;127;14m"));
    // The y ticks' labels stand on their rows, right-aligned to the axis.
    bool found_zero = false;
    for (const std::string& line : lines) {
        // Three blanks right-align "0" to the four characters of "-0.5".
        if (line.starts_with("   0\u2524")) found_zero = true;
    }
    EXPECT_TRUE(found_zero) << text;
    // The x axis after the widest y label ("-0.5"), its first tick at 0,
    // labelled under it.
    EXPECT_EQ(lines[24].find("\u2514\u252c"), 4u);
    EXPECT_EQ(lines[25].find('0'), 5u);
}

TEST(PlotText, PlainWithoutColoursAnd256Otherwise) {
    const Plot plot = two_series_plot();
    const output::CellSize cells{80, 24};
    const output::PlotFrame frame = output::frame_plot(plot, output::text_x_ticks(cells), output::text_y_ticks(cells));
    // Looks for the bare escape character, so any sequence at all fails the check, not just a
    // colour.
    EXPECT_FALSE(testsupport::contains(output::plot_text(plot, frame, cells, output::ColourDepth::none), "\x1b"));
    const std::string palette = output::plot_text(plot, frame, cells, output::ColourDepth::palette256);
    EXPECT_TRUE(testsupport::contains(palette, "\x1b[38;5;"));
    EXPECT_FALSE(testsupport::contains(palette, "38;2;"));
}

TEST(PlotText, ColourDepthFromTheEnvironment) {
    using output::ColourDepth;
    // The inputs of colour_depth; a null pointer stands for a variable that is not set.
    struct Case {
        bool terminal;
        const char* term;
        const char* colorterm;
        const char* no_color;
        ColourDepth depth;
    };
    // Output that is not a terminal, a "dumb" or unset term, or a no_color of "1" rules out colour
    // even when colorterm asks for truecolor.
    const Case cases[] = {
        {false, "xterm-256color", "truecolor", nullptr, ColourDepth::none},
        {true, "xterm-256color", "truecolor", nullptr, ColourDepth::truecolor},
        {true, "xterm", "24bit", nullptr, ColourDepth::truecolor},
        {true, "xterm-256color", nullptr, nullptr, ColourDepth::palette256},
        {true, "dumb", "truecolor", nullptr, ColourDepth::none},
        {true, nullptr, nullptr, nullptr, ColourDepth::none},
        {true, "xterm-256color", "truecolor", "1", ColourDepth::none},
        {true, "xterm-256color", "truecolor", "", ColourDepth::truecolor},
    };
    for (const Case& c : cases) {
        // Streaming a null char pointer is undefined, so unset variables are printed as "(none)".
        EXPECT_EQ(output::colour_depth(c.terminal, c.term, c.colorterm, c.no_color), c.depth)
            << c.terminal << " " << (c.term ? c.term : "(none)") << " " << (c.colorterm ? c.colorterm : "(none)");
    }
    // The cube and the grey ramp of the 256 colours.
    EXPECT_EQ(output::palette256_index({0, 0, 0}), 16);
    EXPECT_EQ(output::palette256_index({255, 255, 255}), 231);
    // The cube index is 16 + 36 * r + 6 * g + b with levels from 0 to 5, so full red is 16 + 180 =
    // 196.
    EXPECT_EQ(output::palette256_index({255, 0, 0}), 196);
    // The grey ramp starts at 232 with level 8 and rises by 10, so 128 is entry 12, index 244.
    EXPECT_EQ(output::palette256_index({128, 128, 128}), 244);
}

TEST(PlotPicture, SvgKeepsEveryWordAsText) {
    Plot plot = two_series_plot();
    // Holds the characters that XML reserves; left unescaped, they would break the markup or end
    // an attribute.
    plot.series[0].name = "a <b> & \"c\"";
    const output::PlotFrame frame = output::frame_plot(plot, 10, 10);
    const std::string svg = output::svg_picture(output::plot_figure(plot, frame, 1200, 800));
    // The leading ">" and the closing tag make each match a complete text element, so a word split
    // over several elements fails.
    for (const char* word : {">Two tones</text>", ">time (s)</text>", ">volts</text>", ">right</text>",
                             ">a &lt;b&gt; &amp; &quot;c&quot;</text>", ">0.5</text>", ">-1</text>"}) {
        EXPECT_TRUE(testsupport::contains(svg, word)) << word;
    }
    EXPECT_TRUE(svg.starts_with("<?xml"));
    EXPECT_TRUE(testsupport::contains(svg, "width=\"1200\" height=\"800\""));
    // A thousand points per series and a few hundred bytes of frame: small.
    EXPECT_LT(svg.size(), 120000u);
}

}  // namespace
