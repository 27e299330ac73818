// korvane plot, run as a user runs it: SVG read by an XML parser (the
// words at their ticks) and drawn by a real renderer, PDF drawn by
// poppler, PNG read back with libpng, each with the series where its
// values say; the terminal drawing under the emulator with its labels,
// legend and colours, a single spike in 2^20 points kept; bad input
// refused in one line with no picture left behind.
#include <gtest/gtest.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/korvane.h"
#include "support/sound_files.h"
#include "support/png_reader.h"
#include "support/pty_session.h"
#include "support/requirements.h"
#include "support/temp_dir.h"
#include "support/text_count.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testsupport::contains;

// y = x from 0 to 10 in steps of 0.01: a line from the bottom left corner
// of the plot area to its top right.
std::string ramp_csv() {
    // Counting in whole steps and multiplying keeps rounding errors from adding up: row 250 is 2.5
    // and row 1000 ends the ramp at 10. The header matters too: the tests look for "time (s)" and
    // "volts" made from it.
    std::string text = "time,volts\n";
    for (int i = 0; i <= 1000; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%g,%g\n", i * 0.01, i * 0.01);
        text += line;
    }
    return text;
}

// A data file of 2^20 points, 0 but for one 1 at `spike`.
std::string spike_data_file(std::size_t spike) {
    // The header starts with the count, 1048576, so the number of value lines below must stay
    // equal to n. `spike` counts from 0 and must be less than n; a larger one gives a file of
    // zeros alone.
    const std::size_t n = std::size_t{1} << 20;
    std::string text = std::to_string(n) + " 0 1\n";
    // A value takes two bytes, its digit and the line end, and 32 more are ample for the header,
    // so the text is not moved while about two million bytes are added.
    text.reserve(n * 2 + 32);
    for (std::size_t i = 0; i < n; ++i) text += i == spike ? "1\n" : "0\n";
    return text;
}

// The command runs inside the test's directory, so bare names such as "ramp.svg" in argv are read
// and written there. The limit of 60 seconds leaves room for the outside programs the tests start.
ScriptResult run_program(const std::vector<std::string>& argv, const TempDir& dir) {
    ScriptOptions options;
    options.argv = argv;
    options.working_directory = dir.path.string();
    options.timeout = std::chrono::milliseconds(60000);
    return run_script(options);
}

// What an XML parser finds in the SVG: the plot area (the clip path's
// rectangle) and every <text> with its place, anchor and words.
struct SvgText {
    // The fields stand in the order in which the Python reader prints them after "TEXT"; a change
    // to one order needs the same change in the other and in parse_svg.
    double x = 0, y = 0, size = 0;
    std::string anchor;
    std::string words;
};
// The area stays at zero when no AREA line was read, so a width of 0 means the parse gave nothing
// to measure against.
struct ParsedSvg {
    double x = 0, y = 0, width = 0, height = 0;
    std::vector<SvgText> texts;
};

// One line is printed for each item, its kind first. ElementTree puts the namespace in braces
// before a tag's name, hence the prefix in the searches. A missing text-anchor is printed as
// "start", SVG's default, so the fields after it keep their places; the words come last because
// they may hold spaces. Broken XML or a missing clip rectangle raises an exception, which
// parse_svg sees as a nonzero status.
constexpr const char* svg_reader = R"(
import sys, xml.etree.ElementTree as ET
ns = '{http://www.w3.org/2000/svg}'
root = ET.parse(sys.argv[1]).getroot()
r = root.find(f'{ns}defs/{ns}clipPath/{ns}rect')
print('AREA', r.get('x'), r.get('y'), r.get('width'), r.get('height'))
for t in root.iter(f'{ns}text'):
    print('TEXT', t.get('x'), t.get('y'), t.get('font-size'), t.get('text-anchor') or 'start', t.text)
)";

// `name` is relative to `dir`, where run_program starts Python.
ParsedSvg parse_svg(const TempDir& dir, const std::string& name) {
    ParsedSvg svg;
    const ScriptResult r = run_program({"/usr/bin/python3", "-c", svg_reader, name}, dir);
    // gtest's ASSERT macros need a function that returns void, so a failed read is recorded here
    // and the function still returns what it has; callers must check the pointers or the width
    // they get.
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "AREA") fields >> svg.x >> svg.y >> svg.width >> svg.height;
        if (kind == "TEXT") {
            SvgText t;
            fields >> t.x >> t.y >> t.size >> t.anchor;
            // std::ws drops the blank after the anchor and getline takes the rest of the line,
            // blanks included: "TEXT 600 30 20 middle A ramp" gives the words "A ramp", where >>
            // would stop at "A".
            std::getline(fields >> std::ws, t.words);
            svg.texts.push_back(t);
        }
    }
    return svg;
}

// The anchor is part of the search because both axes can carry the same number: "10" is centred
// ("middle") under the x axis and ends ("end") at the y axis. The first match is returned, nullptr
// if there is none. The pointer leads into svg.texts, so the ParsedSvg must outlive it and stay
// unchanged.
const SvgText* text_of(const ParsedSvg& svg, const std::string& words, const std::string& anchor) {
    for (const SvgText& t : svg.texts) {
        if (t.words == words && t.anchor == anchor) return &t;
    }
    return nullptr;
}

// The margin over red keeps white and grey out, since their blue equals their red. The colour
// 31,119,180 passes (180 > 120 and 180 > 91), and so does its half blend with white at a line's
// soft edge, about 143,187,217 (217 > 203).
bool is_series_blue(const testsupport::RgbImage::Colour& c) { return c.b > 120 && c.b > c.r + 60; }

// The ramp's line crosses the column of x = 2.5 and 7.5 at y = 2.5 and 7.5:
// in the picture, the blue pixels of those columns are within two pixels of
// the rows the axes give, and the picture's corners are white.
void expect_ramp_at_its_values(const testsupport::RgbImage& image, const ParsedSvg& area, double scale) {
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_GT(image.width, 0);
    for (double v : {2.5, 7.5}) {
        // The axis runs from 0 to 10, so v / 10 is the fraction of the area's width. `area` is in
        // SVG units and `scale` is the picture's pixels per unit: 1 for a picture of the same
        // size, 2 for the PDF drawn at twice that.
        const int column = static_cast<int>(std::lround((area.x + v / 10 * area.width) * scale));
        // Rows count downwards while values grow upwards, hence 1 - v / 10: the value 2.5 lies
        // three quarters of the way down the area.
        const double row = (area.y + (1 - v / 10) * area.height) * scale;
        // The line is several pixels thick in a column, so its first and last blue rows are kept
        // and their middle is compared with the row expected. -1 marks a column with no blue yet.
        int first = -1, last = -1;
        for (int y = 0; y < image.height; ++y) {
            if (!is_series_blue(image.at(column, y))) continue;
            if (first < 0) first = y;
            last = y;
        }
        ASSERT_GE(first, 0) << "no series pixel in column " << column;
        // The margin is 3 pixels at scale 1 and 5 at scale 2.
        EXPECT_NEAR((first + last) / 2.0, row, 2.0 * scale + 1) << "x = " << v;
    }
    // With channels that go up to 255, the sum reaches 765 only if all three are full, so one
    // comparison is enough for white.
    const auto corner = image.at(2, 2);
    EXPECT_EQ(corner.r + corner.g + corner.b, 3 * 255);
}

// gtest builds a new fixture for each test, so files written by one test are not in the directory
// another one starts with. The refusal tests below derive from it and find ramp.csv there as well.
struct PlotE2E : testing::Test {
    TempDir dir = make_work_dir();
    void SetUp() override { write_file(dir, "ramp.csv", ramp_csv()); }
};

TEST_F(PlotE2E, SvgKeepsItsWordsAtTheirTicks) {
    if (!testsupport::have_program("/usr/bin/python3")) return;
    const ScriptResult r = run_command(dir, {"plot", "ramp.csv", "--title", "A ramp", "-o", "ramp.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const ParsedSvg svg = parse_svg(dir, "ramp.svg");
    // parse_svg returns an area of zeros after a failed read; stopping here keeps the position
    // checks below from measuring against it.
    ASSERT_GT(svg.width, 0);
    // The names from the file's header, the title given.
    EXPECT_NE(text_of(svg, "time (s)", "middle"), nullptr);
    EXPECT_NE(text_of(svg, "volts", "middle"), nullptr);
    EXPECT_NE(text_of(svg, "A ramp", "middle"), nullptr);
    // x ticks 0, 2, ..., 10 centred under their places; y ticks at the left,
    // one baseline offset from their places.
    const SvgText* top = text_of(svg, "10", "end");
    ASSERT_NE(top, nullptr);
    // The value 10 is the top of the area, so its label's place should be svg.y itself, and what
    // is left over is the distance from a tick to its text's baseline. The check for 10 in the
    // loop therefore holds by construction; the labels 0 to 8 are the real test that the distance
    // is the same.
    const double baseline = top->y - svg.y;
    int x_labels = 0, y_labels = 0;
    // As an example, 4 belongs at 0.4 of the width from the left edge and, on the other axis, at
    // 0.6 of the height from the top.
    for (int v = 0; v <= 10; v += 2) {
        const std::string label = std::to_string(v);
        const SvgText* x = text_of(svg, label, "middle");
        ASSERT_NE(x, nullptr) << label;
        EXPECT_NEAR(x->x, svg.x + v / 10.0 * svg.width, 0.01) << label;
        // A larger y is lower on the page, so the label is below the area.
        EXPECT_GT(x->y, svg.y + svg.height);
        ++x_labels;
        const SvgText* y = text_of(svg, label, "end");
        ASSERT_NE(y, nullptr) << label;
        EXPECT_NEAR(y->y - baseline, svg.y + (1 - v / 10.0) * svg.height, 0.01) << label;
        EXPECT_LT(y->x, svg.x);
        ++y_labels;
    }
    EXPECT_EQ(x_labels, 6);
    EXPECT_EQ(y_labels, 6);
}

TEST_F(PlotE2E, LegendEntriesForMoreThanOneSeries) {
    if (!testsupport::have_program("/usr/bin/python3")) return;
    // The columns have clearly different ranges: index ends at 2, left and right at 3, frequency
    // at 20. A tick "20" can therefore come from the frequency column alone.
    write_file(dir, "two.csv", "index,frequency,left,right\n0,0,1,2\n1,10,3,1\n2,20,2,2\n");
    const ScriptResult r = run_command(dir, {"plot", "two.csv", "-o", "two.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    const ParsedSvg svg = parse_svg(dir, "two.svg");
    // Legend words start at their x place, while the axis names and title are centred, so the
    // "start" anchor picks out the legend entry.
    const SvgText* left = text_of(svg, "left", "start");
    const SvgText* right = text_of(svg, "right", "start");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_LT(left->y, right->y);  // in the order of the columns
    EXPECT_GT(left->x, svg.x + svg.width / 2);  // in the top right corner
    EXPECT_NE(text_of(svg, "frequency (Hz)", "middle"), nullptr);
    EXPECT_NE(text_of(svg, "20", "middle"), nullptr);  // the frequency column is the axis
}

TEST_F(PlotE2E, AColumnAskedForIsPlottedAgainstTheAxis) {
    write_file(dir, "two.csv", "index,frequency,left,right\n0,0,1,2\n1,10,3,1\n2,20,2,2\n");
    // The same column is asked for by name and by number. Numbers count from 1 and include the
    // index column: index 1, frequency 2, left 3, right 4.
    for (const char* column : {"right", "4"}) {
        const ScriptResult r = run_command(dir, {"plot", "two.csv", "--column", column, "--size", "50x12"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = lines_of(r.out);
        // The size is in characters, so 12 rows are expected; this must hold before rows 10 (tick
        // labels) and 11 (the x axis's name) are read.
        ASSERT_EQ(lines.size(), 12u);
        EXPECT_EQ(lines[0], "right");  // the y axis's name, and no legend
        EXPECT_TRUE(contains(lines[11], "frequency (Hz)")) << r.out;
        EXPECT_TRUE(contains(lines[10], "20")) << r.out;
    }
    // The axis column itself, against its index.
    const ScriptResult axis = run_command(dir, {"plot", "two.csv", "--column", "frequency", "--size", "50x12"});
    ASSERT_EQ(axis.status, 0) << axis.err;
    EXPECT_TRUE(contains(lines_of(axis.out)[11], "index")) << axis.out;
}

// The headings korvane's spectra write name their units: the axes say
// them as a reader writes them, cycles and samples where no rate is known.
TEST_F(PlotE2E, OwnHeadingsGiveTheirUnitsToTheAxes) {
    // The y name stands before the x name here, although the heading has the x column first.
    struct Case {
        const char* heading;
        const char* y_name;
        const char* x_name;
    };
    // The unit is cut from the end of a heading, and "db" joins it inside the brackets:
    // psd_db_v2_per_hz becomes "psd (dB, V^2/Hz)". The last two rows guard the other side: volts
    // and max_speed end in no known unit and must stay as they are, underscore included, while a
    // bare "time" is taken as seconds.
    const Case cases[] = {
        {"frequency_hz,psd_v2_per_hz", "psd (V^2/Hz)", "frequency (Hz)"},
        {"frequency_cycles_per_sample,psd_v2_per_cycle_per_sample", "psd (V^2 per cycle/sample)",
         "frequency (cycles/sample)"},
        {"frequency_hz,psd_db_v2_per_hz", "psd (dB, V^2/Hz)", "frequency (Hz)"},
        {"frequency_hz,csd_magnitude_v2_per_hz", "csd_magnitude (V^2/Hz)", "frequency (Hz)"},
        {"frequency_hz,phase_deg", "phase (degrees)", "frequency (Hz)"},
        {"time_samples,amplitude_v", "amplitude (V)", "time (samples)"},
        {"time_s,volts", "volts", "time (s)"},
        {"time,max_speed", "max_speed", "time (s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        // The same file is overwritten for each heading, with values that stay the same, so the
        // names on the axes are what differs.
        write_file(dir, "own.csv", std::string(c.heading) + "\n0,1\n1,3\n2,2\n");
        const ScriptResult r = run_command(dir, {"plot", "own.csv", "--size", "60x12"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = lines_of(r.out);
        ASSERT_EQ(lines.size(), 12u);
        // The y name is compared as a whole row, so a unit wrongly added to "max_speed" would
        // fail; the x name shares its row with padding and is searched for.
        EXPECT_EQ(lines[0], c.y_name);
        EXPECT_TRUE(contains(lines[11], c.x_name)) << r.out;
    }
}

TEST_F(PlotE2E, SvgDrawnByARealRendererShowsTheSeries) {
    if (!testsupport::have_program("/usr/bin/python3") || !testsupport::have_program("/usr/bin/rsvg-convert")) return;
    ASSERT_EQ(run_command(dir, {"plot", "ramp.csv", "-o", "ramp.svg"}).status, 0);
    const ScriptResult r = run_program({"/usr/bin/rsvg-convert", "ramp.svg", "-o", "ramp-svg.png"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const testsupport::RgbImage image = testsupport::read_rgb_png((dir.path / "ramp-svg.png").string());
    EXPECT_EQ(image.width, 1200);
    EXPECT_EQ(image.height, 800);
    // The expected places come from the SVG's own clip rectangle. The default size is 1200 by 800
    // and the renderer gives one pixel a unit, so the scale is 1.
    expect_ramp_at_its_values(image, parse_svg(dir, "ramp.svg"), 1.0);
}

TEST_F(PlotE2E, PdfDrawnByPopplerShowsTheSeries) {
    if (!testsupport::have_program("/usr/bin/python3") || !testsupport::have_program("/usr/bin/pdftoppm")) return;
    // The plot area cannot be read from the PDF, so an SVG of the same data and size stands beside
    // it to give the area. This relies on both formats sharing one layout, and the two --size
    // values must stay equal.
    ASSERT_EQ(run_command(dir, {"plot", "ramp.csv", "-o", "ramp.svg", "--size", "900x600"}).status, 0);
    ASSERT_EQ(run_command(dir, {"plot", "ramp.csv", "-o", "ramp.pdf", "--size", "900x600"}).status, 0);
    EXPECT_TRUE(read_file(dir.path / "ramp.pdf").starts_with("%PDF-"));
    // A point a pixel: at 144 dots an inch, two pixels a point.
    const ScriptResult r = run_program({"/usr/bin/pdftoppm", "-png", "-r", "144", "-singlefile", "ramp.pdf", "ramp-pdf"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // pdftoppm adds ".png" to the name it was given, and -singlefile keeps it from adding a page
    // number.
    const testsupport::RgbImage image = testsupport::read_rgb_png((dir.path / "ramp-pdf.png").string());
    EXPECT_EQ(image.width, 1800);
    EXPECT_EQ(image.height, 1200);
    expect_ramp_at_its_values(image, parse_svg(dir, "ramp.svg"), 2.0);
}

TEST_F(PlotE2E, PngReadBackHasItsSizeAndTheSeries) {
    if (!testsupport::have_program("/usr/bin/python3")) return;
    // This SVG supplies the plot area for the PNG, as in the PDF test, so its size must match the
    // PNG's.
    ASSERT_EQ(run_command(dir, {"plot", "ramp.csv", "-o", "ramp.svg", "--size", "640x480"}).status, 0);
    const ScriptResult r = run_command(dir, {"plot", "ramp.csv", "-o", "ramp.png", "--size", "640x480"});
    ASSERT_EQ(r.status, 0) << r.err;
    const testsupport::RgbImage image = testsupport::read_rgb_png((dir.path / "ramp.png").string());
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    expect_ramp_at_its_values(image, parse_svg(dir, "ramp.svg"), 1.0);
    // The default size.
    ASSERT_EQ(run_command(dir, {"plot", "ramp.csv", "-o", "default.png"}).status, 0);
    const testsupport::RgbImage large = testsupport::read_rgb_png((dir.path / "default.png").string());
    EXPECT_EQ(large.width, 1200);
    EXPECT_EQ(large.height, 800);
}

TEST_F(PlotE2E, AMillionPointsDrawInUnderASecond) {
    write_file(dir, "spike.dat", spike_data_file(700000));
    // The clock starts after the data file is written, so the test's own work is left out; program
    // start, reading, drawing and saving are all inside the limit.
    const auto start = std::chrono::steady_clock::now();
    const ScriptResult r = run_command(dir, {"plot", "spike.dat", "-o", "spike.png"});
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(r.status, 0) << r.err;
    // The sanitizers' build runs several times slower.
    EXPECT_LT(took, std::chrono::milliseconds(KORVANE_HARDENED ? 1000 : 10000));
    const testsupport::RgbImage image = testsupport::read_rgb_png((dir.path / "spike.png").string());
    // The spike reaches the top of the value axis (1, the highest tick):
    // some column holds series pixels from the zero line to near the top.
    int tallest = 0;
    // A flat line at zero gives a column just its own thickness in blue, so a large count can come
    // only from the spike's upright stroke.
    for (int x = 0; x < image.width; ++x) {
        int blue = 0;
        for (int y = 0; y < image.height; ++y) blue += is_series_blue(image.at(x, y)) ? 1 : 0;
        tallest = std::max(tallest, blue);
    }
    // The picture is 800 pixels high by default, so 600 blue pixels in one column means a stroke
    // over most of the plot area; a spike lost while the points are thinned would leave a handful.
    EXPECT_GT(tallest, 600);
}

// The colour libvterm shows in a cell, as 24-bit RGB.
struct CellColour {
    // -1 stands for a colour that is not given as RGB. It cannot equal a real channel, which is 0
    // to 255, so such a cell never counts as one of the expected series colours.
    int r = -1, g = -1, b = -1;
};
CellColour foreground(const PtySession& s, int row, int column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(s.screen, VTermPos{row, column}, &cell);
    // A palette index is not converted: the test wants the exact 24-bit colours that the program
    // sends.
    if (!VTERM_COLOR_IS_RGB(&cell.fg)) return {};
    return {cell.fg.rgb.red, cell.fg.rgb.green, cell.fg.rgb.blue};
}

// Braille patterns U+2800 to U+28FF are three bytes in UTF-8, from E2 A0 80 to E2 A3 BF, so the
// mask lets the second byte be A0 to A3. U+2800 itself has no dots and counts as an empty cell.
bool is_braille(const std::string& cell) {
    return cell.size() == 3 && static_cast<unsigned char>(cell[0]) == 0xe2 &&
           (static_cast<unsigned char>(cell[1]) & 0xfc) == 0xa0 && cell != "\u2800";
}

TEST_F(PlotE2E, TerminalDrawingWithLabelsLegendAndColours) {
    // The two series zigzag over different ranges, 0 to 1 and 0.5 to 1, so both leave long strokes
    // and neither hides the other.
    write_file(dir, "two.csv", "time,left,right\n0,0,1\n1,1,0.5\n2,0,1\n3,1,0.5\n4,0,1\n");
    SessionOptions options = korvane_session(dir, {{"COLORTERM", "truecolor"}});
    options.argv = {KORVANE_BINARY, "plot", "two.csv", "--title", "Two channels"};
    options.rows = 30;
    options.columns = 100;
    PtySession s(options);
    // The program's exit is awaited first, so the screen read below is the finished drawing.
    ASSERT_EQ(wait_exit(s), 0) << screen_dump(s);
    const std::string screen = screen_text(s);
    EXPECT_TRUE(contains(row_text(s, 0), "Two channels")) << screen_dump(s);
    EXPECT_TRUE(contains(screen, "time (s)")) << screen_dump(s);
    // The window less one row for the prompt: the legend on its last row.
    EXPECT_TRUE(contains(row_text(s, 28), "left")) << screen_dump(s);
    EXPECT_TRUE(contains(row_text(s, 28), "right")) << screen_dump(s);
    // The two series' dots in their colours.
    std::map<std::string, int> colours;
    // Rows 1 to 24 leave out the title on row 0 and the legend on row 28, so the legend's own
    // marks are not counted as series dots. A cell has one foreground colour even where the lines
    // cross, which is why the counts below are lower limits and not exact.
    for (int row = 1; row < 25; ++row) {
        for (int column = 0; column < 100; ++column) {
            if (!is_braille(cell_text(s, row, column))) continue;
            const CellColour c = foreground(s, row, column);
            colours[std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b)]++;
        }
    }
    // A colour that never appeared is added by operator[] with a count of 0, so the check fails
    // plainly.
    EXPECT_GT(colours["31,119,180"], 10) << screen_dump(s);
    EXPECT_GT(colours["255,127,14"], 10) << screen_dump(s);
    // The y ticks' labels beside the axis.
    EXPECT_TRUE(contains(screen, "1\u2524")) << screen_dump(s);
    EXPECT_TRUE(contains(screen, "0\u2524")) << screen_dump(s);
}

TEST_F(PlotE2E, TerminalDrawingKeepsTheSpikeOfAMillionPoints) {
    const std::size_t spike = 123456;
    write_file(dir, "spike.dat", spike_data_file(spike));
    SessionOptions options = korvane_session(dir);
    options.argv = {KORVANE_BINARY, "plot", "spike.dat"};
    options.rows = 25;
    options.columns = 80;
    PtySession s(options);
    ASSERT_EQ(wait_exit(s, std::chrono::milliseconds(20000)), 0) << screen_dump(s);
    // The axis line is on the 4th row from the end: the spike reaches the
    // top row of the area (value 1), in the column of point 123456.
    int spike_column = -1;
    // The last lit column is kept here; the count at the end of the test shows that it was the
    // sole one.
    for (int column = 0; column < 80; ++column) {
        if (is_braille(cell_text(s, 0, column))) spike_column = column;
    }
    ASSERT_GE(spike_column, 0) << screen_dump(s);
    const std::string axis = row_text(s, 21);
    const std::size_t corner = axis.find("\u2514");
    ASSERT_NE(corner, std::string::npos) << screen_dump(s);
    const int left = static_cast<int>(corner) + 1;  // ASCII before the corner
    // The area is the width right of the corner less three columns at the right edge. With the
    // corner in column 3, left is 4 and columns is 73; the spike is 0.1177 of the way along, so it
    // is expected near 4 + 8.6 = 12.6. Points are numbered from 0, hence the division by 2^20 - 1,
    // which puts the last point at the right end.
    const int columns = 80 - left - 3;
    const double expected = left + static_cast<double>(spike) / ((1 << 20) - 1) * columns;
    EXPECT_NEAR(spike_column, expected, 1.5) << screen_dump(s);
    // Nothing else reaches the top.
    int lit = 0;
    for (int column = 0; column < 80; ++column) lit += is_braille(cell_text(s, 0, column)) ? 1 : 0;
    EXPECT_EQ(lit, 1) << screen_dump(s);
}

TEST_F(PlotE2E, WithoutATerminalTheSameTextPlain) {
    const ScriptResult r = run_command(dir, {"plot", "ramp.csv", "--size", "60x20"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Colours and cursor moves both begin with ESC, so its absence means plain text.
    EXPECT_FALSE(contains(r.out, "\x1b"));
    const std::vector<std::string> lines = lines_of(r.out);
    EXPECT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], "volts");
    EXPECT_TRUE(contains(r.out, "time (s)"));
}

TEST_F(PlotE2E, SixelWhereTheGraphicsSettingSaysSo) {
    // Forty columns of 10 pixels and twelve rows of 20 give the 400 by 240 that the sixel header
    // must state.
    const ScriptResult r =
        run_command(dir, {"plot", "ramp.csv", "--size", "40x12"}, "", {{"KORVANE_GRAPHICS", "sixel"}});
    ASSERT_EQ(r.status, 0) << r.err;
    // Ten by twenty pixels a cell where the terminal does not say.
    EXPECT_TRUE(r.out.starts_with("\x1bP9;1;0q\"1;1;400;240")) << r.out.substr(0, 40);
    // ESC and a backslash close the sixel string; without them a terminal would go on reading what
    // follows as picture data. The line end comes after.
    EXPECT_TRUE(r.out.ends_with("\x1b\\\n"));
}

// A stereo recording: both channels against time from its rate, from a
// file or from standard input; --channel picks one.
TEST_F(PlotE2E, EveryChannelOfASoundFile) {
    // Samples are interleaved, channel 1 then channel 2 in each frame, so 800 frames are 1600
    // values. Both amplitudes fit in 16 bits.
    std::vector<short> frames;
    for (int i = 0; i < 800; ++i) {
        frames.push_back(static_cast<short>(std::lround(16000 * std::sin(i * 0.3))));
        frames.push_back(static_cast<short>(std::lround(8000 * std::sin(i * 0.01))));
    }
    ASSERT_TRUE(write_pcm16_wav(dir.path / "take.wav", 8000, 2, frames));
    const ScriptResult named = run_command(dir, {"plot", "take.wav", "--size", "80x16"});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_TRUE(contains(named.out, "take.wav: channel 1")) << named.out;
    EXPECT_TRUE(contains(named.out, "take.wav: channel 2")) << named.out;
    EXPECT_TRUE(contains(named.out, "time (s)"));
    EXPECT_TRUE(contains(named.out, "0.08")) << named.out;  // 800 frames at 8000 Hz
    ScriptOptions piped = korvane_script(dir, "");
    // A shell is needed for the "<" redirection. The quotes keep the program's path one word if it
    // holds blanks, and "-" names standard input, which the legend then shows in place of the
    // file's name.
    piped.argv = {"/bin/sh", "-c", std::string("'") + KORVANE_BINARY + "' plot - --size 80x16 < take.wav"};
    const ScriptResult from_input = run_script(piped);
    ASSERT_EQ(from_input.status, 0) << from_input.err;
    EXPECT_TRUE(contains(from_input.out, "standard input: channel 2")) << from_input.out;
    const ScriptResult one = run_command(dir, {"plot", "take.wav", "--channel", "2", "--size", "80x16"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_FALSE(contains(one.out, "channel 1"));
}

TEST_F(PlotE2E, LogAxisLeavesOutWhatItCannotShowAndSaysSo) {
    // The values 0 and -1 have no logarithm and make up the 2 points in the notice; 10 and 100
    // remain and give the ticks. Leaving points out is not an error, so the status stays 0.
    write_file(dir, "some.csv", "f,power\n1,0\n2,-1\n3,10\n4,100\n");
    const ScriptResult r = run_command(dir, {"plot", "some.csv", "--logy", "--size", "60x20"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "korvane plot: notice: power: 2 points at or below 0 left out of the log axis\n");
    EXPECT_TRUE(contains(r.out, "100\u2524"));
    EXPECT_TRUE(contains(r.out, "10\u2524"));
}

TEST_F(PlotE2E, DecibelsOfPowerAndAmplitude) {
    // The highest value, 1000, is 10 log10(1000) = 30 dB as a power and 20 log10(1000) = 60 dB as
    // an amplitude, so the top tick tells which rule was used.
    write_file(dir, "levels.csv", "frequency,power\n0,1\n1,10\n2,100\n3,1000\n");
    ScriptResult r = run_command(dir, {"plot", "levels.csv", "--db", "--size", "60x20"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out)[0], "power (dB)");
    EXPECT_TRUE(contains(r.out, "30\u2524"));
    // The word after --db is taken as its value here and not as a second file; in the run above an
    // option follows, and --db falls back to power. The run after this one gives the value with
    // "=", directly before the file's name.
    r = run_command(dir, {"plot", "levels.csv", "--db", "amplitude", "--size", "60x20"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "60\u2524"));
    r = run_command(dir, {"plot", "--db=amplitude", "levels.csv", "--size", "60x20"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "60\u2524"));
}

TEST_F(PlotE2E, StartUpAndTerminalPlotsLoadNoCairo) {
    // LD_DEBUG=libs makes glibc's dynamic linker report on standard error the libraries it looks
    // for, so r.err is expected to be full here.
    ScriptOptions options = korvane_script(dir, "", {{"LD_DEBUG", "libs"}});
    options.argv = {KORVANE_BINARY, "plot", "ramp.csv"};
    ScriptResult r = run_script(options);
    ASSERT_EQ(r.status, 0) << tail_of(r.err, 2000);
    EXPECT_TRUE(contains(r.err, "libc.so")) << "the linker's report is missing";
    EXPECT_FALSE(contains(r.err, "libcairo")) << tail_of(r.err, 2000);
    EXPECT_FALSE(contains(r.err, "libfreetype"));
    // The same environment with a PNG asked for is the counterpart: it shows that cairo is loaded
    // on demand, and that its name would have been found in the first report had it been there.
    options.argv = {KORVANE_BINARY, "plot", "ramp.csv", "-o", "ramp.png"};
    r = run_script(options);
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.err, "libcairo.so.2")) << tail_of(r.err, 2000);
}

// PlotE2E supplies the directory and ramp.csv, and the interface adds the parameter that TEST_P
// needs.
struct PlotRefusal : PlotE2E, testing::WithParamInterface<RefusedCommand> {};

TEST_P(PlotRefusal, OneLineAndNoPicture) {
    // The files are written for all cases, whichever of them the command names. The highest value
    // in negative.csv is 0, which a log axis cannot show either, and the zeros in zeros.dat are
    // minus infinity in decibels, so no finite value is left.
    write_file(dir, "words.txt", "no numbers here\nnor here\n");
    write_file(dir, "negative.csv", "x,v\n1,-1\n2,0\n3,-5\n");
    write_file(dir, "zeros.dat", "3 0 0\n0\n0\n0\n");
    expect_refused(dir, GetParam());
}

// Status 2 goes with a command line that is wrong in itself, status 1 with a sound one whose files
// or data cannot be used. A new case should keep to that split.
INSTANTIATE_TEST_SUITE_P(
    Plot, PlotRefusal,
    testing::Values(
        RefusedCommand{"unknown_extension", {"plot", "ramp.csv", "-o", "ramp.gif"}, 2,
                       "korvane plot: ramp.gif: give a picture file's name ending in .png, .svg or .pdf\n"},
        RefusedCommand{"range_reversed", {"plot", "ramp.csv", "--xrange", "5:1", "-o", "r.png"}, 2,
                       "korvane plot: bad value '5:1' for --xrange (A:B)\n"},
        RefusedCommand{"range_empty", {"plot", "ramp.csv", "--yrange", "2:2", "-o", "r.png"}, 2,
                       "korvane plot: bad value '2:2' for --yrange (A:B)\n"},
        RefusedCommand{"range_not_a_number", {"plot", "ramp.csv", "--yrange", "nan:2", "-o", "r.png"}, 2,
                       "korvane plot: bad value 'nan:2' for --yrange (A:B)\n"},
        RefusedCommand{"log_range_below_zero", {"plot", "ramp.csv", "--logx", "--xrange", "-1:5", "-o", "r.png"}, 2,
                       "korvane plot: --xrange must lie above 0 on a log axis (--logx)\n"},
        RefusedCommand{"size_too_small", {"plot", "ramp.csv", "--size", "0x600", "-o", "r.png"}, 2,
                       "korvane plot: bad value '0x600' for --size (WxH)\n"},
        RefusedCommand{"two_styles", {"plot", "ramp.csv", "--bars", "--points", "-o", "r.png"}, 2,
                       "korvane plot: --bars and --points both give the style: give one\n"},
        RefusedCommand{"no_file", {"plot", "-o", "r.png"}, 2,
                       "korvane plot: missing file operand (FILE...)\n"},
        RefusedCommand{"no_finite_value", {"plot", "words.txt", "-o", "r.png"}, 1,
                       "korvane plot: words.txt: the file has no numeric column\n"},
        RefusedCommand{"no_finite_decibel", {"plot", "zeros.dat", "--db", "-o", "r.png"}, 1,
                       "korvane plot: zeros.dat holds no finite value\n"},
        RefusedCommand{"log_axis_nothing_above_zero", {"plot", "negative.csv", "--logy", "-o", "r.png"}, 1,
                       "korvane plot: v holds no value above 0 for the log axis\n"},
        RefusedCommand{"missing_input", {"plot", "absent.csv", "-o", "r.png"}, 1,
                       "korvane plot: Error opening data file absent.csv: No such file or directory\n"},
        RefusedCommand{"unwritable_output", {"plot", "ramp.csv", "-o", "no/such/dir/r.png"}, 1,
                       "korvane plot: Error opening picture no/such/dir/r.png: No such file or directory\n"}),
    case_name<RefusedCommand>);

// A disk that fills up during the save: the old picture stays as it was,
// and no temporary file is left beside it.
TEST_F(PlotE2E, AFullDiskLeavesTheOldPictureAndNoPart) {
    // The picture has a directory of its own, apart from ramp.csv, so the listing below must hold
    // exactly one name and a leftover temporary file would show at once.
    fs::create_directory(dir.path / "full");
    write_file(dir, "full/plot.png", "the old picture");
    const ScriptResult r =
        run_command(dir, {"plot", "ramp.csv", "-o", "full/plot.png"}, "", full_file_system(dir.path / "full", "write,fsync", 1000));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korvane plot: Error writing picture full/plot.png: No space left on device\n");
    EXPECT_EQ(names_in(dir.path / "full"), std::set<std::string>{"plot.png"});
    EXPECT_EQ(read_file(dir.path / "full/plot.png"), "the old picture");
}

TEST_F(PlotE2E, NoFontIsOneLineAndNoPicture) {
    // The directory's contents are noted before the run, so the comparison does not depend on
    // which files the fixture put there.
    const std::set<std::string> before = names_in(dir.path);
    const ScriptResult r =
        run_command(dir, {"plot", "ramp.csv", "-o", "ramp.png"}, "", {{"KORVANE_FONT", "/nonexistent/Font.ttf"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korvane plot: no font for the words: /nonexistent/Font.ttf (KORVANE_FONT) is not there\n");
    // This has to come before the SVG run below, which adds ramp.svg to the directory.
    EXPECT_EQ(names_in(dir.path), before);
    // An SVG names its font and needs none.
    EXPECT_EQ(run_command(dir, {"plot", "ramp.csv", "-o", "ramp.svg"}, "", {{"KORVANE_FONT", "/nonexistent/Font.ttf"}})
                  .status,
              0);
}

}  // namespace
}  // namespace e2e
