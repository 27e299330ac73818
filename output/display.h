// The display command: choose and load a file, settle the value range and
// hand it to the chart writer of the display type.
#pragma once

#include <cstdint>

namespace output {

// 1 HPGL bar chart, 2 HPGL line graph, 3 screen bar chart, 4 screen line chart.
void display_data_file(std::int16_t display_type);

}  // namespace output
