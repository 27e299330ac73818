/*
 * Draws a matrix of values as a picture or as terminal text. Both routes choose the axes and the
 * colour scale from the map, lay out the plot with room for a colour bar, reduce or stretch the
 * matrix to the target's columns and rows by largest values, and turn each result into a place on
 * the viridis scale. NaN stands for "no value" all the way through. The drawing functions index
 * the matrix without checking its shape, so heat_map_error has to have returned an empty string
 * for the map first.
 */
#include "output/heat_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "output/plot_figure.h"
#include "platform/utf8.h"

namespace output {

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr const char* reset_sgr = "\x1b[0m";

// Where the cells [first, end) of `count` go in `slots` slots: slot i
// covers the cells from floor(i * count / slots) on, at least one.
std::size_t first_cell(std::size_t slot, std::size_t count, std::size_t slots) { return slot * count / slots; }
// With 10 cells in 4 slots the slots start at 0, 2, 5 and 7 and end at 2, 5, 7 and 10, without gap
// or overlap. With more slots than cells, 3 in 6, slot 0 would end at 0 and be empty; the maximum
// makes it end at 1, so slots 0 and 1 both show cell 0.
std::size_t end_cell(std::size_t slot, std::size_t count, std::size_t slots) {
    return std::max(first_cell(slot, count, slots) + 1, (slot + 1) * count / slots);
}

// The larger, NaN (no value) losing to any value.
double larger(double a, double b) {
    // NaN has to be sorted out before std::max, whose comparison is false for it: std::max(NaN,
    // 3.0) gives back its first argument, NaN. Two NaNs still give NaN.
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::max(a, b);
}

// The matrix as columns x rows values, row 0 the highest frequencies, each
// the largest of the cells it covers.
std::vector<double> resampled(const HeatMap& map, std::size_t columns, std::size_t rows) {
    // First each column's largest value of every bin, then of every row.
    std::vector<double> by_column(columns * map.bins, not_a_number);
    // Reducing along time first keeps only columns * bins values in between. Taking the largest in
    // two passes gives the same result as one pass over the whole block.
    for (std::size_t c = 0; c < columns; ++c) {
        for (std::size_t f = first_cell(c, map.frames, columns); f < end_cell(c, map.frames, columns); ++f) {
            const double* frame = &map.values[f * map.bins];
            double* column = &by_column[c * map.bins];
            for (std::size_t k = 0; k < map.bins; ++k) column[k] = larger(column[k], frame[k]);
        }
    }
    std::vector<double> out(columns * rows, not_a_number);
    for (std::size_t r = 0; r < rows; ++r) {
        // Bin 0 belongs at the bottom but row 0 is the top, so the slots are counted backwards:
        // with 10 bins in 4 rows, row 0 is slot 3 and covers bins 7 to 9.
        const std::size_t from_bottom = rows - 1 - r;
        const std::size_t k0 = first_cell(from_bottom, map.bins, rows);
        const std::size_t k1 = end_cell(from_bottom, map.bins, rows);
        for (std::size_t c = 0; c < columns; ++c) {
            double v = not_a_number;
            for (std::size_t k = k0; k < k1; ++k) v = larger(v, by_column[c * map.bins + k]);
            out[r * columns + c] = v;
        }
    }
    return out;
}

// Where the value stands on the colour scale, 0 to 1; NaN for no value.
double scale_fraction(double v, ValueRange scale) {
    if (std::isnan(v)) return not_a_number;
    // A scale without extent would divide by zero, so its values take the middle colour. Written
    // as a negation, the test also catches a NaN end.
    if (!(scale.high > scale.low)) return 0.5;
    // On a scale from -80 to 0 the value -20 gives 60 / 80 = 0.75. Values beyond the ends,
    // infinite ones included, take the end colours.
    return std::clamp((v - scale.low) / (scale.high - scale.low), 0.0, 1.0);
}

// The caller picks the colour for cells without a value: white in the picture, black in the
// terminal.
Rgb cell_colour(double v, ValueRange scale, Rgb none) {
    const double t = scale_fraction(v, scale);
    return std::isnan(t) ? none : viridis(t);
}

// With AxisEnds::data the axis is not widened to round numbers, so the ticks stay within the scale
// that the cells are coloured by.
PlotAxis colour_axis(const HeatMap& map, int max_ticks) {
    const ValueRange scale = heat_map_scale(map);
    return choose_axis(scale, AxisScale::linear, max_ticks, AxisEnds::data);
}

double widest(const PlotAxis& axis, double font) {
    double w = 0;
    for (const Tick& tick : axis.ticks) w = std::max(w, text_width(tick.label, font));
    return w;
}

// The widths used here, from the blank of one font size to the name beyond the labels, have their
// counterpart in the sum that heat_map_figure reserves; change both together.
void add_colour_bar(Figure& figure, const HeatMap& map, const AxesLayout& layout, const PlotAxis& values) {
    const double font = layout.font;
    const FigureRect& a = layout.area;
    const double left = a.x + a.width + font;
    const double width = font * 1.2;
    FigureImage bar{left, a.y, width, a.height, 1, 256, {}};
    // The highest colour goes in first because the first cell of an image is its top row, as in
    // the output of resampled.
    for (int i = 255; i >= 0; --i) bar.cells.push_back(viridis(i / 255.0));
    figure.items.push_back(bar);
    figure.items.push_back(FigureLine{{{left, a.y}, {left + width, a.y}, {left + width, a.y + a.height},
                                       {left, a.y + a.height}, {left, a.y}},
                                      Rgb{40, 40, 40}, 1, false});
    const double tick = font * 0.4;
    // The bar's own rectangle serves as a layout, so that y_pixel can place the value ticks as it
    // would on a plot.
    const AxesLayout bar_layout{FigureRect{left, a.y, width, a.height, white, false}, font};
    for (const Tick& t : values.ticks) {
        const double y = y_pixel(bar_layout, values, t.value);
        FigureLine mark;
        mark.points.push_back({left + width, y});
        mark.points.push_back({left + width + tick, y});
        mark.colour = Rgb{40, 40, 40};
        figure.items.emplace_back(std::move(mark));
        figure.items.push_back(FigureText{left + width + tick + font * 0.3, y + font * 0.36, t.label, font,
                                          TextAnchor::start, false, false, black});
    }
    if (!map.value_label.empty()) {
        // The name starts beyond the widest label, so long numbers push it outwards instead of
        // running into it.
        const double x = left + width + tick + font * 0.3 + widest(values, font) + font * 1.3;
        figure.items.push_back(FigureText{x, a.y + a.height / 2, map.value_label, font, TextAnchor::middle, true,
                                          false, black});
    }
}

std::string shade(double t) {
    static const char* const shades[] = {" ", "\u2591", "\u2592", "\u2593", "\u2588"};
    if (std::isnan(t)) return " ";
    // Needs t within 0 to 1, as scale_fraction delivers it, to stay inside the five shades. 0.6 *
    // 4 = 2.4 rounds to index 2, the middle shade; anything below 0.125 is blank.
    return shades[std::lround(t * 4)];
}

// A negative count would turn into a huge size in the cast, so it counts as 0.
std::string spaces(int count) { return std::string(static_cast<std::size_t>(std::max(count, 0)), ' '); }

// A word as it may be shown (no byte of it acts on the terminal), and its
// width in cells.
std::string shown_text(const std::string& word) {
    std::string text;
    for (const platform::ShownChar& c : platform::shown_chars(word)) text += platform::utf8_encode(c.character);
    return text;
}
// Goes through the same characters that shown_text writes, so the width fits the text shown. The
// byte length would not do, since one character may take several bytes.
int shown_cells(const std::string& word) {
    int cells = 0;
    for (const platform::ShownChar& c : platform::shown_chars(word)) cells += c.cells;
    return cells;
}

}  // namespace

std::string heat_map_error(const HeatMap& map) {
    if (map.frames == 0 || map.bins == 0) return "the map has no frames or no frequencies";
    if (map.values.size() != map.frames * map.bins) return "the map's values are not frames x frequencies";
    // The negated comparisons also refuse a range with a NaN end, for which a plain "high <= low"
    // would be false.
    if (!(map.time.high > map.time.low) || !(map.frequency.high > map.frequency.low)) {
        return "the map's time or frequency range is empty";
    }
    // One finite value is enough; NaN and infinite values may stand among the others.
    const bool any = std::any_of(map.values.begin(), map.values.end(), [](double v) { return std::isfinite(v); });
    if (!any) return "the map holds no finite value";
    return {};
}

ValueRange heat_map_scale(const HeatMap& map) {
    if (map.value_range) return *map.value_range;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (double v : map.values) {
        if (!std::isfinite(v)) continue;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // Only when no finite value was met is low still above high, at plus and minus infinity; 0 to
    // 1 then stands in.
    if (low > high) return {0, 1};
    return {low, high};
}

Figure heat_map_figure(const HeatMap& map, int width, int height) {
    Figure figure;
    figure.width = width;
    figure.height = height;
    const PlotAxis x = choose_axis(map.time, AxisScale::linear, picture_x_ticks(width), AxisEnds::data);
    const PlotAxis y = choose_axis(map.frequency, AxisScale::linear, picture_y_ticks(height), AxisEnds::data);
    const PlotAxis values = colour_axis(map, picture_y_ticks(height));
    const AxesWords words{map.title, map.time_label, map.frequency_label};
    // The colour bar, its ticks, labels and name at the right.
    const double font = std::max(9.0, std::min(width, height) / 50.0);
    // The bar's width must be known before the layout, which takes it as an argument. It adds up
    // the blank, the bar, the tick with its gap (0.4 + 0.3), the widest label and, if there is
    // one, the name.
    const double bar = font + font * 1.2 + font * 0.7 + widest(values, font) + (map.value_label.empty() ? 0 : font * 1.8);
    const AxesLayout layout = axes_layout(width, height, x, y, words, bar);
    figure.plot_area = layout.area;
    // At most one column for each pixel and never more than there are frames: over 1000 pixels,
    // 400 frames stay 400 columns and 5000 frames become 1000 columns of five. The lower bound of
    // 1 keeps a tiny plot area from giving no columns.
    const auto columns = std::min<std::size_t>(map.frames, static_cast<std::size_t>(std::max(1.0, layout.area.width)));
    const auto rows = std::min<std::size_t>(map.bins, static_cast<std::size_t>(std::max(1.0, layout.area.height)));
    const ValueRange scale = heat_map_scale(map);
    FigureImage image{layout.area.x, layout.area.y, layout.area.width, layout.area.height,
                      static_cast<int>(columns), static_cast<int>(rows), {}};
    for (double v : resampled(map, columns, rows)) image.cells.push_back(cell_colour(v, scale, white));
    figure.items.push_back(std::move(image));
    add_axes(figure, layout, x, y, words);
    add_colour_bar(figure, map, layout, values);
    return figure;
}

std::string heat_map_text(const HeatMap& map, CellSize cells, ColourDepth depth) {
    const PlotAxis values = colour_axis(map, text_y_ticks(cells));
    int value_width = 0;
    for (const Tick& t : values.ticks) value_width = std::max(value_width, static_cast<int>(t.label.size()));
    // The bar: a blank, two cells of colour, a tick mark and its label.
    const int bar_columns = 1 + 2 + 1 + value_width;
    const PlotAxis y = choose_axis(map.frequency, AxisScale::linear, text_y_ticks(cells), AxisEnds::data);
    const AxesWords words{map.title, map.time_label, map.frequency_label};
    const TextLayout layout = text_layout(cells, y, words, bar_columns, 0);
    const PlotAxis x = choose_axis(map.time, AxisScale::linear, text_x_ticks(cells), AxisEnds::data);
    const ValueRange scale = heat_map_scale(map);
    const auto columns = static_cast<std::size_t>(layout.columns);
    // Unlike the picture, the text does not limit columns and rows to the map's size; a small map
    // fills the cells by repeating its values, as end_cell allows.
    const auto rows = static_cast<std::size_t>(layout.rows) * 2;
    const std::vector<double> cellsv = resampled(map, columns, rows);
    std::string out;
    // Only the title is passed on, because the line with the axis names is written below.
    if (!map.title.empty()) out += text_head(layout, AxesWords{map.title, {}, {}});
    // The y axis's name at the left, the colour bar's at the right.
    const std::string frequency_name = shown_text(map.frequency_label);
    const std::string value_name = shown_text(map.value_label);
    // The blanks push the value name to the right edge: in 80 cells, "frequency (Hz)" and "power
    // (dB)" leave 80 - 14 - 10 = 56. With fewer than 2 left the value name is dropped.
    const int gap = layout.width - shown_cells(map.frequency_label) - shown_cells(map.value_label);
    out += frequency_name + (value_name.empty() || gap < 2 ? "" : spaces(gap) + value_name) + '\n';
    for (int row = 0; row < layout.rows; ++row) {
        out += text_row_prefix(layout, y, row);
        // A colour is sent only where it changes along the row.
        std::string foreground, background;
        for (std::size_t c = 0; c < columns; ++c) {
            const double upper = cellsv[static_cast<std::size_t>(2 * row) * columns + c];
            const double lower = cellsv[static_cast<std::size_t>(2 * row + 1) * columns + c];
            if (depth == ColourDepth::none) {
                // One shade has to serve both halves, so the larger value wins and a peak in
                // either half stays visible.
                out += shade(scale_fraction(larger(upper, lower), scale));
                continue;
            }
            std::string upper_colour = foreground_sgr(cell_colour(upper, scale, black), depth);
            std::string lower_colour = background_sgr(cell_colour(lower, scale, black), depth);
            // The assignment stores the new colour and its result is appended. Both strings start
            // empty in each row, since the reset at the row's end has cancelled the colours, so
            // the first cell sends its own.
            if (upper_colour != foreground) out += foreground = std::move(upper_colour);
            if (lower_colour != background) out += background = std::move(lower_colour);
            out += "\u2580";
        }
        // Without the reset the last cell's background would run on into the blank before the
        // colour bar.
        if (depth != ColourDepth::none) out += reset_sgr;
        // The colour bar: the scale from the top row's value down.
        const double t = layout.rows > 1 ? 1.0 - static_cast<double>(row) / (layout.rows - 1) : 0.5;
        out += ' ';
        if (depth == ColourDepth::none) {
            out += shade(t) + shade(t);
        } else {
            out += background_sgr(viridis(t), depth) + "  " + reset_sgr;
        }
        // This inverts the bar's fraction for a row: with 21 rows a tick at 0.75 falls on row 0.25
        // * 20 = 5. If several ticks round to one row, the first and so the lowest is shown.
        for (const Tick& tick : values.ticks) {
            const double f = scale_fraction(tick.value, scale);
            const int tick_row =
                layout.rows > 1 ? static_cast<int>(std::lround((1 - f) * (layout.rows - 1))) : 0;
            if (tick_row == row) {
                out += "\u2524" + tick.label;
                break;
            }
        }
        out += '\n';
    }
    out += text_foot(layout, x, words);
    return out;
}

}  // namespace output
