// What a plot shows: one or more series of values against an axis, the
// axes chosen for them, and each series reduced to what a picture of a
// given width can show (the first, lowest, highest and last value of each
// pixel column), so that a million points draw as fast as a thousand and
// a single spike is never lost.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/plot_axes.h"

namespace output {

enum class PlotStyle { lines, bars, points };

struct PlotSeries {
    std::string name;        // the legend's text
    std::vector<double> y;   // the values
    std::vector<double> x;   // their places on the axis; empty: x_start + i * x_step
    double x_start = 0.0;
    double x_step = 1.0;
};

double x_of(const PlotSeries& series, std::size_t i);

struct Plot {
    std::vector<PlotSeries> series;
    PlotStyle style = PlotStyle::lines;
    std::string title;
    std::string x_label;  // with its unit: "frequency (Hz)"
    std::string y_label;
    AxisScale x_scale = AxisScale::linear;
    AxisScale y_scale = AxisScale::linear;
    std::optional<ValueRange> x_range;  // none: the data's
    std::optional<ValueRange> y_range;
};

// The axes of a plot, and how many points of each series a log axis left
// out (values at or below 0); `error` says why nothing can be drawn.
struct PlotFrame {
    PlotAxis x;
    PlotAxis y;
    std::vector<std::size_t> left_out;  // one count a series
    std::string error;
};
// The ticks are at most x_ticks and y_ticks. The value axis is widened to
// its ticks (bars stand on 0 when 0 is near), the x axis ends at the data.
PlotFrame frame_plot(const Plot& plot, int x_ticks, int y_ticks);

// One point of a reduced series; NaN in y breaks the line there.
struct PlotPoint {
    double x = 0.0;
    double y = 0.0;
};
// The series' points in order, every run of points that fall into one of
// `columns` columns of the x axis given as its first, lowest, highest and
// last point (fewer where they coincide). Values that the axes cannot show
// (not finite, at or below 0 on a log axis) break the line.
std::vector<PlotPoint> reduce_series(const PlotSeries& series, const PlotAxis& x_axis, const PlotAxis& y_axis,
                                     int columns);

// Values in decibels: 10 log10 for power, 20 log10 |v| for amplitude; a
// value with none (0, or below 0 for power) becomes NaN and is left out.
enum class Decibels { power, amplitude };
void to_decibels(std::span<double> values, Decibels kind);

}  // namespace output
