#include "output/screen_charts.h"

#include <algorithm>

#include "console/input.h"
#include "output/scaling.h"
#include "platform/graphics.h"
#include "platform/terminal.h"
#include "settings/settings.h"

namespace output {

namespace {

// Point i stands at 64 + i * 512 / N; the axis and its ticks run to 576.
constexpr DeviceRange screen_x_range{64, 576};
constexpr std::int16_t x_tick_spacing = 64;
constexpr std::int16_t tick_length = 5;
constexpr std::int16_t y_tick_spacing = 60;

// Written at the start of each chart, read by the per-point steps.
struct ChartState {
    std::int16_t n = 0;            // points in the chart
    double minimum = 0.0;          // value on the axis
    double maximum = 0.0;          // value on plot_top_row
    std::int16_t previous_x = -1;  // line chart: previous point, -1 for none
    std::int16_t previous_y = 0;
};

ChartState chart;

DeviceRange value_range() { return {settings::graphics.plot_bottom_row, settings::graphics.plot_top_row}; }

std::int16_t point_x(std::int16_t i) { return scale_index(i, 0, chart.n, screen_x_range); }

std::int16_t point_y(double value) { return scale_value(value, chart.minimum, chart.maximum, value_range()); }

// N, but never more points than the array holds.
std::int16_t points_in(std::span<const double> values, std::int16_t n) {
    const auto wanted = static_cast<std::size_t>(std::max<std::int16_t>(n, 0));
    return static_cast<std::int16_t>(std::min(wanted, values.size()));
}

// The charts' common start: false (after the message and a key) when the
// computer has no supported graphics mode.
bool start_chart(std::int16_t n, double minimum, double maximum) {
    if (settings::graphics.graphics_mode == 0) {
        platform::clear_screen();
        platform::print("This program does not support screen graphics on this computer.\n");
        platform::print("Press any key to retrun to previous menu\n");
        console::wait_key();
        return false;
    }
    chart.n = n;
    chart.minimum = minimum;
    chart.maximum = maximum;
    platform::set_video_mode(settings::graphics.graphics_mode);
    platform::clear_graphics(0);
    return true;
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

// The prompt in the top left corner over the chart, a key, and back to
// the text screen.
void finish_chart() {
    platform::set_text_window(1, 1, 1, 80);
    platform::set_text_position(1, 1);
    platform::print("Press any key to exit graphics mode");
    console::wait_key();
    platform::set_video_mode(-1);
    platform::clear_screen();
}

}  // namespace

void draw_bar(std::int16_t i, double value) {
    const std::int16_t x = point_x(i);
    const std::int16_t y = point_y(value);
    const std::int16_t base = point_y(chart.minimum);
    platform::move_to(x, y);
    platform::line_to(x, base);
}

void draw_line_step(std::int16_t i, double value) {
    if (i <= 0) chart.previous_x = -1;
    const std::int16_t x = point_x(i);
    const std::int16_t y = point_y(value);
    if (chart.previous_x == -1) {
        chart.previous_x = x;
        chart.previous_y = y;
    }
    platform::move_to(chart.previous_x, chart.previous_y);
    platform::line_to(x, y);
    chart.previous_x = x;
    chart.previous_y = y;
}

void screen_bar_chart(std::span<const double> values, std::int16_t n, double minimum, double maximum) {
    if (!start_chart(n, minimum, maximum)) return;
    draw_horizontal_axis();
    draw_x_ticks();
    const std::int16_t count = points_in(values, n);
    for (std::int16_t i = 0; i < count; ++i) draw_bar(i, values[static_cast<std::size_t>(i)]);
    finish_chart();
}

void screen_line_chart(std::span<const double> values, std::int16_t n, double minimum, double maximum) {
    if (!start_chart(n, minimum, maximum)) return;
    draw_horizontal_axis();
    draw_vertical_axis_and_ticks();
    draw_x_ticks();
    const std::int16_t count = points_in(values, n);
    for (std::int16_t i = 0; i < count; ++i) draw_line_step(i, values[static_cast<std::size_t>(i)]);
    finish_chart();
}

}  // namespace output
