// Bar and line charts of the graphics screen, drawn as lines into a sink:
// the graphics screen for the menus, a canvas of its own for the command
// line. Drawing never waits and never talks to the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/graphics.h"

namespace output {

enum class ChartStyle { bars, line };

// Where a chart's lines go: each from (x0, y0) to (x1, y1), both ends drawn.
using LineSink = std::function<void(std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1)>;

// What every point of a chart is placed by.
struct ChartFrame {
    std::size_t n = 0;              // points in the chart
    double minimum = 0.0;           // value on the axis
    double maximum = 0.0;           // value on the top row
    std::int16_t bottom_row = 0;    // the axis, in device rows
    std::int16_t top_row = 0;       // the row of the maximum
};

// The line chart's previous point, none before point 0.
struct LineTrace {
    bool started = false;
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// The axes, the ticks and every point of `values` (at most n). Requires
// minimum != maximum.
void draw_chart(ChartStyle style, std::span<const double> values, const ChartFrame& frame,
                const LineSink& sink);

// The per-point steps: the bar of point i from its value down to the axis,
// and the segment of the line chart that ends at point i (point 0 a single
// dot).
void draw_bar(const ChartFrame& frame, std::size_t i, double value, const LineSink& sink);
void draw_line_step(const ChartFrame& frame, LineTrace& trace, std::size_t i, double value,
                    const LineSink& sink);

// A sink that draws into the canvas.
LineSink canvas_sink(platform::Canvas& canvas);

// Braille cells as lines of text, each ended by a line feed, for a stream
// rather than a screen: no cursor moves, blanks (U+2800) where no dot is lit.
std::string braille_lines(const platform::BrailleCells& cells);

}  // namespace output
