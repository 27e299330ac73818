#include "output/screen_charts.h"

// Stand-in until the screen charts are in place.
namespace output {

void screen_bar_chart(std::span<const double>, std::int16_t, double, double) {}
void screen_line_chart(std::span<const double>, std::int16_t, double, double) {}

}  // namespace output
