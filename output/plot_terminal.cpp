/*
 * Draws plots for a terminal, as text with Braille dots or as sixel graphics. plot_text counts the
 * legend's lines, lays out the area, has draw_series set dots on a DotCanvas, and then writes
 * head, rows, foot and legend from top to bottom. The layout reserves lines that the text
 * functions later fill, so the two must agree on how many there are. sixel_from_raster is a
 * separate path: it maps finished pixels to a fixed palette and writes them in bands six pixels
 * high.
 */
#include "output/plot_terminal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "datafile/number_text.h"
#include "platform/line_points.h"
#include "platform/utf8.h"

namespace output {

namespace {

// A word as it may be shown (no byte of it acts on the terminal), cut to
// `width` cells.
struct ShownText {
    std::string text;
    int cells = 0;
};
ShownText shown(std::string_view word, int width) {
    ShownText out;
    for (const platform::ShownChar& c : platform::shown_chars(word)) {
        // Stopping here, not skipping, keeps the result a true beginning of the word. A character
        // two cells wide does not fit in one last cell, so the text may end up a cell short of
        // width.
        if (out.cells + c.cells > width) break;
        out.text += platform::utf8_encode(c.character);
        out.cells += c.cells;
    }
    return out;
}

// A negative count gives no blanks; cast as it is, it would ask for a huge string.
std::string spaces(int count) { return std::string(static_cast<std::size_t>(std::max(count, 0)), ' '); }

std::string centred(std::string_view word, int width) {
    const ShownText text = shown(word, width);
    // An odd blank goes to the right: 5 cells in 10 get 2 before them. Nothing is added after the
    // word.
    const int before = (width - text.cells) / 2;
    return spaces(before) + text.text;
}

int label_width(const PlotAxis& axis) {
    int widest = 0;
    // Size counts bytes, which equals cells as long as the labels are ASCII.
    for (const Tick& tick : axis.ticks) widest = std::max(widest, static_cast<int>(tick.label.size()));
    return widest;
}

constexpr const char* reset_sgr = "\x1b[0m";

// Dots of the Braille cells, with the colour (a series' number from 1) that
// last lit a dot in each cell.
struct DotCanvas {
    int columns = 0;  // in cells
    int rows = 0;
    std::vector<std::uint8_t> bits;
    // 0 means that no series has touched the cell.
    std::vector<std::uint8_t> owner;

    DotCanvas(int c, int r)
        : columns(c), rows(r), bits(static_cast<std::size_t>(c) * r), owner(static_cast<std::size_t>(c) * r) {}

    void dot(long x, long y, std::uint8_t series) {
        // Dots outside are dropped, so lines may run past the edges. The test must come before the
        // divisions, which need x and y to be 0 or more.
        if (x < 0 || y < 0 || x >= 2L * columns || y >= 4L * rows) return;
        // Braille dot numbers: 1 2 3 7 down the left, 4 5 6 8 down the right.
        static constexpr std::uint8_t left[4] = {0x01, 0x02, 0x04, 0x40};
        static constexpr std::uint8_t right[4] = {0x08, 0x10, 0x20, 0x80};
        // A cell is 2 dots wide and 4 high. Dot (5, 6) falls in column 2 of row 1, in the third
        // dot row on the right, bit 0x20.
        const std::size_t cell = static_cast<std::size_t>(y / 4) * columns + static_cast<std::size_t>(x / 2);
        const std::size_t row = static_cast<std::size_t>(y % 4);
        // Dots of several series add up in a cell, but it has one colour, that of the latest.
        bits[cell] |= x % 2 == 0 ? left[row] : right[row];
        owner[cell] = series;
    }

    // Bresenham from one dot to the other, both drawn.
    void line(long x0, long y0, long x1, long y1, std::uint8_t series) {
        platform::for_each_line_point(x0, y0, x1, y1, [&](long long x, long long y) {
            dot(static_cast<long>(x), static_cast<long>(y), series);
        });
    }
};

// A dot's place for a value, kept within a few canvases of the area so
// that far values still give the line's direction without overflowing.
long dot_of(double fraction, long dots, bool downward) {
    // Fraction 0 lands on the first dot and 1 on the last, hence dots - 1. Downward turns the
    // scale over, as rows count from the top while values grow upwards.
    const double scaled = (downward ? 1 - fraction : fraction) * static_cast<double>(dots - 1);
    return static_cast<long>(std::lround(std::clamp(scaled, -4.0 * dots, 5.0 * dots)));
}

void draw_series(DotCanvas& canvas, const Plot& plot, const PlotFrame& frame) {
    const long width = 2L * canvas.columns, height = 4L * canvas.rows;
    for (std::size_t s = 0; s < plot.series.size(); ++s) {
        // Numbers run from 1 to 255 and start again, so they fit a byte and never become 0, the
        // mark for an untouched cell.
        const auto owner = static_cast<std::uint8_t>(s % 255 + 1);
        // The columns here are dots, two a cell, so a spike one dot wide survives the reduction.
        const std::vector<PlotPoint> points =
            reduce_series(plot.series[s], frame.x, frame.y, static_cast<int>(width));
        // Bars start at 0 where the axis holds it, otherwise at the lower end, as on a log axis.
        const double base_value =
            frame.y.scale == AxisScale::linear && frame.y.low <= 0 && frame.y.high >= 0 ? 0.0 : frame.y.low;
        const long base = dot_of(axis_fraction(frame.y, base_value), height, true);
        bool have_previous = false;
        long px = 0, py = 0;
        for (const PlotPoint& p : points) {
            if (std::isnan(p.y)) {
                // The next point starts afresh, so nothing is drawn across the gap.
                have_previous = false;
                continue;
            }
            const long x = dot_of(axis_fraction(frame.x, p.x), width, false);
            const long y = dot_of(axis_fraction(frame.y, p.y), height, true);
            switch (plot.style) {
                case PlotStyle::lines:
                    if (have_previous) {
                        canvas.line(px, py, x, y, owner);
                    } else {
                        // A point with a gap on both sides would vanish if it were not drawn by
                        // itself here.
                        canvas.dot(x, y, owner);
                    }
                    break;
                case PlotStyle::points: canvas.dot(x, y, owner); break;
                case PlotStyle::bars: canvas.line(x, base, x, y, owner); break;
            }
            have_previous = true;
            px = x;
            py = y;
        }
    }
}

// The Braille block is ordered by these same bits, so adding them to its first character gives the
// pattern.
std::string braille_char(std::uint8_t bits) { return platform::utf8_encode(static_cast<char32_t>(0x2800 + bits)); }

std::string legend_text(const Plot& plot, int width, ColourDepth depth) {
    std::string out;
    int used = 0;
    for (std::size_t s = 0; s < plot.series.size(); ++s) {
        // The two sample cells and the blank after them take 3 cells; the name gets what is left
        // of the line.
        const ShownText name = shown(plot.series[s].name, std::max(1, width - 3));
        const int cells = 3 + name.cells;
        // Entries stay whole and are two blanks apart. In 20 cells, entries of 8 and 10 just fill
        // a line and a third starts the next.
        if (used > 0 && used + 2 + cells > width) {
            out += '\n';
            used = 0;
        } else if (used > 0) {
            out += "  ";
            used += 2;
        }
        const std::string colour = foreground_sgr(series_colour(s), depth);
        out += colour + "\u28ff\u28ff" + (colour.empty() ? "" : reset_sgr) + ' ' + name.text;
        used += cells;
    }
    return out + '\n';
}

// Builds the legend without colour and counts its line ends. The width must be the one used for
// the final legend, or the reserved lines would not match.
int legend_rows(const Plot& plot, int width) {
    if (plot.series.size() < 2) return 0;
    const std::string text = legend_text(plot, width, ColourDepth::none);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// One sixel band: for each colour in it, the run of six-pixel columns.
void append_band(std::string& out, int width, int height, const std::vector<std::uint8_t>& index, int top) {
    // Indices must stay below 216, the size of the palette that sixel_from_raster defines.
    bool used[216] = {};
    for (int y = top; y < std::min(top + 6, height); ++y) {
        for (int x = 0; x < width; ++x) used[index[static_cast<std::size_t>(y) * width + x]] = true;
    }
    bool first = true;
    for (int colour = 0; colour < 216; ++colour) {
        if (!used[colour]) continue;
        // '$' goes back to the left edge of the same band, so the next colour is laid over the
        // columns the earlier ones left open.
        if (!first) out += '$';
        first = false;
        out += '#' + std::to_string(colour);
        int run = 0;
        char run_char = 0;
        auto flush = [&] {
            if (run == 0) return;
            // A repeat such as !4~ takes three characters, so it saves space only for runs above
            // 3.
            if (run > 3) {
                out += '!' + std::to_string(run) + run_char;
            } else {
                out.append(static_cast<std::size_t>(run), run_char);
            }
            run = 0;
        };
        for (int x = 0; x < width; ++x) {
            int bits = 0;
            // The last band may be less than six pixels high; rows below the picture stay unset.
            for (int k = 0; k < 6 && top + k < height; ++k) {
                if (index[static_cast<std::size_t>(top + k) * width + x] == colour) bits |= 1 << k;
            }
            // The lowest bit is the top pixel. A column without this colour gives '?', which
            // paints nothing, and a full one gives '~'; twelve full columns become !12~.
            const char c = static_cast<char>(63 + bits);
            if (run > 0 && c != run_char) flush();
            run_char = c;
            ++run;
        }
        // The run that reaches the right edge has no change after it to write it out.
        flush();
    }
}

}  // namespace

// The first rule that fits decides: output that is no terminal, a non-empty no_color and a missing
// or dumb term each rule out colour before colorterm is looked at. Null stands for a variable that
// is not set.
ColourDepth colour_depth(bool is_terminal, const char* term, const char* colorterm, const char* no_color) {
    if (!is_terminal) return ColourDepth::none;
    if (no_color != nullptr && *no_color != '\0') return ColourDepth::none;
    if (term == nullptr || std::strcmp(term, "dumb") == 0) return ColourDepth::none;
    if (colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
        return ColourDepth::truecolor;
    }
    return ColourDepth::palette256;
}

int palette256_index(Rgb c) {
    // The cube's levels are 0, 95, 135, 175, 215, 255.
    auto level = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
    auto value = [](int l) { return l == 0 ? 0 : 55 + 40 * l; };
    const int r = level(c.r), g = level(c.g), b = level(c.b);
    const int cube = 16 + 36 * r + 6 * g + b;
    auto distance = [&](int rr, int gg, int bb) {
        return (rr - c.r) * (rr - c.r) + (gg - c.g) * (gg - c.g) + (bb - c.b) * (bb - c.b);
    };
    // The grey ramp: 232 to 255 are 8, 18, ..., 238.
    const int average = (c.r + c.g + c.b) / 3;
    const int grey = std::clamp((average - 3) / 10, 0, 23);
    const int grey_value = 8 + 10 * grey;
    // The nearer of cube and ramp wins, the cube on a tie. Grey 128 is 135 in the cube but exactly
    // 128 on the ramp, so it gives 244; pure red is exact in the cube and gives 196.
    if (distance(grey_value, grey_value, grey_value) < distance(value(r), value(g), value(b))) return 232 + grey;
    return cube;
}

// Empty without colour, which callers use to tell whether a reset is needed.
std::string foreground_sgr(Rgb c, ColourDepth depth) {
    std::string out;
    if (depth == ColourDepth::truecolor) datafile::append_formatted(out, "\x1b[38;2;%d;%d;%dm", c.r, c.g, c.b);
    if (depth == ColourDepth::palette256) datafile::append_formatted(out, "\x1b[38;5;%dm", palette256_index(c));
    return out;
}

std::string background_sgr(Rgb c, ColourDepth depth) {
    std::string out;
    if (depth == ColourDepth::truecolor) datafile::append_formatted(out, "\x1b[48;2;%d;%d;%dm", c.r, c.g, c.b);
    if (depth == ColourDepth::palette256) datafile::append_formatted(out, "\x1b[48;5;%dm", palette256_index(c));
    return out;
}

// One tick for 12 columns, so 80 columns allow 6; one for 4 rows below, so 24 rows also allow 6.
int text_x_ticks(CellSize cells) { return std::clamp(cells.columns / 12, 2, 10); }
int text_y_ticks(CellSize cells) { return std::clamp(cells.rows / 4, 2, 10); }

// Splits the cells between the area and the words around it. With 80 by 24 cells, y labels 4 wide,
// a title, both axis names and nothing extra, left is 5, columns 72 and rows 19. In a very small
// terminal the area keeps one row and one column, and the text may then be larger than the
// terminal.
TextLayout text_layout(CellSize cells, const PlotAxis& y, const AxesWords& words, int right_extra, int below) {
    TextLayout layout;
    layout.width = std::max(cells.columns, 8);
    layout.left = label_width(y) + 1;
    const int head = (words.title.empty() ? 0 : 1) + (words.y_label.empty() ? 0 : 1);
    // The 2 are the axis line and the line of tick labels, which text_foot writes in any case.
    const int foot = 2 + (words.x_label.empty() ? 0 : 1) + below;
    layout.rows = std::max(1, cells.rows - head - foot);
    // The last x label may stand half beyond the area's end.
    layout.columns = std::max(1, layout.width - layout.left - 3 - right_extra);
    return layout;
}

int text_row_of(const TextLayout& layout, const PlotAxis& y, double value) {
    const double dots = static_cast<double>(4 * layout.rows - 1);
    // Rounds to a dot first and then takes its row, as dot_of and the canvas do, so a tick stands
    // in the row where its value is drawn. Rounding straight to rows could put it one off.
    return static_cast<int>(std::floor((1 - axis_fraction(y, value)) * dots + 0.5)) / 4;
}

int text_column_of(const TextLayout& layout, const PlotAxis& x, double value) {
    const double dots = static_cast<double>(2 * layout.columns - 1);
    return static_cast<int>(std::floor(axis_fraction(x, value) * dots + 0.5)) / 2;
}

// Writes a line for each word that is not empty, matching the head that text_layout subtracted.
std::string text_head(const TextLayout& layout, const AxesWords& words) {
    std::string out;
    if (!words.title.empty()) out += centred(words.title, layout.width) + '\n';
    if (!words.y_label.empty()) out += shown(words.y_label, layout.width).text + '\n';
    return out;
}

std::string text_row_prefix(const TextLayout& layout, const PlotAxis& y, int row) {
    for (const Tick& tick : y.ticks) {
        // Where two ticks fall in one row, the first in the list gets the label.
        if (text_row_of(layout, y, tick.value) != row) continue;
        // Labels are set flush right against the axis. With or without one, the prefix fills
        // layout.left cells, so the dots of the rows line up.
        return spaces(layout.left - 1 - static_cast<int>(tick.label.size())) + tick.label + "\u2524";
    }
    return spaces(layout.left - 1) + "\u2502";
}

std::string text_foot(const TextLayout& layout, const PlotAxis& x, const AxesWords& words) {
    std::vector<int> tick_columns;
    for (const Tick& tick : x.ticks) tick_columns.push_back(text_column_of(layout, x, tick.value));
    std::string axis = spaces(layout.left - 1) + "\u2514";
    for (int c = 0; c < layout.columns; ++c) {
        axis += std::find(tick_columns.begin(), tick_columns.end(), c) != tick_columns.end() ? "\u252c" : "\u2500";
    }
    // Each label centred under its tick, where it leaves a blank after the
    // one before and stays within the drawing.
    std::string labels;
    int used = 0;
    for (std::size_t i = 0; i < x.ticks.size(); ++i) {
        const std::string& label = x.ticks[i].label;
        const int width = static_cast<int>(label.size());
        const int start = layout.left + tick_columns[i] - width / 2;
        // Only the label is left out here; its tick mark is already in the axis line. A later
        // label may still fit, so the loop goes on.
        if (start < used + (used > 0 ? 1 : 0) || start < 0 || start + width > layout.width) continue;
        labels += spaces(start - used) + label;
        used = start + width;
    }
    std::string out = axis + '\n' + labels + '\n';
    if (!words.x_label.empty()) {
        out += spaces(layout.left) + centred(words.x_label, layout.columns) + '\n';
    }
    return out;
}

std::string plot_text(const Plot& plot, const PlotFrame& frame, CellSize cells, ColourDepth depth) {
    const AxesWords words{plot.title, plot.x_label, plot.y_label};
    // The legend's height has to be known before the layout, as it takes rows from the area. The
    // minimum of 8 is the same as in text_layout.
    const int legend = legend_rows(plot, std::max(cells.columns, 8));
    const TextLayout layout = text_layout(cells, frame.y, words, 0, legend);
    DotCanvas canvas(layout.columns, layout.rows);
    draw_series(canvas, plot, frame);
    std::string out = text_head(layout, words);
    for (int row = 0; row < layout.rows; ++row) {
        out += text_row_prefix(layout, frame.y, row);
        // Blanks after the last dot of a row are left out.
        int end = layout.columns;
        while (end > 0 && canvas.bits[static_cast<std::size_t>(row) * layout.columns + end - 1] == 0) --end;
        std::uint8_t colour_on = 0;
        for (int c = 0; c < end; ++c) {
            const std::size_t cell = static_cast<std::size_t>(row) * layout.columns + c;
            if (canvas.bits[cell] == 0) {
                out += ' ';
                continue;
            }
            // A colour code is written only where the series changes; blanks between cells of one
            // series do not need a new one.
            if (depth != ColourDepth::none && canvas.owner[cell] != colour_on) {
                colour_on = canvas.owner[cell];
                out += foreground_sgr(series_colour(colour_on - 1u), depth);
            }
            out += braille_char(canvas.bits[cell]);
        }
        // Without the reset the colour would run on into the labels of the next row.
        if (colour_on != 0) out += reset_sgr;
        out += '\n';
    }
    out += text_foot(layout, frame.x, words);
    if (legend > 0) out += legend_text(plot, std::max(cells.columns, 8), depth);
    return out;
}

// Pixels are read row by row and must number width times height.
std::string sixel_from_raster(int width, int height, const std::vector<Rgb>& pixels) {
    std::vector<std::uint8_t> index(pixels.size());
    // Rounds to the nearest of six levels, 0 to 5: 25 gives 0, 26 gives 1 and 128 gives 3.
    auto level = [](std::uint8_t v) { return (v * 5 + 127) / 255; };
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        index[i] = static_cast<std::uint8_t>(36 * level(pixels[i].r) + 6 * level(pixels[i].g) + level(pixels[i].b));
    }
    // P2 = 1: pixels no colour paints keep the terminal's background.
    std::string out = "\x1bP9;1;0q\"1;1;" + std::to_string(width) + ';' + std::to_string(height);
    for (int i = 0; i < 216; ++i) {
        // Sixel colours are in percent, so a level is worth 20. The digits are taken apart in the
        // order the index above puts them together: 215 is level 5 three times, or white.
        datafile::append_formatted(out, "#%d;2;%d;%d;%d", i, i / 36 * 20, i / 6 % 6 * 20, i % 6 * 20);
    }
    for (int top = 0; top < height; top += 6) {
        // '-' moves down to the next band, so it stands between bands and not before the first.
        if (top > 0) out += '-';
        append_band(out, width, height, index, top);
    }
    out += "\x1b\\";
    return out;
}

}  // namespace output
