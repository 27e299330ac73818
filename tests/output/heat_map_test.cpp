/*
 * Checks the drawing of a grid of values as a coloured picture, from the colour of one value up to
 * finished PNG, SVG and terminal output. The drawing tests share one kind of input, a quiet map
 * with a single loud cell, so both the place and the colour of that cell can be worked out by
 * hand. The picture tests build a figure first and then either look at its image cells or turn it
 * into bytes and read those back; the terminal tests go straight from the map to text. Each test
 * builds its own map, so they hold no common state and may run in any order.
 */
#include "output/heat_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "output/picture_file.h"
#include "output/plot_svg.h"
#include "support/png_reader.h"
#include "support/text_count.h"

namespace {

using output::HeatMap;
using output::Rgb;

// A map of `frames` x `bins` at -80 with one cell at +20: a short burst of
// one tone.
HeatMap burst_map(std::size_t frames, std::size_t bins, std::size_t frame, std::size_t bin) {
    HeatMap map;
    map.frames = frames;
    map.bins = bins;
    map.values.assign(frames * bins, -80.0);
    // Values lie frame after frame, each `bins` long: in a 4 x 3 map, frame 1 and bin 1 give index
    // 1 * 3 + 1 = 4. The caller must keep frame and bin inside the map, as nothing here checks
    // them.
    map.values[frame * bins + bin] = 20.0;
    map.time = {0.0, 2.0};
    map.frequency = {0.0, 8000.0};
    map.title = "Spectrogram of burst.wav";
    map.value_label = "power (dB)";
    return map;
}

// The pointer leads into the figure's own items, so the figure must outlive it and stay unchanged.
// A figure without an image gives null, which callers must test before use.
const output::FigureImage* first_image(const output::Figure& figure) {
    for (const output::FigureItem& item : figure.items) {
        if (const auto* image = std::get_if<output::FigureImage>(&item)) return image;
    }
    return nullptr;
}

TEST(HeatMap, ViridisEndsAndMiddle) {
    // The colour map's published ends and middle, in 8 bits.
    EXPECT_EQ(output::viridis(0.0), (Rgb{68, 1, 84}));
    EXPECT_EQ(output::viridis(1.0), (Rgb{253, 231, 37}));
    EXPECT_EQ(output::viridis(128 / 255.0), (Rgb{33, 145, 140}));
    // Values outside 0 to 1 take the colour of the nearer end, and NaN takes the low one.
    EXPECT_EQ(output::viridis(-3.0), output::viridis(0.0));
    EXPECT_EQ(output::viridis(7.0), output::viridis(1.0));
    EXPECT_EQ(output::viridis(NAN), output::viridis(0.0));
    // Lightness grows all the way: each step's green rises or holds.
    for (int i = 1; i < 256; ++i) EXPECT_GE(output::viridis(i / 255.0).g, output::viridis((i - 1) / 255.0).g) << i;
}

TEST(HeatMap, RefusesWhatCannotBeDrawn) {
    struct Case {
        const char* name;
        HeatMap map;
        bool refused;
    };
    // Every refused case starts as a copy of this map and spoils one property, so a refusal can be
    // traced to that property.
    HeatMap good = burst_map(4, 3, 1, 1);
    HeatMap empty = good;
    empty.frames = 0;
    HeatMap short_values = good;
    // Leaves 11 values where 4 x 3 = 12 are needed.
    short_values.values.pop_back();
    HeatMap no_finite = good;
    std::fill(no_finite.values.begin(), no_finite.values.end(), -INFINITY);
    HeatMap flat_time = good;
    flat_time.time = {1.0, 1.0};
    HeatMap reversed_frequency = good;
    reversed_frequency.frequency = {100.0, 0.0};
    const Case cases[] = {
        {"good", good, false},
        {"no frames", empty, true},
        {"values not frames x bins", short_values, true},
        {"no finite value", no_finite, true},
        {"empty time range", flat_time, true},
        {"reversed frequency range", reversed_frequency, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!output::heat_map_error(c.map).empty(), c.refused) << c.name;
    }
}

TEST(HeatMap, ScaleIsTheFiniteValuesOrTheOneGiven) {
    HeatMap map = burst_map(4, 3, 1, 1);
    // Indices 0 and 1 belong to frame 0, away from the burst at index 4. The other cells still
    // hold -80, so the low end stays there unless the infinity is let into the scale.
    map.values[0] = -INFINITY;  // the power 0 in dB
    map.values[1] = NAN;
    EXPECT_EQ(output::heat_map_scale(map).low, -80.0);
    EXPECT_EQ(output::heat_map_scale(map).high, 20.0);
    // A given range wins even though it is narrower than the values, which still run from -80 to
    // 20.
    map.value_range = output::ValueRange{-60.0, 0.0};
    EXPECT_EQ(output::heat_map_scale(map).low, -60.0);
    EXPECT_EQ(output::heat_map_scale(map).high, 0.0);
}

TEST(HeatMap, ABurstOfOneCellSurvivesTheReductionToPixels) {
    // 20000 frames and 2000 bins into a plot area of about 1100 x 700
    // pixels: the one loud cell must still show at full colour.
    const HeatMap map = burst_map(20000, 2000, 12345, 1234);
    // Roughly 18 frames and 3 bins share a pixel here. A mean over those 50 or so cells would
    // leave the burst near -78, almost the background colour, so the test holds only if the
    // loudest value wins.
    const output::Figure figure = output::heat_map_figure(map, 1200, 800);
    const output::FigureImage* image = first_image(figure);
    ASSERT_NE(image, nullptr);
    // The cast drops the fraction of the plot area's size; the extra one allows for a last, partly
    // covered pixel.
    EXPECT_LE(image->columns, static_cast<int>(figure.plot_area.width) + 1);
    EXPECT_LE(image->rows, static_cast<int>(figure.plot_area.height) + 1);
    const auto loud = std::count(image->cells.begin(), image->cells.end(), output::viridis(1.0));
    EXPECT_EQ(loud, 1);
    // It stands where its frame and bin say.
    const auto at = std::find(image->cells.begin(), image->cells.end(), output::viridis(1.0)) - image->cells.begin();
    // Cells run row by row from the top, so the remainder gives the column and the quotient the
    // row. Bin 0 is at the foot, hence the 1 - 1234 / 2000 = 0.383 expected below, within two
    // cells.
    const double column = static_cast<double>(at % image->columns) / image->columns;
    const double row = static_cast<double>(at / image->columns) / image->rows;
    EXPECT_NEAR(column, 12345.0 / 20000, 2.0 / image->columns);
    EXPECT_NEAR(row, 1 - 1234.0 / 2000, 2.0 / image->rows);
}

TEST(HeatMap, PngShowsTheCellsAtTheirPlaces) {
    const HeatMap map = burst_map(100, 50, 30, 40);
    const output::Figure figure = output::heat_map_figure(map, 900, 600);
    const output::DrawnPicture png = output::picture_bytes(figure, output::PictureFormat::png);
    ASSERT_EQ(png.error, "");
    const testsupport::RgbImage image = testsupport::read_rgb_png_bytes(png.bytes);
    ASSERT_EQ(image.width, 900);
    ASSERT_EQ(image.height, 600);
    const output::FigureRect& a = figure.plot_area;
    // The added half aims at the middle of the cell, clear of its edges. Bin 40 of 50 gives 40.5 /
    // 50 = 0.81 from the foot, which is 0.19 from the top.
    const auto loud = image.at(static_cast<int>(a.x + (30.5 / 100) * a.width),
                               static_cast<int>(a.y + (1 - 40.5 / 50) * a.height));
    EXPECT_EQ(loud.r, 253);
    EXPECT_EQ(loud.g, 231);
    EXPECT_EQ(loud.b, 37);
    const auto quiet = image.at(static_cast<int>(a.x + 0.7 * a.width), static_cast<int>(a.y + 0.5 * a.height));
    EXPECT_EQ(quiet.r, 68);
    EXPECT_EQ(quiet.g, 1);
    EXPECT_EQ(quiet.b, 84);
    // The colour bar right of the area (an em, 12 pixels here, beyond it):
    // yellow at its top, purple at its foot.
    const int bar_x = static_cast<int>(a.x + a.width + 12 + 7);
    // Sampled three pixels inside each end, where the colour has already moved a little, so the
    // checks are bounds and not exact values.
    const auto top = image.at(bar_x, static_cast<int>(a.y + 3));
    const auto foot = image.at(bar_x, static_cast<int>(a.y + a.height - 3));
    EXPECT_GT(top.r, 240);
    EXPECT_GT(top.g, 220);
    EXPECT_LT(foot.r, 80);
    EXPECT_LT(foot.g, 20);
}

TEST(HeatMap, SvgKeepsItsWordsAndEmbedsTheCells) {
    const HeatMap map = burst_map(100, 50, 30, 40);
    const output::DrawnPicture svg =
        output::picture_bytes(output::heat_map_figure(map, 900, 600), output::PictureFormat::svg);
    ASSERT_EQ(svg.error, "");
    // The closing tag and the bracket before each word make the match cover a whole text element:
    // a label of 120 would not pass for 20.
    for (const char* word : {">time (s)</text>", ">frequency (Hz)</text>", ">power (dB)</text>",
                             ">Spectrogram of burst.wav</text>", ">8000</text>", ">-80</text>", ">20</text>"}) {
        EXPECT_TRUE(testsupport::contains(svg.bytes, word)) << word;
    }
    EXPECT_TRUE(testsupport::contains(svg.bytes, "href=\"data:image/png;base64,"));
}

// The cells of a terminal line: every character but the escape sequences.
int shown_cells(const std::string& line) {
    int cells = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Skips to the 'm' that ends a colour sequence, and the outer loop then steps past it.
        // Sequences with another ending would swallow text up to the next 'm'.
        if (line[i] == '\x1b') {
            while (i < line.size() && line[i] != 'm') ++i;
            continue;
        }
        // UTF-8 continuation bytes are left out, so a three-byte block character counts once. Each
        // character is taken to be one cell wide.
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++cells;
    }
    return cells;
}

TEST(HeatMap, TerminalCellsInColourFitTheWindow) {
    const HeatMap map = burst_map(400, 300, 200, 150);
    for (auto depth : {output::ColourDepth::truecolor, output::ColourDepth::palette256}) {
        const std::string text = output::heat_map_text(map, {100, 30}, depth);
        const auto lines = testsupport::count_of(text, "\n");
        EXPECT_EQ(lines, 30u);
        std::size_t start = 0;
        // Colour sequences make a line far longer in bytes than in cells, so each line is cut at
        // its line feed and measured by shown_cells.
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            EXPECT_LE(shown_cells(text.substr(start, end - start)), 100) << text.substr(start, end - start);
        }
        for (const char* word : {"time (s)", "frequency (Hz)", "power (dB)", "8000", "-80", "Spectrogram"}) {
            EXPECT_TRUE(testsupport::contains(text, word)) << word;
        }
        if (depth == output::ColourDepth::truecolor) {
            EXPECT_TRUE(testsupport::contains(text, "38;2;253;231;37m"));  // the burst, as an upper half
            EXPECT_FALSE(testsupport::contains(text, "38;5;"));
        } else {
            EXPECT_TRUE(testsupport::contains(text, "38;5;"));
            EXPECT_FALSE(testsupport::contains(text, "38;2;"));
        }
    }
}

TEST(HeatMap, WithoutColoursTheCellsAreShades) {
    const HeatMap map = burst_map(40, 30, 20, 15);
    const std::string text = output::heat_map_text(map, {60, 20}, output::ColourDepth::none);
    // No escape byte at all may appear, which rules out every colour sequence whatever its depth.
    EXPECT_FALSE(testsupport::contains(text, "\x1b"));
    EXPECT_TRUE(testsupport::contains(text, "\u2588"));  // the burst, at full shade
    EXPECT_TRUE(testsupport::contains(text, "time (s)"));
}

}  // namespace
