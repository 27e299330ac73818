// The display command: choose and load a file, settle the value range and
// hand it to the chart writer of the display type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "commands/save_step.h"
#include "datafile/data_file.h"
#include "output/screen_charts.h"

namespace commands {

enum class DisplayType { hpgl_bars = 1, hpgl_line, screen_bars, screen_line };

// The HPGL file written, if any.
SavedFiles display_data_file(DisplayType display_type);

// Ask for the file name on the keyboard and write the plot: the full path
// written. A file that cannot be written is reported and leaves nothing
// behind (an old file of that name stays as it was). Require minimum !=
// maximum.
std::optional<std::string> hpgl_bar_chart(std::span<const double> values, std::size_t n, double minimum,
                                          double maximum);
std::optional<std::string> hpgl_line_graph(std::span<const double> values, std::size_t n, double minimum,
                                           double maximum);

// A chart on the graphics screen until a key, or the message that this
// computer has no graphics. Requires minimum != maximum.
void screen_chart(output::ChartStyle style, std::span<const double> values, std::size_t n,
                  double minimum, double maximum);

}  // namespace commands
