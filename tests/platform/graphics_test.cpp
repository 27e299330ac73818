// The canvas, its lines and its encodings for the terminal and for PNG.
#include "platform/graphics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/png_reader.h"
#include "support/temp_directory.h"

namespace {

using platform::Canvas;

// Collects pixels row by row from the top and left to right within a row, so a hand-written list
// can be compared with the result only if it has the same order. A colour other than 0 counts as
// lit.
std::vector<std::pair<int, int>> lit_pixels(const Canvas& canvas) {
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            if (platform::pixel_at(canvas, x, y) != 0) lit.emplace_back(x, y);
        }
    }
    return lit;
}

// The ideal line through the end points, checked with exact integer sums:
// along the major axis every step has exactly one pixel, lying within half
// a pixel of the ideal line on the minor axis.
void expect_ideal_line(const Canvas& canvas, int x0, int y0, int x1, int y1) {
    const auto lit = lit_pixels(canvas);
    const long long dx = x1 - x0, dy = y1 - y0;
    // A tie counts as x-major, so an exact diagonal steps along x. The longer extent gives the
    // number of steps, and both ends are included: (0,0) to (5,2) has 5 steps and must light 6
    // pixels.
    const bool x_major = std::llabs(dx) >= std::llabs(dy);
    const long long steps = x_major ? std::llabs(dx) : std::llabs(dy);
    ASSERT_EQ(lit.size(), static_cast<std::size_t>(steps + 1)) << x0 << ',' << y0 << " - " << x1 << ',' << y1;
    std::vector<int> seen(static_cast<std::size_t>(steps + 1), 0);
    for (auto [x, y] : lit) {
        const long long major = x_major ? x - x0 : y - y0;
        const long long minor = x_major ? y - y0 : x - x0;
        const long long d = x_major ? dx : dy;
        const long long n = x_major ? dy : dx;
        // Turns the offset into a step counted from the start point, whichever way the line runs.
        // For (5,2) to (0,0), d is -5 and the pixel at x = 2 has major -3, which is step 3.
        const long long step = d >= 0 ? major : -major;
        ASSERT_GE(step, 0);
        ASSERT_LE(step, steps);
        ++seen[static_cast<std::size_t>(step)];
        // d is the larger extent, so it is zero only when both ends coincide. Otherwise the
        // half-pixel rule is multiplied by 2 * d to avoid a division: on (0,0) to (5,2) the pixel
        // (2,1) gives 2 * 1 * 5 - 2 * 2 * 2 = 2, within the limit of 5.
        if (d != 0) {
            // |minor - major * n / d| <= 1/2
            EXPECT_LE(std::llabs(2 * minor * d - 2 * major * n), std::llabs(d))
                << "pixel " << x << ',' << y << " of " << x0 << ',' << y0 << " - " << x1 << ',' << y1;
        } else {
            EXPECT_EQ(minor, 0);
        }
    }
    for (int count : seen) EXPECT_EQ(count, 1);
    EXPECT_NE(platform::pixel_at(canvas, x0, y0), 0);
    EXPECT_NE(platform::pixel_at(canvas, x1, y1), 0);
}

TEST(DrawLine, HandWorkedLines) {
    struct Case {
        int x0, y0, x1, y1;
        std::vector<std::pair<int, int>> pixels;  // in row-major order
    };
    // The second and third cases are one line drawn from either end and must light the same
    // pixels. Its ideal y is 0.8 at x = 2 and 1.2 at x = 3, so both round to row 1.
    const Case cases[] = {
        {3, 3, 3, 3, {{3, 3}}},
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {5, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {1, 4, 1, 1, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {0, 3, 3, 0, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
        {2, 0, 0, 0, {{0, 0}, {1, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        Canvas canvas = platform::make_canvas(8, 6);
        platform::draw_line(canvas, c.x0, c.y0, c.x1, c.y1, platform::default_colour);
        EXPECT_EQ(lit_pixels(canvas), c.pixels) << c.x0 << ',' << c.y0 << " - " << c.x1 << ',' << c.y1;
    }
}

TEST(DrawLine, EveryDirectionFollowsTheIdealLine) {
    std::mt19937 random(12345);
    // Both bounds are inclusive and match the 40 by 40 canvas, so no line is clipped;
    // expect_ideal_line counts the pixels of the whole line and would fail on a clipped one.
    std::uniform_int_distribution<int> coordinate(0, 39);
    for (int trial = 0; trial < 400; ++trial) {
        const int x0 = coordinate(random), y0 = coordinate(random);
        const int x1 = coordinate(random), y1 = coordinate(random);
        Canvas canvas = platform::make_canvas(40, 40);
        platform::draw_line(canvas, x0, y0, x1, y1, platform::default_colour);
        expect_ideal_line(canvas, x0, y0, x1, y1);
        // An ASSERT in the helper returns only from the helper, so the loop has to stop itself
        // after a failure.
        if (HasFatalFailure()) return;
    }
}

// Clipping must keep exactly the pixels the unclipped line has inside the
// canvas: the same line drawn on a large canvas, shifted, is the oracle.
TEST(DrawLine, ClippedToTheCanvas) {
    struct Case {
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {-5, -3, 20, 12}, {-20, 4, 30, 5},   {4, -30, 6, 40},  {12, 0, 30, 30}, {-8, -8, -1, -1},
        {10, 8, 14, 30},  {-6, 10, 15, -12}, {0, 0, 9, 7},     {9, 7, 0, 0},    {-1, 0, -1, 7},
        {10, 3, 10, 3},   {0, 8, 9, 8},      {-40, -40, 49, 47}, {9, -1, 0, -1},
    };
    // The margin must hold all the coordinates above once shifted, or the large canvas would clip
    // too and stop being an oracle. They run from -40 to 49, so with 50 added they lie between 10
    // and 99, inside 110 by 108 pixels.
    constexpr int width = 10, height = 8, margin = 50;
    for (const Case& c : cases) {
        Canvas small = platform::make_canvas(width, height);
        platform::draw_line(small, c.x0, c.y0, c.x1, c.y1, platform::default_colour);
        Canvas large = platform::make_canvas(width + 2 * margin, height + 2 * margin);
        platform::draw_line(large, c.x0 + margin, c.y0 + margin, c.x1 + margin, c.y1 + margin,
                            platform::default_colour);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                EXPECT_EQ(platform::pixel_at(small, x, y), platform::pixel_at(large, x + margin, y + margin))
                    << "pixel " << x << ',' << y << " of " << c.x0 << ',' << c.y0 << " - " << c.x1 << ',' << c.y1;
            }
        }
    }
}

// The first line is 65535 steps long, more than a signed 16-bit difference can hold, and crosses
// the canvas in row 240. The other two lie wholly outside and must add nothing to its 640 pixels.
TEST(DrawLine, FarCoordinatesOfTheSixteenBitRange) {
    Canvas canvas = platform::make_canvas(640, 480);
    platform::draw_line(canvas, -32768, 240, 32767, 240, platform::default_colour);
    platform::draw_line(canvas, -32768, -32768, -32768, 32767, platform::default_colour);
    platform::draw_line(canvas, 32767, 32767, 32767, 32767, platform::default_colour);
    const auto lit = lit_pixels(canvas);
    ASSERT_EQ(lit.size(), 640u);
    for (auto [x, y] : lit) EXPECT_EQ(y, 240);
    // Out-of-canvas reads and writes are harmless.
    platform::set_pixel(canvas, -1, 0, 1);
    platform::set_pixel(canvas, 640, 0, 1);
    EXPECT_EQ(platform::pixel_at(canvas, -1, 0), 0);
    EXPECT_EQ(platform::pixel_at(canvas, 0, 480), 0);
}

// Pixels go in through set_pixel, which ignores coordinates off the canvas, so a mistyped position
// in a test case is dropped without an error.
Canvas canvas_with(int width, int height, std::initializer_list<std::pair<int, int>> pixels) {
    Canvas canvas = platform::make_canvas(width, height);
    for (auto [x, y] : pixels) platform::set_pixel(canvas, x, y, platform::default_colour);
    return canvas;
}

// Expected texts place the cursor by one-based row and column, then print cells of 2 by 4 dots.
// Blank cells before the first lit one are skipped by the cursor position, and blank ones between
// lit cells become spaces. In "second row", pixel (5,7) falls into cell column 5 / 2 = 2 and row 7
// / 4 = 1, hence 2;3.
TEST(Braille, SmallCanvases) {
    struct Case {
        const char* what;
        Canvas canvas;
        platform::TerminalSize cells;
        std::string expected;
    };
    // In "reduced line" pixel row 4 of 8 maps to dot row 4 * 4 / 8 = 2, the third of the cell, and
    // fills both its dots.
    const Case cases[] = {
        {"blank", platform::make_canvas(8, 8), {80, 24}, ""},
        {"full cell", canvas_with(2, 4, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}),
         {80, 24}, "\x1b[1;1H⣿"},
        {"dot 1", canvas_with(2, 4, {{0, 0}}), {80, 24}, "\x1b[1;1H⠁"},
        {"dot 3", canvas_with(2, 4, {{0, 2}}), {80, 24}, "\x1b[1;1H⠄"},
        {"dot 4", canvas_with(2, 4, {{1, 0}}), {80, 24}, "\x1b[1;1H⠈"},
        {"dot 7", canvas_with(2, 4, {{0, 3}}), {80, 24}, "\x1b[1;1H⡀"},
        {"dot 8", canvas_with(2, 4, {{1, 3}}), {80, 24}, "\x1b[1;1H⢀"},
        {"left cell blank", canvas_with(4, 4, {{3, 0}}), {80, 24}, "\x1b[1;2H⠈"},
        {"second row", canvas_with(6, 8, {{0, 0}, {5, 7}}), {80, 24}, "\x1b[1;1H⠁\x1b[2;3H⢀"},
        {"gap within a row", canvas_with(6, 4, {{0, 0}, {5, 0}}), {80, 24}, "\x1b[1;1H⠁ ⠈"},
        {"odd size", canvas_with(3, 5, {{2, 4}}), {80, 24}, "\x1b[2;2H⠁"},
        // 8 x 8 pixels into one cell: 4 columns and 2 rows of pixels a dot.
        {"reduced corner", canvas_with(8, 8, {{7, 7}}), {1, 1}, "\x1b[1;1H⢀"},
        {"reduced two pixels one dot", canvas_with(8, 8, {{0, 0}, {3, 1}}), {1, 1}, "\x1b[1;1H⠁"},
        {"reduced line", canvas_with(8, 8, {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}}),
         {1, 1}, "\x1b[1;1H⠤"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::braille_text(platform::braille_cells(c.canvas, c.cells)), c.expected) << c.what;
    }
}

TEST(Braille, EveryPixelLightsExactlyOneDotInOrder) {
    // A canvas that does not divide evenly into the dots.
    constexpr int width = 37, height = 23;
    // At one pixel a dot this canvas needs 19 by 6 cells, so 18 by 5 is one short each way, 1 by 1
    // is the strongest reduction and 80 by 24 needs none.
    const platform::TerminalSize sizes[] = {{5, 3}, {7, 2}, {18, 5}, {80, 24}, {1, 1}};
    for (const auto size : sizes) {
        int previous_x = -1, previous_y = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const auto cells = platform::braille_cells(canvas_with(width, height, {{x, y}}), size);
                ASSERT_LE(cells.columns, size.columns);
                ASSERT_LE(cells.rows, size.rows);
                int dots = 0, dot_x = -1, dot_y = -1;
                for (int row = 0; row < cells.rows; ++row) {
                    for (int column = 0; column < cells.columns; ++column) {
                        const int bits = cells.bits[static_cast<std::size_t>(row * cells.columns + column)];
                        for (int bit = 0; bit < 8; ++bit) {
                            if (!(bits & (1 << bit))) continue;
                            ++dots;
                            // Braille dots are not numbered row by row: bits 0 to 2 go down the
                            // left column, 3 to 5 down the right, and 6 and 7 form the bottom row.
                            // Bit 4 in cell column 3, row 1 is therefore dot (7,5).
                            static constexpr int bit_x[8] = {0, 0, 0, 1, 1, 1, 0, 1};
                            static constexpr int bit_y[8] = {0, 1, 2, 0, 1, 2, 3, 3};
                            dot_x = column * 2 + bit_x[bit];
                            dot_y = row * 4 + bit_y[bit];
                        }
                    }
                }
                ASSERT_EQ(dots, 1) << "pixel " << x << ',' << y;
                // Dots keep the order of the pixels, so a line stays a line.
                if (x > 0) {
                    // Equal is allowed because several pixels share a dot once the canvas is
                    // reduced.
                    EXPECT_GE(dot_x, previous_x);
                }
                if (x == 0 && y > 0) {
                    EXPECT_GE(dot_y, previous_y);
                }
                previous_x = dot_x;
                if (x == 0) previous_y = dot_y;
            }
        }
    }
}

// Cursor moves and printed cells of a Braille text: row, first column and
// the number of characters written there.
struct BrailleRun {
    int row, column, length;
};

std::vector<BrailleRun> parse_braille(const std::string& text) {
    std::vector<BrailleRun> runs;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\x1b') {
            int row = 0, column = 0, used = 0;
            // %n stores the number of bytes read and is not counted in the result, hence 2. It is
            // reached only after the final H has matched, so on a malformed sequence used stays 0
            // and the loop ends instead of spinning on the same byte.
            EXPECT_EQ(std::sscanf(text.c_str() + at, "\x1b[%d;%dH%n", &row, &column, &used), 2);
            if (used == 0) break;
            runs.push_back({row, column, 0});
            at += static_cast<std::size_t>(used);
            continue;
        }
        EXPECT_FALSE(runs.empty());
        EXPECT_NE(text[at], '\n');
        EXPECT_NE(text[at], '\r');
        // EXPECT_FALSE records the failure but goes on, and back() on an empty vector is
        // undefined, so text before the first cursor move has to end the loop.
        if (runs.empty()) break;
        ++runs.back().length;
        // Braille characters take three bytes in UTF-8 and the blank between cells takes one; both
        // count as one character on the screen.
        at += static_cast<unsigned char>(text[at]) >= 0x80 ? 3 : 1;
    }
    return runs;
}

TEST(Braille, ChartFitsOneScreenful) {
    // A frame round the whole canvas lights the outermost cells.
    Canvas canvas = platform::make_canvas(640, 480);
    platform::draw_line(canvas, 0, 0, 639, 0, 1);
    platform::draw_line(canvas, 639, 0, 639, 479, 1);
    platform::draw_line(canvas, 639, 479, 0, 479, 1);
    platform::draw_line(canvas, 0, 479, 0, 0, 1);
    platform::draw_line(canvas, 0, 0, 639, 479, 1);
    const platform::TerminalSize sizes[] = {{80, 24}, {132, 43}, {40, 10}, {1, 1}, {400, 200}, {81, 25}};
    for (const auto size : sizes) {
        const auto runs = parse_braille(platform::braille_text(platform::braille_cells(canvas, size)));
        // With 2 by 4 dots to a cell the canvas fills at most 640 / 2 = 320 by 480 / 4 = 120
        // cells, even in the 400 by 200 terminal.
        const int cells_wide = std::min(size.columns, 320);
        const int cells_high = std::min(size.rows, 120);
        // The left edge of the frame lights the first cell of each row and gaps are printed as
        // spaces, so a row is exactly one run, starting in column 1.
        ASSERT_EQ(runs.size(), static_cast<std::size_t>(cells_high)) << size.columns << 'x' << size.rows;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].row, static_cast<int>(i) + 1);
            EXPECT_EQ(runs[i].column, 1);
            EXPECT_GE(runs[i].length, 1);
            EXPECT_LE(runs[i].column + runs[i].length - 1, size.columns);
        }
        // The top and bottom edges span the width the chart uses.
        EXPECT_EQ(runs.front().length, cells_wide);
        EXPECT_EQ(runs.back().length, cells_wide);
    }
}

// An independent reader of the sixel images this library writes.
Canvas decode_sixel(const std::string& image) {
    const std::string head = "\x1bP9;1;0q\"1;1;";
    EXPECT_EQ(image.compare(0, head.size(), head), 0);
    EXPECT_EQ(image.substr(image.size() - 2), "\x1b\\");
    std::size_t at = head.size();
    int width = 0, height = 0, used = 0;
    EXPECT_EQ(std::sscanf(image.c_str() + at, "%d;%d%n", &width, &height, &used), 2);
    at += static_cast<std::size_t>(used);
    Canvas canvas = platform::make_canvas(width, height);
    // Counts how often each pixel is painted, because the finished canvas alone would not show a
    // pixel painted twice or a black one left unpainted.
    std::vector<int> painted(static_cast<std::size_t>(width * height), 0);
    int colour = 0, x = 0, band = 0;
    const std::size_t end = image.size() - 2;
    while (at < end) {
        const char c = image[at];
        if (c == '#') {
            int number = 0, n = 0;
            std::sscanf(image.c_str() + at + 1, "%d%n", &number, &n);
            at += 1 + static_cast<std::size_t>(n);
            // The byte after the number tells a definition from a selection: "#1;2;100;100;100"
            // defines colour 1, while "#1" followed by data selects it.
            if (image[at] == ';') {  // a colour definition
                int r = 0, g = 0, b = 0, kind = 0;
                std::sscanf(image.c_str() + at, ";%d;%d;%d;%d%n", &kind, &r, &g, &b, &n);
                EXPECT_EQ(kind, 2);
                EXPECT_EQ(r + g + b, number == 0 ? 0 : 300);
                at += static_cast<std::size_t>(n);
            } else {
                colour = number;
            }
            continue;
        }
        int repeat = 1;
        if (c == '!') {
            int n = 0;
            std::sscanf(image.c_str() + at + 1, "%d%n", &repeat, &n);
            at += 1 + static_cast<std::size_t>(n);
        }
        const char data = image[at++];
        // '$' goes back to the left edge of the same strip, so a second colour can fill what the
        // first left out; '-' moves on to the strip six rows below.
        if (data == '$') {
            x = 0;
        } else if (data == '-') {
            x = 0;
            band += 6;
        } else {
            EXPECT_GE(data, '?');
            EXPECT_LE(data, '~');
            for (int r = 0; r < repeat; ++r, ++x) {
                for (int k = 0; k < 6; ++k) {
                    // A data character is 63 plus one bit for each of six rows, bit 0 on top: 'A'
                    // is 65, which leaves 2, and paints only the second row.
                    if (!((data - 63) & (1 << k))) continue;
                    EXPECT_LT(x, width);
                    // The last strip may have fewer than six rows, and the bits below the image
                    // must then be clear. At height 41 the seventh strip starts at row 36 and has
                    // five rows.
                    EXPECT_LT(band + k, height);
                    if (x >= width || band + k >= height) continue;
                    platform::set_pixel(canvas, x, band + k, static_cast<std::uint8_t>(colour));
                    ++painted[static_cast<std::size_t>((band + k) * width + x)];
                }
            }
        }
    }
    for (int count : painted) EXPECT_EQ(count, 1);  // black or white, once
    return canvas;
}

TEST(Sixel, SmallImagesExactly) {
    // Black comes first: column 0 is unlit in row 1 only, which gives 'A', column 1 in both rows,
    // 'B', and column 2 in row 0, '@'. After '$' white fills the rest as "@?A", where '?' paints
    // nothing.
    EXPECT_EQ(platform::sixel_image(canvas_with(3, 2, {{0, 0}, {2, 1}})),
              "\x1bP9;1;0q\"1;1;3;2#0;2;0;0;0#1;2;100;100;100#0AB@$#1@?A\x1b\\");
    EXPECT_EQ(platform::sixel_image(canvas_with(10, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0},
                                                        {7, 0}, {8, 0}, {9, 0}})),
              "\x1bP9;1;0q\"1;1;10;1#0;2;0;0;0#1;2;100;100;100#0$#1!10@\x1b\\");
}

TEST(Sixel, ReadsBackAsTheCanvas) {
    std::mt19937 random(99);
    Canvas canvas = platform::make_canvas(97, 41);
    std::uniform_int_distribution<int> x(-10, 106), y(-10, 50);
    // The end points reach up to 10 pixels past the canvas, so clipped lines are encoded too.
    // Colour 1 is needed because decode_sixel stores the sixel colour number, 0 or 1, as the
    // pixel.
    for (int i = 0; i < 30; ++i) platform::draw_line(canvas, x(random), y(random), x(random), y(random), 1);
    EXPECT_EQ(decode_sixel(platform::sixel_image(canvas)).pixels, canvas.pixels);
}

TEST(ReduceCanvas, NoLitPixelIsLostAndSmallCanvasesStay) {
    Canvas canvas = platform::make_canvas(640, 480);
    platform::draw_line(canvas, 3, 5, 3, 400, 1);
    platform::draw_line(canvas, 10, 477, 600, 477, 1);
    // A pixel maps to x * 100 / 640 and y * 50 / 480, rounded down: row 400 lands in 41, row 477
    // in 49, and columns 10 to 600 land in 1 to 93.
    const Canvas reduced = platform::reduce_canvas(canvas, 100, 50);
    EXPECT_EQ(reduced.width, 100);
    EXPECT_EQ(reduced.height, 50);
    const auto lit = lit_pixels(reduced);
    // The vertical line: column 3 * 100 / 640 = 0, rows 0 to 41; the
    // horizontal one: row 49, columns 1 to 93.
    std::size_t vertical = 0, horizontal = 0;
    for (auto [px, py] : lit) {
        if (px == 0) ++vertical;
        if (py == 49) ++horizontal;
    }
    EXPECT_EQ(vertical, 42u);
    EXPECT_EQ(horizontal, 93u);
    EXPECT_EQ(lit.size(), 42u + 93u);
    EXPECT_EQ(platform::reduce_canvas(canvas, 2000, 2000).pixels, canvas.pixels);
}

TEST(Png, SnapshotReadsBackAsTheCanvas) {
    const testsupport::TempDir temp("korvane-graphics");
    const std::string dir = temp.path.string();
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{640, 480}, Size{720, 348}, Size{640, 200}, Size{1, 1}}) {
        Canvas canvas = platform::make_canvas(size.width, size.height);
        platform::draw_line(canvas, 64, size.height - 20, 576, 15, 1);
        platform::draw_line(canvas, 0, 0, size.width - 1, 0, 1);
        platform::draw_line(canvas, size.width - 1, size.height - 1, size.width - 1, size.height - 1, 1);
        // The name is asked for anew in each pass and depends on the files already there, so the
        // four sizes become 0001 to 0004; the check after the loop relies on that.
        const std::string path = platform::next_snapshot_path(dir);
        ASSERT_EQ(platform::write_png(path, canvas), 0);
        EXPECT_EQ(testsupport::read_png(path).width, size.width);
        EXPECT_EQ(testsupport::read_png(path).pixels, canvas.pixels);
    }
    EXPECT_TRUE(std::filesystem::exists(dir + "/chart-0004.png"));
}

// The image made in memory is the very file write_png writes.
TEST(Png, ImageInMemoryIsTheSnapshotFile) {
    const testsupport::TempDir temp("korvane-graphics");
    Canvas canvas = platform::make_canvas(640, 480);
    platform::draw_line(canvas, 64, 460, 576, 30, 1);
    const std::string path = temp.path.string() + "/chart.png";
    ASSERT_EQ(platform::write_png(path, canvas), 0);
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(platform::png_image(canvas), written);
    EXPECT_EQ(platform::png_image(platform::Canvas{}), "");
}

TEST(Png, NeverReplacesAFileAndLeavesNothingOnFailure) {
    const testsupport::TempDir temp("korvane-graphics");
    const std::string dir = temp.path.string();
    const std::string path = dir + "/chart-0001.png";
    {
        // Leaves four bytes in the way, so the size check below shows that the refused write
        // neither replaced nor emptied the file. Closing it flushes the text before that check.
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("keep", file);
        std::fclose(file);
    }
    const Canvas canvas = canvas_with(4, 4, {{1, 1}});
    EXPECT_EQ(platform::write_png(path, canvas), EEXIST);
    EXPECT_EQ(std::filesystem::file_size(path), 4u);
    // The error number comes back to the caller, and the missing directory is not created on the
    // way.
    EXPECT_EQ(platform::write_png(dir + "/missing/chart-0001.png", canvas), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
}

TEST(Png, NextSnapshotNumberFollowsTheHighest) {
    const testsupport::TempDir temp("korvane-graphics");
    const std::string dir = temp.path.string();
    EXPECT_EQ(platform::next_snapshot_path(dir), dir + "/chart-0001.png");
    // Only 0001 and 0007 count here. The others have no digits, another ending, something after
    // the ending, another prefix or a sign before the number. The next is therefore 8, and the gap
    // from 2 to 6 stays unfilled.
    for (const char* name : {"chart-0001.png", "chart-0007.png", "chart-x.png", "chart-0009.txt", "chart-0012.png.bak",
                             "other-0020.png", "chart-+30.png"}) {
        std::FILE* file = std::fopen((dir + "/" + name).c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    EXPECT_EQ(platform::next_snapshot_path(dir), dir + "/chart-0008.png");
    // Four digits are the least width, not a limit: after 9999 the number grows to five digits.
    std::fclose(std::fopen((dir + "/chart-9999.png").c_str(), "w"));
    EXPECT_EQ(platform::next_snapshot_path(dir), dir + "/chart-10000.png");
}

}  // namespace
