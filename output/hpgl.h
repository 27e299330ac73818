// HPGL plot files: a bar chart or a line graph of one data set, written as
// one unbroken command stream (no labels, no line ends).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "output/scaling.h"
#include "platform/safe_file.h"

namespace output {

// Plot area in plotter units, y growing upward.
constexpr DeviceRange hpgl_x_range{1000, 9192};
constexpr DeviceRange hpgl_y_range{350, 7400};
// The axis line lies this far below the lowest data position.
constexpr std::int16_t hpgl_axis_gap = 30;

// The command streams of the two charts, a piece of about 64 KB at a time
// (memory never holds a large plot whole); false as soon as the sink
// refuses a piece. Require minimum != maximum.
bool put_hpgl_bar_chart(std::span<const double> values, std::size_t n, double minimum, double maximum,
                        const platform::ContentSink& sink);
bool put_hpgl_line_graph(std::span<const double> values, std::size_t n, double minimum, double maximum,
                         const platform::ContentSink& sink);

// The same, whole.
std::string hpgl_bar_chart_commands(std::span<const double> values, std::size_t n, double minimum,
                                    double maximum);
std::string hpgl_line_graph_commands(std::span<const double> values, std::size_t n,
                                     double minimum, double maximum);

// The primitives append their commands to the plot being built.
// "ESC.(;IN;PU;PU;SP1;LT;PU;PU;"
void hpgl_begin(std::string& plot);
// "PU;PU;"
void hpgl_pen_up(std::string& plot);
// Appends "PA" x "," y ";" to buffer.
void hpgl_append_position(std::string& buffer, std::int16_t x, std::int16_t y);
// "PA" x "," y ";": the pen moves in whatever state it is.
void hpgl_plot_to(std::string& plot, std::int16_t x, std::int16_t y);
// "PU;PU;PA" x "," y ";PD;": travel raised to (x, y) and lower the pen.
void hpgl_pen_down_at(std::string& plot, std::int16_t x, std::int16_t y);

}  // namespace output
