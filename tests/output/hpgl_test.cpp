/*
 * Checks the HPGL text built for bar charts and line graphs, first as exact strings and then as
 * drawn by the hp2xx converter. Data points start at x = 1000 within a width of 8192 units, with y
 * from 350 to 7400 above an axis line at y = 320. The converter tests write a plot into a
 * temporary directory, run hp2xx there and read back its log, its PBM bitmap or both. Where
 * positions are checked, the axis found in the bitmap gives the scale from plotter units to
 * pixels, so calibration has to come before the pixel checks.
 */
#include "output/hpgl.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/input.h"
#include "platform/safe_file.h"
#include "support/console_script.h"
#include "support/fake_mouse.h"
#include "support/requirements.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_output_file;

// Against the range 0 to 1 these become y = 350 + 7050 * value: 350, 7400, 3875 and 2112 (from
// 2112.5). Four points over 8192 units stand 2048 apart.
const std::vector<double> four_points{0.0, 1.0, 0.5, 0.25};
const std::string start = "\x1b.(;IN;PU;PU;SP1;LT;PU;PU;";
const std::string axis = "PU;PU;PA1000,320;PD;PA9192,320;PU;PU;";

TEST(HpglPrimitives, WriteTheirPieces) {
    std::string plot;
    output::hpgl_begin(plot);
    EXPECT_EQ(plot, start);
    EXPECT_EQ(plot.size(), 26u);

    // The primitives append to the string they are given, so it is emptied between checks; the
    // "PD;" below stays in front for the same reason.
    plot.clear();
    output::hpgl_pen_up(plot);
    // -32768 here and 32767 below are the ends of the signed 16-bit range.
    output::hpgl_plot_to(plot, -32768, 7400);
    output::hpgl_pen_down_at(plot, 0, -5);
    EXPECT_EQ(plot, "PU;PU;PA-32768,7400;PU;PU;PA0,-5;PD;");

    std::string buffer = "PD;";
    output::hpgl_append_position(buffer, 32767, 12);
    EXPECT_EQ(buffer, "PD;PA32767,12;");
}

TEST(HpglCharts, FourPointBarChart) {
    EXPECT_EQ(output::hpgl_bar_chart_commands(four_points, 4, 0.0, 1.0),
              start + axis +
                  "PU;PU;PA1000,350;PD;PA1000,350;PU;PU;"
                  "PU;PU;PA3048,7400;PD;PA3048,350;PU;PU;"
                  "PU;PU;PA5096,3875;PD;PA5096,350;PU;PU;"
                  "PU;PU;PA7144,2112;PD;PA7144,350;PU;PU;");
}

TEST(HpglCharts, FourPointLineGraph) {
    EXPECT_EQ(output::hpgl_line_graph_commands(four_points, 4, 0.0, 1.0),
              start + axis + "PU;PU;PA1000,350;PD;PA3048,7400;PA5096,3875;PA7144,2112;PU;PU;");
}

TEST(HpglCharts, OnePointIsAPenDownWithoutMovement) {
    const std::vector<double> one{3.0};
    // 3.0 lies halfway between 2.0 and 4.0: 350 + 7050 / 2 = 3875.
    EXPECT_EQ(output::hpgl_line_graph_commands(one, 1, 2.0, 4.0),
              start + axis + "PU;PU;PA1000,3875;PD;PU;PU;");
    EXPECT_EQ(output::hpgl_bar_chart_commands(one, 1, 2.0, 4.0),
              start + axis + "PU;PU;PA1000,3875;PD;PA1000,350;PU;PU;");
}

TEST(HpglCharts, ValuesOutsideTheRangeStandAtTheEdges) {
    // -3.0 is held at 350 and 9.0 at 7400. With two points the x step is 8192 / 2 = 4096, hence
    // 5096.
    const std::vector<double> values{-3.0, 9.0};
    EXPECT_EQ(output::hpgl_line_graph_commands(values, 2, 0.0, 1.0),
              start + axis + "PU;PU;PA1000,350;PD;PA5096,7400;PU;PU;");
}

TEST(HpglCharts, FullSizeLineGraphStepsTwoUnits) {
    std::vector<double> values(4096);
    // Alternating 0 and 1 sends each step to the opposite edge, so a skipped or repeated point
    // would show in the text.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i % 2);
    const std::string plot = output::hpgl_line_graph_commands(values, 4096, 0.0, 1.0);

    EXPECT_EQ(plot.find('\n'), std::string::npos);
    EXPECT_EQ(plot.find('\r'), std::string::npos);
    // Points 4094 and 4095 stand at 1000 + 2 * 4094 = 9188 and 9190.
    const std::string tail = "PA9188,350;PA9190,7400;PU;PU;";
    // Must stop the test here: on a shorter plot the unsigned subtraction below would wrap and
    // substr would throw.
    ASSERT_GE(plot.size(), tail.size());
    EXPECT_EQ(plot.substr(plot.size() - tail.size()), tail);
    EXPECT_NE(plot.find("PD;PA1002,7400;PA1004,350;"), std::string::npos);
}

// --- An independent interpreter reads the plot ---------------------------

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bits;
    // Pixels outside the bitmap read as unset, so callers may probe past the edges, and a default
    // Bitmap with no bits is never indexed.
    bool at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        // Rows are padded to whole bytes, with the leftmost pixel in the highest bit. A width of
        // 10 takes 2 bytes a row, and x = 9 is bit 6 of the second byte.
        const int row_bytes = (width + 7) / 8;
        return (bits[y * row_bytes + x / 8] >> (7 - x % 8)) & 1;
    }
    // Searches a square of 2 * reach + 1 pixels a side, which allows for rounding in the converter
    // and in the calibration.
    bool near(int x, int y, int reach) const {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (at(x + dx, y + dy)) return true;
        return false;
    }
};

// Gives nullopt for a wrong magic number, a size that is not positive or too little pixel data.
std::optional<Bitmap> read_pbm(const fs::path& path) {
    std::istringstream in(read_output_file(path));
    std::string magic;
    Bitmap bitmap;
    in >> magic >> bitmap.width >> bitmap.height;
    if (magic != "P4" || bitmap.width <= 0 || bitmap.height <= 0) return std::nullopt;
    in.get();  // the single blank after the header
    const std::size_t size = static_cast<std::size_t>((bitmap.width + 7) / 8) * bitmap.height;
    bitmap.bits.resize(size);
    // The pixels need an unformatted read, since >> would skip data bytes that happen to equal
    // white space.
    in.read(reinterpret_cast<char*>(bitmap.bits.data()), static_cast<std::streamsize>(size));
    if (static_cast<std::size_t>(in.gcount()) != size) return std::nullopt;
    return bitmap;
}

struct Rendering {
    std::string log;
    Bitmap bitmap;
};

class Hp2xx : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::have_program("/usr/bin/hp2xx");
    }

    // Converts the plot to a 100 x 100 mm bitmap of the plotter square
    // 0..10000 at 75 dpi, so both axes share one scale.
    Rendering render(const std::string& plot) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // hp2xx opens it.
        std::ofstream(dir_ / "plot.hpgl", std::ios::binary) << plot;
        const std::string command = "cd '" + dir_.string() +
                                    "' && hp2xx -m pbm -f plot.pbm -l plot.log -x 0 -X 10000 "
                                    "-y 0 -Y 10000 -w 100 -h 100 -d 75 plot.hpgl "
                                    "</dev/null >/dev/null 2>stderr.txt";
        const int status = std::system(command.c_str());
        // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be
        // used in a function that returns a Rendering.
        EXPECT_EQ(status, 0) << read_output_file(dir_ / "stderr.txt");
        Rendering rendering;
        rendering.log = read_output_file(dir_ / "plot.log");
        const auto bitmap = read_pbm(dir_ / "plot.pbm");
        EXPECT_TRUE(bitmap.has_value());
        // Without a readable bitmap the default empty one is returned. find_axis then yields a
        // scale of 0, and the caller's ASSERT_GT ends the test.
        if (bitmap) rendering.bitmap = *bitmap;
        return rendering;
    }

    // Members are initialised in order of declaration, so temp_ has to stay ahead of dir_, which
    // takes its path.
    const testsupport::TempDir temp_{"korvane-hpgl"};
    const fs::path dir_ = temp_.path;
};

// The axis line is the only long horizontal run; its ends are plotter
// x = 1000 and 9192 at y = 320, which fixes the scale for the rest.
struct Calibration {
    int row = -1, left = -1, right = -1;
    double scale = 0.0;
    // Adding 0.5 rounds to the nearest pixel for x from 1000 up. At a scale of 0.03, x = 3048
    // gives left + 61.
    int column_of(int x) const { return left + static_cast<int>((x - 1000) * scale + 0.5); }
    // Bitmap rows count downwards while plotter y grows upwards, hence the subtraction.
    int row_of(int y) const { return row - static_cast<int>((y - 320) * scale + 0.5); }
};

// Takes the row with the most set pixels as the axis. A blank bitmap leaves row, left and right at
// -1 and the scale at 0.
Calibration find_axis(const Bitmap& bitmap) {
    Calibration best;
    int best_run = 0;
    for (int y = 0; y < bitmap.height; ++y) {
        int first = -1, last = -1, count = 0;
        for (int x = 0; x < bitmap.width; ++x) {
            if (bitmap.at(x, y)) {
                if (first < 0) first = x;
                last = x;
                ++count;
            }
        }
        // The strict comparison keeps the topmost of equally full rows; the loop below then walks
        // down through the line's thickness.
        if (count > best_run) {
            best_run = count;
            best = {y, first, last, 0.0};
        }
    }
    // Prefer the lowest row of a thick line.
    while (best.row + 1 < bitmap.height && bitmap.at((best.left + best.right) / 2, best.row + 1))
        ++best.row;
    // The axis is 9192 - 1000 = 8192 plotter units long.
    best.scale = (best.right - best.left) / 8192.0;
    return best;
}

void expect_clean_log(const std::string& log) {
    EXPECT_NE(log.find("HPGL command(s) ignored: 0"), std::string::npos) << log;
    EXPECT_NE(log.find("Unexpected event(s):  0"), std::string::npos) << log;
}

TEST_F(Hp2xx, DrawsTheBarChart) {
    const Rendering r = render(output::hpgl_bar_chart_commands(four_points, 4, 0.0, 1.0));
    expect_clean_log(r.log);
    const Calibration axis = find_axis(r.bitmap);
    // 100 mm at 75 dpi is about 295 pixels for 10000 units, so a scale near 0.03 is expected.
    ASSERT_GT(axis.scale, 0.02);
    // Bars at 3048 (to 7400), 5096 (to 3875) and 7144 (to 2112), each down to 350.
    const struct {
        int x, top;
    } bars[] = {{3048, 7400}, {5096, 3875}, {7144, 2112}};
    for (const auto& bar : bars) {
        const int column = axis.column_of(bar.x);
        EXPECT_TRUE(r.bitmap.near(column, axis.row_of(bar.top), 2)) << bar.x;
        EXPECT_TRUE(r.bitmap.near(column, axis.row_of((bar.top + 350) / 2), 1)) << bar.x;
        EXPECT_TRUE(r.bitmap.near(column, axis.row_of(350), 1)) << bar.x;
        // 400 units are about 12 pixels, well beyond the reach of 2, so a bar drawn too tall is
        // caught.
        EXPECT_FALSE(r.bitmap.near(column, axis.row_of(bar.top + 400), 2)) << bar.x;
    }
    // Nothing between the bars.
    EXPECT_FALSE(r.bitmap.near(axis.column_of(4072), axis.row_of(2000), 3));
}

TEST_F(Hp2xx, DrawsTheLineGraph) {
    const Rendering r = render(output::hpgl_line_graph_commands(four_points, 4, 0.0, 1.0));
    expect_clean_log(r.log);
    const Calibration axis = find_axis(r.bitmap);
    ASSERT_GT(axis.scale, 0.02);
    const int vertices[][2] = {{1000, 350}, {3048, 7400}, {5096, 3875}, {7144, 2112}};
    for (const auto& v : vertices)
        EXPECT_TRUE(r.bitmap.near(axis.column_of(v[0]), axis.row_of(v[1]), 2)) << v[0];
    // Midpoints of the segments, and nothing right of the last point.
    EXPECT_TRUE(r.bitmap.near(axis.column_of(2024), axis.row_of(3875), 2));
    // Halfway from (5096, 3875) to (7144, 2112).
    EXPECT_TRUE(r.bitmap.near(axis.column_of(6120), axis.row_of(2993), 2));
    EXPECT_FALSE(r.bitmap.near(axis.column_of(8168), axis.row_of(2112), 3));
}

}  // namespace

// --- A written plot, read by hp2xx ---------------------------------------

namespace {

class HpglPlotFile : public ::testing::Test {
protected:
    const testsupport::TempDir temp_{"korvane-hpgl"};
    const fs::path dir_ = temp_.path;
};

TEST_F(HpglPlotFile, Hp2xxReadsAWrittenPlot) {
    if (!testsupport::have_program("/usr/bin/hp2xx")) return;
    std::vector<double> values(4096);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = std::sin(i / 300.0);
    // The sampled sine comes close to 1 without reaching it exactly; this point makes the upper
    // limit of 7400 in the log certain.
    values[2048] = 1.0;  // the top of the plot area
    std::ofstream(dir_ / "wave.hpgl", std::ios::binary) << output::hpgl_line_graph_commands(values, 4096, -1.0, 1.0);
    const std::string command = "cd '" + dir_.string() +
                                "' && hp2xx -m pbm -f wave.pbm -l wave.log wave.hpgl "
                                "</dev/null >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string log = read_output_file(dir_ / "wave.log");
    EXPECT_NE(log.find("HPGL command(s) ignored: 0"), std::string::npos) << log;
    EXPECT_NE(log.find("Unexpected event(s):  0"), std::string::npos) << log;
    // The plot spans from the axis start to its end, and from the axis line
    // to the top of the plot area.
    EXPECT_NE(log.find("Coordinate range: (1000, 320) ... (9192, 7400)"), std::string::npos) << log;
    EXPECT_TRUE(read_pbm(dir_ / "wave.pbm").has_value());
}

}  // namespace
