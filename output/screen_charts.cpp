/*
 * Turns a data set into line segments and hands each to a sink, so the same drawing code serves
 * whatever the sink draws on. draw_chart sends the axes and ticks first, then one segment per
 * point, placed by the frame through the scaling functions. Bars are independent of each other,
 * while the line chart carries its last position from step to step in a LineTrace, so its points
 * must come in order.
 */
#include "output/screen_charts.h"

#include <algorithm>

#include "output/scaling.h"
#include "platform/graphics.h"
#include "platform/utf8.h"

namespace output {

namespace {

// Point i stands at 64 + i * 512 / N; the axis and its ticks run to 576.
constexpr DeviceRange screen_x_range{64, 576};
constexpr std::int16_t x_tick_spacing = 64;
constexpr std::int16_t tick_length = 5;
constexpr std::int16_t y_tick_spacing = 60;

// Divides by n, not n - 1, so the last point stops short of the right end: n = 4 gives 64, 192,
// 320 and 448.
std::int16_t point_x(const ChartFrame& frame, std::size_t i) {
    return scale_index(static_cast<long long>(i), 0, static_cast<long long>(frame.n), screen_x_range);
}

// The range runs from bottom row to top row, so larger values get smaller rows. With rows 400 and
// 100 and values 0 to 10, value 5 lands on 400 - 150 = 250.
std::int16_t point_y(const ChartFrame& frame, double value) {
    return scale_value(value, frame.minimum, frame.maximum, {frame.bottom_row, frame.top_row});
}

void draw_horizontal_axis(const ChartFrame& frame, const LineSink& sink) {
    sink(screen_x_range.first, frame.bottom_row, screen_x_range.last, frame.bottom_row);
}

void draw_x_ticks(const ChartFrame& frame, const LineSink& sink) {
    const std::int16_t axis = frame.bottom_row;
    for (std::int16_t x = screen_x_range.first; x <= screen_x_range.last; x += x_tick_spacing) {
        sink(x, axis, x, static_cast<std::int16_t>(axis + tick_length));
    }
}

void draw_vertical_axis_and_ticks(const ChartFrame& frame, const LineSink& sink) {
    const std::int16_t left = screen_x_range.first;
    sink(left, frame.bottom_row, left, frame.top_row);
    // Ticks are counted up from the axis, so the top row gets one only when the height is a
    // multiple of 60.
    for (int y = frame.bottom_row; y >= frame.top_row; y -= y_tick_spacing) {
        const auto row = static_cast<std::int16_t>(y);
        sink(left, row, static_cast<std::int16_t>(left - tick_length), row);
    }
}

}  // namespace

void draw_bar(const ChartFrame& frame, std::size_t i, double value, const LineSink& sink) {
    const std::int16_t x = point_x(frame, i);
    sink(x, point_y(frame, value), x, point_y(frame, frame.minimum));
}

void draw_line_step(const ChartFrame& frame, LineTrace& trace, std::size_t i, double value,
                    const LineSink& sink) {
    if (i == 0) trace.started = false;
    const std::int16_t x = point_x(frame, i);
    const std::int16_t y = point_y(frame, value);
    // With no previous point the trace starts on this one, which makes the segment below
    // zero-length.
    if (!trace.started) trace = {true, x, y};
    sink(trace.x, trace.y, x, y);
    trace.x = x;
    trace.y = y;
}

void draw_chart(ChartStyle style, std::span<const double> values, const ChartFrame& frame,
                const LineSink& sink) {
    draw_horizontal_axis(frame, sink);
    if (style == ChartStyle::line) draw_vertical_axis_and_ticks(frame, sink);
    draw_x_ticks(frame, sink);
    // Never more points than the array holds.
    const std::size_t count = std::min(frame.n, values.size());
    LineTrace trace;
    for (std::size_t i = 0; i < count; ++i) {
        if (style == ChartStyle::bars) {
            draw_bar(frame, i, values[i], sink);
        } else {
            draw_line_step(frame, trace, i, values[i], sink);
        }
    }
}

LineSink canvas_sink(platform::Canvas& canvas) {
    // The sink keeps a reference, so the canvas must outlive it.
    return [&canvas](std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1) {
        platform::draw_line(canvas, x0, y0, x1, y1, platform::default_colour);
    };
}

std::string braille_lines(const platform::BrailleCells& cells) {
    std::string text;
    for (int row = 0; row < cells.rows; ++row) {
        for (int column = 0; column < cells.columns; ++column) {
            const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(cells.columns) +
                                   static_cast<std::size_t>(column);
            text += platform::utf8_encode(0x2800 + cells.bits[at]);
        }
        text += '\n';
    }
    return text;
}

}  // namespace output
