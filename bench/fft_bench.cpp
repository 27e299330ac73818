// The FFT kernel beside FFTW on the same data and the same N, both in
// place. Each timed iteration first copies the same input into the working
// arrays (the same number of bytes for both), because an in-place
// transform repeated on its own output would grow towards overflow
// (forward) or sink into subnormals (inverse). "fft_refresh_copy" times
// that copy alone. FFTW's plans are made before the timed loop, with
// FFTW_MEASURE; its backward transform is unscaled, ours includes the 1/N
// pass.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "transform/fft.h"

namespace {

struct Input {
    std::vector<double> re;
    std::vector<double> im;
};

Input make_input(int n) {
    std::mt19937 generator(1234);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Input input{std::vector<double>(n), std::vector<double>(n)};
    for (int i = 0; i < n; ++i) {
        input.re[i] = value(generator);
        input.im[i] = value(generator);
    }
    return input;
}

void korvane_fft(benchmark::State& state, int direction) {
    const int n = static_cast<int>(state.range(0));
    const Input input = make_input(n);
    std::vector<double> re(n), im(n);
    for (auto _ : state) {
        std::copy(input.re.begin(), input.re.end(), re.begin());
        std::copy(input.im.begin(), input.im.end(), im.begin());
        transform::fft(re, im, static_cast<std::int16_t>(n), static_cast<std::int16_t>(direction));
        benchmark::DoNotOptimize(re.data());
        benchmark::DoNotOptimize(im.data());
        benchmark::ClobberMemory();
    }
}

void fftw_fft(benchmark::State& state, int direction) {
    const int n = static_cast<int>(state.range(0));
    const Input input = make_input(n);
    fftw_complex* data = fftw_alloc_complex(static_cast<std::size_t>(n));
    // FFTW_MEASURE scribbles on the array while planning; the loop refills it.
    fftw_plan plan = fftw_plan_dft_1d(n, data, data, direction < 0 ? FFTW_FORWARD : FFTW_BACKWARD,
                                      FFTW_MEASURE);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            data[i][0] = input.re[i];
            data[i][1] = input.im[i];
        }
        fftw_execute(plan);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(data);
}

void refresh_copy(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Input input = make_input(n);
    std::vector<double> re(n), im(n);
    for (auto _ : state) {
        std::copy(input.re.begin(), input.re.end(), re.begin());
        std::copy(input.im.begin(), input.im.end(), im.begin());
        benchmark::DoNotOptimize(re.data());
        benchmark::DoNotOptimize(im.data());
        benchmark::ClobberMemory();
    }
}

void with_sizes(benchmark::internal::Benchmark* b) {
    for (int n : {64, 256, 1024, 4096}) b->Arg(n);
}

const bool registered = [] {
    with_sizes(benchmark::RegisterBenchmark("fft_forward/korvane", korvane_fft, -1));
    with_sizes(benchmark::RegisterBenchmark("fft_forward/fftw", fftw_fft, -1));
    with_sizes(benchmark::RegisterBenchmark("fft_inverse/korvane", korvane_fft, 1));
    with_sizes(benchmark::RegisterBenchmark("fft_inverse/fftw", fftw_fft, 1));
    with_sizes(benchmark::RegisterBenchmark("fft_refresh_copy", refresh_copy));
    return true;
}();

}  // namespace
