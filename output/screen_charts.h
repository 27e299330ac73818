// Bar and line charts on the graphics canvas. Drawing never waits: the
// caller sets the video mode and says when the chart is done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace output {

enum class ChartStyle { bars, line };

// What every point of a chart is placed by.
struct ChartFrame {
    std::size_t n = 0;     // points in the chart
    double minimum = 0.0;  // value on the axis
    double maximum = 0.0;  // value on plot_top_row
};

// The line chart's previous point, none before point 0.
struct LineTrace {
    bool started = false;
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// The axes, the ticks and every point of `values` (at most n) on the
// canvas of the graphics mode in use. Requires minimum != maximum.
void draw_chart(ChartStyle style, std::span<const double> values, const ChartFrame& frame);

// The per-point steps: the bar of point i from its value down to the axis,
// and the segment of the line chart that ends at point i (point 0 a single
// dot).
void draw_bar(const ChartFrame& frame, std::size_t i, double value);
void draw_line_step(const ChartFrame& frame, LineTrace& trace, std::size_t i, double value);

}  // namespace output
