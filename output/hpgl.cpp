#include "output/hpgl.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "console/input.h"
#include "console/typed_line.h"
#include "platform/directory.h"
#include "platform/safe_file.h"
#include "platform/terminal.h"
#include "platform/utf8.h"

namespace output {
namespace {

// The number of points that can be drawn: never more than the array holds.
std::int16_t point_count(std::span<const double> values, std::int16_t n) {
    const std::size_t held = std::min<std::size_t>(values.size(), std::max<int>(n, 0));
    return static_cast<std::int16_t>(held);
}

std::int16_t x_of(std::int16_t i, std::int16_t n) { return scale_index(i, 0, n, hpgl_x_range); }

// The start sequence and the axis line from index 0 to index N.
std::string begin_with_axis(std::int16_t n) {
    std::string plot;
    hpgl_begin(plot);
    // With no points the axis still spans the plot area.
    const std::int16_t steps = std::max<std::int16_t>(n, 1);
    const std::int16_t axis_y = hpgl_y_range.first - hpgl_axis_gap;
    hpgl_pen_down_at(plot, x_of(0, steps), axis_y);
    hpgl_plot_to(plot, x_of(steps, steps), axis_y);
    hpgl_pen_up(plot);
    return plot;
}

// Asks for the name and writes the plot in one piece, so that a failed
// write (a full disk) is reported instead of leaving a cut-off plot. A name
// too long for a path is not cut: the plot is not written, as for a name
// that cannot be opened.
void write_plot(const std::string& plot) {
    platform::print("Enter filename for HPGL file\n");
    // From the keyboard even with the mouse in use: a click cannot name a file.
    const std::optional<std::string> name =
        console::read_path_line(platform::max_path_bytes, "name", console::InputFrom::keyboard_only);
    const std::string path = name ? platform::expand_home(*name) : std::string();
    const platform::SafeWriteResult result =
        path.empty() ? platform::SafeWriteResult{false, true, ENOENT}
                     : platform::replace_file(path, plot);
    if (result.ok) return;
    const std::string reason = platform::file_error_text(result.error);
    if (result.open_failed) {
        if (!path.empty())
            platform::print("%s: %s\n", platform::printable_name(path).c_str(), reason.c_str());
        platform::print("Error opening output file.  Press any key to exit routine.\n");
    } else {
        platform::print("Error writing output file (%s).  Press any key to exit routine.\n",
                        reason.c_str());
    }
    console::wait_key(console::InputFrom::keyboard_only);
}

}  // namespace

void hpgl_begin(std::string& plot) { plot += "\x1b.(;IN;PU;PU;SP1;LT;PU;PU;"; }

void hpgl_pen_up(std::string& plot) { plot += "PU;PU;"; }

void hpgl_append_position(std::string& buffer, std::int16_t x, std::int16_t y) {
    buffer += "PA";
    buffer += std::to_string(x);
    buffer += ',';
    buffer += std::to_string(y);
    buffer += ';';
}

void hpgl_plot_to(std::string& plot, std::int16_t x, std::int16_t y) {
    hpgl_append_position(plot, x, y);
}

void hpgl_pen_down_at(std::string& plot, std::int16_t x, std::int16_t y) {
    std::string piece = "PU;PU;";
    hpgl_append_position(piece, x, y);
    piece += "PD;";
    plot += piece;
}

std::string hpgl_bar_chart_commands(std::span<const double> values, std::int16_t n, double minimum,
                                    double maximum) {
    const std::int16_t count = point_count(values, n);
    std::string plot = begin_with_axis(count);
    const std::int16_t base = scale_value(minimum, minimum, maximum, hpgl_y_range);
    for (std::int16_t i = 0; i < count; ++i) {
        const std::int16_t x = x_of(i, count);
        hpgl_pen_down_at(plot, x, scale_value(values[i], minimum, maximum, hpgl_y_range));
        hpgl_plot_to(plot, x, base);
        hpgl_pen_up(plot);
    }
    return plot;
}

std::string hpgl_line_graph_commands(std::span<const double> values, std::int16_t n,
                                     double minimum, double maximum) {
    const std::int16_t count = point_count(values, n);
    std::string plot = begin_with_axis(count);
    if (count == 0) return plot;
    auto y_of = [&](std::int16_t i) {
        return scale_value(values[i], minimum, maximum, hpgl_y_range);
    };
    hpgl_pen_down_at(plot, x_of(0, count), y_of(0));
    for (std::int16_t i = 1; i < count; ++i) hpgl_plot_to(plot, x_of(i, count), y_of(i));
    hpgl_pen_up(plot);
    return plot;
}

void hpgl_bar_chart(std::span<const double> values, std::int16_t n, double minimum, double maximum) {
    write_plot(hpgl_bar_chart_commands(values, n, minimum, maximum));
}

void hpgl_line_graph(std::span<const double> values, std::int16_t n, double minimum,
                     double maximum) {
    write_plot(hpgl_line_graph_commands(values, n, minimum, maximum));
}

}  // namespace output
