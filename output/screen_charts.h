// Bar and line charts on the graphics screen.
#pragma once

#include <cstdint>
#include <span>

namespace output {

void screen_bar_chart(std::span<const double> values, std::int16_t n, double minimum, double maximum);
void screen_line_chart(std::span<const double> values, std::int16_t n, double minimum, double maximum);

// The per-point steps of a chart in progress (they read its N, minimum and
// maximum): the bar of point i from its value down to the axis, and the
// segment of the line chart that ends at point i (point 0 a single dot).
void draw_bar(std::int16_t i, double value);
void draw_line_step(std::int16_t i, double value);

}  // namespace output
