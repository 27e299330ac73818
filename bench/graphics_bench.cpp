// One 640 x 480 line chart of 4096 points, as the screen chart draws it
// (axes, ticks, one segment a point, each point placed by the scaling
// rules), then encoded for the terminal: Braille cells for an 80 x 24 and a
// 200 x 60 terminal, or a sixel image. The PNG snapshot is timed apart.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "output/scaling.h"
#include "platform/graphics.h"

namespace {

// Draws a synthetic curve on a canvas and times its conversion to each output form. The Braille
// and sixel benchmarks redraw the chart in each pass, so their times include the drawing, and they
// report the size of the last result as a counter. The PNG benchmark draws once before its loop
// and times only the file work.
constexpr int points = 4096;
constexpr std::int16_t bottom = 460, top = 30;

std::vector<double> chart_values() {
    std::vector<double> values(points);
    // The amplitudes add up to 1.3, so the values stay within the -1.3 to 1.3 that draw_chart
    // scales by; a larger amplitude needs wider limits there.
    for (int i = 0; i < points; ++i) values[i] = std::sin(i * 0.013) + 0.3 * std::sin(i * 0.41);
    return values;
}

platform::Canvas draw_chart(const std::vector<double>& values) {
    platform::Canvas canvas = platform::make_canvas(640, 480);
    platform::draw_line(canvas, 64, bottom, 576, bottom, 1);
    platform::draw_line(canvas, 64, bottom, 64, top, 1);
    // Ticks fall at 460, 400 and so on to 40; the next step, -20, is past the top.
    for (int y = bottom; y >= top; y -= 60) platform::draw_line(canvas, 64, y, 59, y, 1);
    for (int x = 64; x <= 576; x += 64) platform::draw_line(canvas, x, bottom, x, bottom + 5, 1);
    const output::DeviceRange x_range{64, 576}, y_range{bottom, top};
    int previous_x = -1, previous_y = 0;
    for (int i = 0; i < points; ++i) {
        // The cast holds because i ends at 4095; more than 32768 points would not fit in 16 bits.
        const int x = output::scale_index(static_cast<std::int16_t>(i), 0, points, x_range);
        const int y = output::scale_value(values[i], -1.3, 1.3, y_range);
        // The x range starts at 64, so a negative previous_x marks the first point, which becomes
        // a segment from itself to itself.
        if (previous_x < 0) {
            previous_x = x;
            previous_y = y;
        }
        platform::draw_line(canvas, previous_x, previous_y, x, y, 1);
        previous_x = x;
        previous_y = y;
    }
    return canvas;
}

void chart_braille(benchmark::State& state) {
    const std::vector<double> values = chart_values();
    const platform::TerminalSize size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    std::size_t bytes = 0;
    for (auto _ : state) {
        const platform::Canvas canvas = draw_chart(values);
        const std::string text = platform::braille_text(platform::braille_cells(canvas, size));
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(chart_braille)->Args({80, 24})->Args({200, 60})->Unit(benchmark::kMillisecond);

void chart_sixel(benchmark::State& state) {
    const std::vector<double> values = chart_values();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string image = platform::sixel_image(draw_chart(values));
        bytes = image.size();
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(chart_sixel)->Unit(benchmark::kMillisecond);

void chart_png_snapshot(benchmark::State& state) {
    const platform::Canvas canvas = draw_chart(chart_values());
    char name[] = "/tmp/korvane-bench-XXXXXX.png";
    // The 4 is the length of ".png", which mkstemps keeps while it replaces the six X's before it.
    const int fd = mkstemps(name, 4);
    if (fd >= 0) close(fd);
    for (auto _ : state) {
        // Each write thus starts without an older file; the removal counts in the measured time.
        std::remove(name);
        if (platform::write_png(name, canvas) != 0) state.SkipWithError("cannot write the snapshot");
    }
    std::remove(name);
}
BENCHMARK(chart_png_snapshot)->Unit(benchmark::kMillisecond);

}  // namespace
