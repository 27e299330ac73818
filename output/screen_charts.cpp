#include "output/screen_charts.h"

#include <algorithm>

#include "output/scaling.h"
#include "platform/graphics.h"
#include "settings/settings.h"

namespace output {

namespace {

// Point i stands at 64 + i * 512 / N; the axis and its ticks run to 576.
constexpr DeviceRange screen_x_range{64, 576};
constexpr std::int16_t x_tick_spacing = 64;
constexpr std::int16_t tick_length = 5;
constexpr std::int16_t y_tick_spacing = 60;

DeviceRange value_range() { return {settings::graphics.plot_bottom_row, settings::graphics.plot_top_row}; }

std::int16_t point_x(const ChartFrame& frame, std::size_t i) {
    return scale_index(static_cast<long long>(i), 0, static_cast<long long>(frame.n), screen_x_range);
}

std::int16_t point_y(const ChartFrame& frame, double value) {
    return scale_value(value, frame.minimum, frame.maximum, value_range());
}

void draw_horizontal_axis() {
    platform::move_to(screen_x_range.first, settings::graphics.plot_bottom_row);
    platform::line_to(screen_x_range.last, settings::graphics.plot_bottom_row);
}

void draw_x_ticks() {
    const std::int16_t axis = settings::graphics.plot_bottom_row;
    for (std::int16_t x = screen_x_range.first; x <= screen_x_range.last; x += x_tick_spacing) {
        platform::move_to(x, axis);
        platform::line_to(x, static_cast<std::int16_t>(axis + tick_length));
    }
}

void draw_vertical_axis_and_ticks() {
    const std::int16_t left = screen_x_range.first;
    platform::move_to(left, settings::graphics.plot_bottom_row);
    platform::line_to(left, settings::graphics.plot_top_row);
    for (int y = settings::graphics.plot_bottom_row; y >= settings::graphics.plot_top_row; y -= y_tick_spacing) {
        platform::move_to(left, static_cast<std::int16_t>(y));
        platform::line_to(static_cast<std::int16_t>(left - tick_length), static_cast<std::int16_t>(y));
    }
}

}  // namespace

void draw_bar(const ChartFrame& frame, std::size_t i, double value) {
    const std::int16_t x = point_x(frame, i);
    const std::int16_t y = point_y(frame, value);
    const std::int16_t base = point_y(frame, frame.minimum);
    platform::move_to(x, y);
    platform::line_to(x, base);
}

void draw_line_step(const ChartFrame& frame, LineTrace& trace, std::size_t i, double value) {
    if (i == 0) trace.started = false;
    const std::int16_t x = point_x(frame, i);
    const std::int16_t y = point_y(frame, value);
    if (!trace.started) {
        trace = {true, x, y};
    }
    platform::move_to(trace.x, trace.y);
    platform::line_to(x, y);
    trace.x = x;
    trace.y = y;
}

void draw_chart(ChartStyle style, std::span<const double> values, const ChartFrame& frame) {
    draw_horizontal_axis();
    if (style == ChartStyle::line) draw_vertical_axis_and_ticks();
    draw_x_ticks();
    // Never more points than the array holds.
    const std::size_t count = std::min(frame.n, values.size());
    LineTrace trace;
    for (std::size_t i = 0; i < count; ++i) {
        if (style == ChartStyle::bars) {
            draw_bar(frame, i, values[i]);
        } else {
            draw_line_step(frame, trace, i, values[i]);
        }
    }
}

}  // namespace output
