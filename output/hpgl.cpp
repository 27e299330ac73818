/*
 * Writes bar charts and line graphs as plotter commands. Each chart begins with the start sequence
 * and the axis line, scales its values to device units and appends pen moves to a string, which
 * goes to the sink each time it is large enough and once more at the end. A refused piece ends the
 * chart with false. The functions returning a string run the same writers with a sink that
 * collects the pieces.
 */
#include "output/hpgl.h"

#include <algorithm>

namespace output {
namespace {

// The number of points that can be drawn: never more than the array holds.
std::size_t point_count(std::span<const double> values, std::size_t n) { return std::min(values.size(), n); }

// The range is divided into n steps for n points, so the last point, n - 1, stays one step short
// of the right end, which only the axis line reaches.
std::int16_t x_of(std::size_t i, std::size_t n) {
    return scale_index(static_cast<long long>(i), 0, static_cast<long long>(n), hpgl_x_range);
}

// The start sequence and the axis line from index 0 to index N.
std::string begin_with_axis(std::size_t n) {
    std::string plot;
    hpgl_begin(plot);
    // With no points the axis still spans the plot area.
    const std::size_t steps = std::max<std::size_t>(n, 1);
    // 350 - 30 = 320, below any bar's foot.
    const std::int16_t axis_y = hpgl_y_range.first - hpgl_axis_gap;
    hpgl_pen_down_at(plot, x_of(0, steps), axis_y);
    hpgl_plot_to(plot, x_of(steps, steps), axis_y);
    hpgl_pen_up(plot);
    return plot;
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
    // The pen is raised before the move, so that travelling from the previous point leaves no
    // line.
    std::string piece = "PU;PU;";
    hpgl_append_position(piece, x, y);
    piece += "PD;";
    plot += piece;
}

namespace {

// The plot so far goes to the sink whenever it passes 64 KB.
bool flush_full(std::string& plot, const platform::ContentSink& sink) {
    constexpr std::size_t piece = 65536;
    if (plot.size() < piece) return true;
    const bool taken = sink(plot);
    // Emptied whether or not the piece was taken, so that nothing is sent twice; the charts stop
    // at a refusal. The check runs after whole commands, so a piece may be slightly over the limit
    // but never splits a command.
    plot.clear();
    return taken;
}

// An empty rest is not sent and counts as success.
bool flush_rest(const std::string& plot, const platform::ContentSink& sink) { return plot.empty() || sink(plot); }

}  // namespace

bool put_hpgl_bar_chart(std::span<const double> values, std::size_t n, double minimum, double maximum,
                        const platform::ContentSink& sink) {
    const std::size_t count = point_count(values, n);
    std::string plot = begin_with_axis(count);
    // Each bar runs from its value down to the height of the minimum, not to that of zero.
    const std::int16_t base = scale_value(minimum, minimum, maximum, hpgl_y_range);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int16_t x = x_of(i, count);
        hpgl_pen_down_at(plot, x, scale_value(values[i], minimum, maximum, hpgl_y_range));
        hpgl_plot_to(plot, x, base);
        hpgl_pen_up(plot);
        if (!flush_full(plot, sink)) return false;
    }
    return flush_rest(plot, sink);
}

bool put_hpgl_line_graph(std::span<const double> values, std::size_t n, double minimum, double maximum,
                         const platform::ContentSink& sink) {
    const std::size_t count = point_count(values, n);
    std::string plot = begin_with_axis(count);
    // Without points there is no first value to lower the pen at, so the plot is the axis alone.
    if (count == 0) return flush_rest(plot, sink);
    auto y_of = [&](std::size_t i) {
        return scale_value(values[i], minimum, maximum, hpgl_y_range);
    };
    // The pen goes down once, at the first point, and stays down until the loop is over. Flushing
    // in between is harmless to the line, as the pieces form one stream.
    hpgl_pen_down_at(plot, x_of(0, count), y_of(0));
    for (std::size_t i = 1; i < count; ++i) {
        hpgl_plot_to(plot, x_of(i, count), y_of(i));
        if (!flush_full(plot, sink)) return false;
    }
    hpgl_pen_up(plot);
    return flush_rest(plot, sink);
}

namespace {

std::string whole_plot(const auto& put) {
    std::string plot;
    // The piece is copied at once because the writer clears its buffer after the call. This sink
    // never refuses, so the writer's result can be ignored.
    put([&plot](std::string_view piece) {
        plot += piece;
        return true;
    });
    return plot;
}

}  // namespace

std::string hpgl_bar_chart_commands(std::span<const double> values, std::size_t n, double minimum,
                                    double maximum) {
    return whole_plot([&](const platform::ContentSink& sink) {
        return put_hpgl_bar_chart(values, n, minimum, maximum, sink);
    });
}

std::string hpgl_line_graph_commands(std::span<const double> values, std::size_t n,
                                     double minimum, double maximum) {
    return whole_plot([&](const platform::ContentSink& sink) {
        return put_hpgl_line_graph(values, n, minimum, maximum, sink);
    });
}

}  // namespace output
