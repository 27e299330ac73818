// A plot of a million points (2^20, one spike among them): the reduction
// to pixel columns, the picture laid out and written as SVG, and the text
// drawing for a 200 x 60 terminal. The bound is a second for the
// whole command; these are its parts without the reading.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "output/plot_figure.h"
#include "output/plot_series.h"
#include "output/plot_svg.h"
#include "output/plot_terminal.h"

namespace {

output::Plot million_point_plot() {
    output::Plot plot;
    output::PlotSeries series;
    series.name = "signal";
    series.x_step = 1.0 / 48000;
    series.y.resize(std::size_t{1} << 20);
    for (std::size_t i = 0; i < series.y.size(); ++i) series.y[i] = std::sin(static_cast<double>(i) * 0.001);
    series.y[700000] = 5.0;
    plot.series.push_back(std::move(series));
    plot.title = "A million points";
    plot.x_label = "time (s)";
    return plot;
}

void BM_PlotReduceMillionPoints(benchmark::State& state) {
    const output::Plot plot = million_point_plot();
    const output::PlotFrame frame = output::frame_plot(plot, 10, 10);
    for (auto _ : state) {
        benchmark::DoNotOptimize(output::reduce_series(plot.series[0], frame.x, frame.y, 1100));
    }
}
BENCHMARK(BM_PlotReduceMillionPoints)->Unit(benchmark::kMillisecond);

void BM_PlotSvgMillionPoints(benchmark::State& state) {
    const output::Plot plot = million_point_plot();
    for (auto _ : state) {
        const output::PlotFrame frame = output::frame_plot(plot, 10, 10);
        benchmark::DoNotOptimize(output::svg_picture(output::plot_figure(plot, frame, 1200, 800)));
    }
}
BENCHMARK(BM_PlotSvgMillionPoints)->Unit(benchmark::kMillisecond);

void BM_PlotTextMillionPoints(benchmark::State& state) {
    const output::Plot plot = million_point_plot();
    const output::CellSize cells{200, 60};
    for (auto _ : state) {
        const output::PlotFrame frame = output::frame_plot(plot, output::text_x_ticks(cells), output::text_y_ticks(cells));
        benchmark::DoNotOptimize(output::plot_text(plot, frame, cells, output::ColourDepth::truecolor));
    }
}
BENCHMARK(BM_PlotTextMillionPoints)->Unit(benchmark::kMillisecond);

}  // namespace
