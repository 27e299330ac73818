/*
 * Turns a plot and its chosen axes into a Figure, a flat list of rectangles, lines, dots and texts
 * in pixel coordinates. The layout is fixed first: it reserves room for the labels and leaves the
 * plot area, and values are then placed through x_pixel and y_pixel with that same layout. Items
 * are added from back to front, as grid, series, frame with ticks, and legend. The series' pixel
 * points are handed on to the legend, which uses them to pick its corner.
 */
#include "output/plot_figure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace output {

namespace {

constexpr Rgb grid_colour{225, 225, 225};
constexpr Rgb frame_colour{40, 40, 40};
constexpr Rgb legend_border{170, 170, 170};

// A fiftieth of the shorter side, but at least 9: a picture of 800 by 600 gets 12, one of 400 by
// 300 gets 9 instead of 6.
double font_size(int width, int height) { return std::max(9.0, std::min(width, height) / 50.0); }
double tick_length(double font) { return font * 0.4; }

double widest_label(const PlotAxis& axis, double font) {
    double widest = 0;
    for (const Tick& tick : axis.ticks) widest = std::max(widest, text_width(tick.label, font));
    return widest;
}

// A place on the middle of a pixel, where a one-pixel line is drawn sharp
// rather than smeared over two.
double crisp(double v) { return std::floor(v) + 0.5; }

// A one-pixel line along an axis (grid lines, ticks), on pixel middles.
FigureLine segment(double x0, double y0, double x1, double y1, Rgb colour, double width) {
    return FigureLine{{{crisp(x0), crisp(y0)}, {crisp(x1), crisp(y1)}}, colour, width, false};
}

// A value's baseline offset that puts the middle of digits at y.
double middle_baseline(double y, double font) { return y + font * 0.36; }

// Keeps the number and order of the points. A missing y stays NaN, which the bars and the legend's
// search test for and skip.
std::vector<Pixel> to_pixels(const std::vector<PlotPoint>& points, const AxesLayout& layout, const PlotAxis& x,
                             const PlotAxis& y) {
    std::vector<Pixel> pixels;
    pixels.reserve(points.size());
    for (const PlotPoint& p : points) {
        const double py = std::isnan(p.y) ? p.y : y_pixel(layout, y, p.y);
        pixels.push_back({x_pixel(layout, x, p.x), py});
    }
    return pixels;
}

// Where bars stand: 0 when the value axis shows it, else its lower end.
double bar_base(const AxesLayout& layout, const PlotAxis& y) {
    // A logarithmic axis has no place for 0, and a linear one from 5 to 20 does not show it, so
    // bars stand on the lower end there.
    const double base = y.scale == AxisScale::linear && y.low <= 0 && y.high >= 0 ? 0.0 : y.low;
    return y_pixel(layout, y, base);
}

// A bar's width: most of the distance between points, at least a pixel.
double bar_width(const PlotSeries& series, const AxesLayout& layout, const PlotAxis& x) {
    const std::size_t n = series.y.size();
    // A single point has no neighbour to measure from, so it gets a twentieth of the area's width.
    if (n < 2) return std::max(1.0, layout.area.width / 20);
    // The average distance from the first point to the last, taken from the full series and not
    // from the reduced one. Eleven points across 500 pixels give 0.8 * 500 / 10 = 40.
    const double span = std::fabs(x_pixel(layout, x, x_of(series, n - 1)) - x_pixel(layout, x, x_of(series, 0)));
    return std::max(1.0, 0.8 * span / static_cast<double>(n - 1));
}

// The series drawn; their points in pixels, for the legend to stay clear of.
std::vector<std::vector<Pixel>> add_series(Figure& figure, const Plot& plot, const PlotFrame& frame,
                                           const AxesLayout& layout) {
    // The width in whole pixels, passed to reduce_series as its number of columns; at least 1 for
    // a very narrow area.
    const int columns = std::max(1, static_cast<int>(std::lround(layout.area.width)));
    std::vector<std::vector<Pixel>> drawn;
    for (std::size_t s = 0; s < plot.series.size(); ++s) {
        const PlotSeries& series = plot.series[s];
        const Rgb colour = series_colour(s);
        // Refers to the last element of drawn, so it is good only until the next emplace_back, in
        // the following round of the loop.
        const std::vector<Pixel>& pixels =
            drawn.emplace_back(to_pixels(reduce_series(series, frame.x, frame.y, columns), layout, frame.x, frame.y));
        switch (plot.style) {
            case PlotStyle::lines:
                figure.items.push_back(FigureLine{pixels, colour, std::max(1.5, layout.font / 10), true});
                break;
            case PlotStyle::points:
                figure.items.push_back(FigureDots{pixels, std::max(1.5, layout.font / 6), colour, true});
                break;
            case PlotStyle::bars: {
                const double base = bar_base(layout, frame.y);
                const double width = bar_width(series, layout, frame.x);
                for (const Pixel& p : pixels) {
                    if (std::isnan(p.y)) continue;
                    // y grows downwards, so the bar's top is the smaller of the two. With the base
                    // at 300, a point at 120 gives a bar from 120 of height 180, and one at 340,
                    // below the base, a bar from 300 of height 40. The minimum of 0.5 leaves a
                    // trace of a value that lies on the base.
                    figure.items.push_back(FigureRect{p.x - width / 2, std::min(p.y, base), width,
                                                      std::max(std::fabs(base - p.y), 0.5), colour, true});
                }
                break;
            }
        }
    }
    return drawn;
}

// How much of the series a box would hide: their points and the middles
// of their lines in it (for bars, the bars that cross it).
std::size_t hidden_by(const FigureRect& box, const std::vector<std::vector<Pixel>>& drawn, PlotStyle style,
                      double base) {
    auto inside = [&](double x, double y) {
        return x >= box.x && x <= box.x + box.width && y >= box.y && y <= box.y + box.height;
    };
    std::size_t hidden = 0;
    for (const std::vector<Pixel>& pixels : drawn) {
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const Pixel& p = pixels[i];
            if (std::isnan(p.y)) continue;
            if (style == PlotStyle::bars) {
                // A bar counts when its centre line is within the box's width and its span from
                // base to value overlaps the box's height.
                const bool crosses = std::min(p.y, base) <= box.y + box.height && std::max(p.y, base) >= box.y;
                hidden += p.x >= box.x && p.x <= box.x + box.width && crosses ? 1 : 0;
                continue;
            }
            hidden += inside(p.x, p.y) ? 1 : 0;
            if (style == PlotStyle::lines && i > 0 && !std::isnan(pixels[i - 1].y)) {
                // The middle of a segment counts too, since a line can cross the box while both
                // its ends lie outside.
                hidden += inside((p.x + pixels[i - 1].x) / 2, (p.y + pixels[i - 1].y) / 2) ? 1 : 0;
            }
        }
    }
    return hidden;
}

// The legend, in the corner of the plot area where it hides the least of
// the series (the top right one where none is hidden): a sample of each
// series' line, bar or dot and its name.
void add_legend(Figure& figure, const Plot& plot, const PlotFrame& frame, const AxesLayout& layout,
                const std::vector<std::vector<Pixel>>& drawn) {
    const double font = layout.font;
    const double row = font * 1.4;
    const double sample = font * 2;
    double widest = 0;
    for (const PlotSeries& series : plot.series) widest = std::max(widest, text_width(series.name, font));
    // Padding, sample, gap, widest name, padding. With a font of 10 and a widest name of 50 that
    // is 6 + 20 + 5 + 50 + 6 = 87; two series make the box 32 high.
    const double box_width = font * 0.6 + sample + font * 0.5 + widest + font * 0.6;
    const double box_height = row * static_cast<double>(plot.series.size()) + font * 0.4;
    const FigureRect& a = layout.area;
    const double margin = font * 0.5;
    const double base = bar_base(layout, frame.y);
    double left = a.x + a.width - box_width - margin;
    double top = a.y + margin;
    // The largest possible count, so the first corner tried beats it. Later corners must hide
    // strictly less, so ties go to the earlier one in the order top right, bottom right, top left,
    // bottom left.
    std::size_t least = static_cast<std::size_t>(-1);
    for (const double x : {a.x + a.width - box_width - margin, a.x + margin}) {
        for (const double y : {a.y + margin, a.y + a.height - box_height - margin}) {
            const std::size_t hidden = hidden_by(FigureRect{x, y, box_width, box_height, white, false}, drawn, plot.style, base);
            if (hidden < least) {
                least = hidden;
                left = x;
                top = y;
            }
        }
    }
    // The border is a rectangle one pixel larger on each side, pushed before the white box so that
    // only its rim shows.
    figure.items.push_back(FigureRect{left - 1, top - 1, box_width + 2, box_height + 2, legend_border, false});
    figure.items.push_back(FigureRect{left, top, box_width, box_height, white, false});
    for (std::size_t s = 0; s < plot.series.size(); ++s) {
        const Rgb colour = series_colour(s);
        // The middle of this row, below half of the box's spare 0.4 font. With a font of 10 the
        // second row's middle is 2 + 14 * 1.5 = 23 below the top.
        const double middle = top + font * 0.2 + row * (static_cast<double>(s) + 0.5);
        const double x0 = left + font * 0.6;
        if (plot.style == PlotStyle::lines) {
            figure.items.push_back(segment(x0, middle, x0 + sample, middle, colour, std::max(1.5, font / 10)));
        } else if (plot.style == PlotStyle::points) {
            figure.items.push_back(FigureDots{{{x0 + sample / 2, middle}}, std::max(1.5, font / 6), colour, false});
        } else {
            figure.items.push_back(FigureRect{x0 + sample / 4, middle - font * 0.4, sample / 2, font * 0.8, colour, false});
        }
        figure.items.push_back(FigureText{x0 + sample + font * 0.5, middle_baseline(middle, font),
                                          plot.series[s].name, font, TextAnchor::start, false, false, black});
    }
}

}  // namespace

// One tick for each 110 pixels, kept between 2 and 10: a width of 800 gives 7, one of 200 gives 2.
int picture_x_ticks(int width) { return std::clamp(width / 110, 2, 10); }
int picture_y_ticks(int height) { return std::clamp(height / 70, 2, 10); }

// Reserves each margin from the font size and from the words that are present, and gives the rest
// to the plot area. A picture of 800 by 600 with a title and an x label has a font of 12, a top
// margin of 33.6 and a bottom one of 49.2, which leaves a height of 517.2. right_extra is kept
// free to the right of the area for the caller.
AxesLayout axes_layout(int width, int height, const PlotAxis& x, const PlotAxis& y, const AxesWords& words,
                       double right_extra) {
    AxesLayout layout;
    const double font = font_size(width, height);
    layout.font = font;
    const double top = words.title.empty() ? font * 1.0 : font * 2.8;
    const double left = (words.y_label.empty() ? font * 0.5 : font * 2.0) + widest_label(y, font) +
                        tick_length(font) + font * 0.4;
    const double bottom = tick_length(font) + font * 1.6 + (words.x_label.empty() ? 0 : font * 1.6) + font * 0.5;
    // The last x label is centred on its tick, so up to half of it can stick out beyond the area.
    const double last_label = x.ticks.empty() ? 0 : text_width(x.ticks.back().label, font) / 2;
    const double right = std::max(font, last_label + font * 0.3) + right_extra;
    // At least one pixel each way, so that a tiny picture does not get an area of zero or negative
    // size.
    layout.area = FigureRect{left, top, std::max(1.0, width - left - right), std::max(1.0, height - top - bottom),
                             white, false};
    return layout;
}

double x_pixel(const AxesLayout& layout, const PlotAxis& x, double value) {
    return layout.area.x + axis_fraction(x, value) * layout.area.width;
}

// Turned over, because pixel rows count downwards while values grow upwards. In an area from 30
// with height 400, a fraction of 0.25 lands at 30 + 0.75 * 400 = 330.
double y_pixel(const AxesLayout& layout, const PlotAxis& y, double value) {
    return layout.area.y + (1 - axis_fraction(y, value)) * layout.area.height;
}

// Lines at the labelled ticks only. Call it before adding the data, which would otherwise lie
// under the grid.
void add_grid(Figure& figure, const AxesLayout& layout, const PlotAxis& x, const PlotAxis& y) {
    const FigureRect& a = layout.area;
    for (const Tick& tick : x.ticks) {
        const double px = x_pixel(layout, x, tick.value);
        figure.items.push_back(segment(px, a.y, px, a.y + a.height, grid_colour, 1));
    }
    for (const Tick& tick : y.ticks) {
        const double py = y_pixel(layout, y, tick.value);
        figure.items.push_back(segment(a.x, py, a.x + a.width, py, grid_colour, 1));
    }
}

void add_axes(Figure& figure, const AxesLayout& layout, const PlotAxis& x, const PlotAxis& y, const AxesWords& words) {
    const FigureRect& a = layout.area;
    const double font = layout.font;
    const double tick = tick_length(font);
    const double left = crisp(a.x), right = crisp(a.x + a.width), top = crisp(a.y), foot = crisp(a.y + a.height);
    // The first corner is repeated at the end to close the frame.
    figure.items.push_back(
        FigureLine{{{left, top}, {right, top}, {right, foot}, {left, foot}, {left, top}}, frame_colour, 1, false});
    const double bottom = a.y + a.height;
    for (const Tick& t : x.ticks) {
        const double px = x_pixel(layout, x, t.value);
        figure.items.push_back(segment(px, bottom, px, bottom + tick, frame_colour, 1));
        figure.items.push_back(FigureText{px, bottom + tick + font * 1.1, t.label, font, TextAnchor::middle, false,
                                          false, black});
    }
    // Minor ticks are half as long and carry no label.
    for (double value : x.minor_ticks) {
        const double px = x_pixel(layout, x, value);
        figure.items.push_back(segment(px, bottom, px, bottom + tick / 2, frame_colour, 1));
    }
    for (const Tick& t : y.ticks) {
        const double py = y_pixel(layout, y, t.value);
        figure.items.push_back(segment(a.x - tick, py, a.x, py, frame_colour, 1));
        figure.items.push_back(FigureText{a.x - tick - font * 0.3, middle_baseline(py, font), t.label, font,
                                          TextAnchor::end, false, false, black});
    }
    for (double value : y.minor_ticks) {
        const double py = y_pixel(layout, y, value);
        figure.items.push_back(segment(a.x - tick / 2, py, a.x, py, frame_colour, 1));
    }
    if (!words.x_label.empty()) {
        // Below the tick labels: with a font of 10 the baseline is 4 + 16 + 13 = 33 under the
        // area, within the 41 that axes_layout reserves when there is an x label.
        figure.items.push_back(FigureText{a.x + a.width / 2, bottom + tick + font * 1.6 + font * 1.3, words.x_label,
                                          font, TextAnchor::middle, false, false, black});
    }
    if (!words.y_label.empty()) {
        // Upright and centred on the area's height, in the strip two fonts wide that axes_layout
        // keeps at the left edge for it.
        figure.items.push_back(FigureText{font * 1.4, a.y + a.height / 2, words.y_label, font, TextAnchor::middle,
                                          true, false, black});
    }
    if (!words.title.empty()) {
        figure.items.push_back(FigureText{a.x + a.width / 2, font * 1.8, words.title, font * 1.25,
                                          TextAnchor::middle, false, true, black});
    }
}

Figure plot_figure(const Plot& plot, const PlotFrame& frame, int width, int height) {
    Figure figure;
    figure.width = width;
    figure.height = height;
    const AxesWords words{plot.title, plot.x_label, plot.y_label};
    const AxesLayout layout = axes_layout(width, height, frame.x, frame.y, words, 0);
    // Must be set for the series to show properly, as items marked clipped are cut to this
    // rectangle when drawn.
    figure.plot_area = layout.area;
    add_grid(figure, layout, frame.x, frame.y);
    const std::vector<std::vector<Pixel>> drawn = add_series(figure, plot, frame, layout);
    // After the series, so that the frame and ticks stay visible where the data touch the edges.
    add_axes(figure, layout, frame.x, frame.y, words);
    // The legend covers what lies beneath it, so it goes last. A single series gets none.
    if (plot.series.size() > 1) add_legend(figure, plot, frame, layout, drawn);
    return figure;
}

}  // namespace output
