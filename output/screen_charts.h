// Bar and line charts on the graphics screen.
#pragma once

#include <cstdint>
#include <span>

namespace output {

void screen_bar_chart(std::span<const double> values, std::int16_t n, double minimum, double maximum);
void screen_line_chart(std::span<const double> values, std::int16_t n, double minimum, double maximum);

}  // namespace output
