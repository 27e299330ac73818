// The spectral analyses alone, without reading or writing: Welch's average
// of 2^22 samples in segments of 4096 (hann, 50 %) and the spectrogram of
// 14.4 million samples in segments of 1024 (its frames computed and
// dropped). bench/spectra_vs_scipy.sh times scipy.signal on the same jobs.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <span>
#include <vector>

#include "transform/spectra.h"

namespace {

std::vector<double> record(std::size_t n) {
    std::mt19937 generator(5);
    std::normal_distribution<double> value(0.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x) v = value(generator);
    return x;
}

void welch_job(benchmark::State& state) {
    const std::vector<double> x = record(std::size_t{1} << 22);
    transform::SpectralOptions o;
    o.segment = o.nfft = 4096;
    o.overlap = 2048;
    o.rate = 48000.0;
    for (auto _ : state) benchmark::DoNotOptimize(transform::welch(x, o).values.data());
}

void spectrogram_job(benchmark::State& state) {
    const std::vector<double> x = record(14'400'000);
    transform::SpectralOptions o;
    o.segment = o.nfft = 1024;
    o.overlap = 128;
    o.window = *transform::window_choice_named("tukey:0.25");
    o.rate = 48000.0;
    for (auto _ : state) {
        double sum = 0.0;
        transform::spectrogram(x, o, [&sum](std::size_t, std::span<const double> values) {
            sum += values[1];
            return true;
        });
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(welch_job)->Unit(benchmark::kMillisecond);
BENCHMARK(spectrogram_job)->Unit(benchmark::kMillisecond);

}  // namespace
