// The FFT kernel beside FFTW and beside the straightforward kernel the
// tests keep as their oracle, on the same data and the same N, all in
// place. Every kernel works on the arrays exactly as the commands allocate
// them (one 64-byte aligned block, the second component a few cache lines
// past the first; see transform/data_set.h), FFTW too: "fftw" is its plan
// for split real and imaginary arrays, the layout korvane uses, and
// "fftw_interleaved" its plan for its own interleaved complex array, for
// comparison. "korvane" is fft as the program runs it (the widest
// butterfly code the processor has, its tables kept from the calls
// before); "sse2" and "portable" force the narrower paths; "first" is the
// program's first call of that count, its tables made within the timed
// call. Each timed iteration first copies the same input into the working
// arrays (the same number of bytes for every kernel), because an in-place
// transform repeated on its own output would grow towards overflow
// (forward) or sink into subnormals (inverse). "fft_refresh_copy" times
// that copy alone. FFTW's plans are made before the timed loop, with
// FFTW_MEASURE; its backward transform is unscaled, ours includes the 1/N
// pass. The straightforward kernel takes at most 4096 points.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <memory>
#include <new>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "reference_fft.h"
#include "transform/data_set.h"
#include "transform/fft.h"
#include "transform/fft_any.h"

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

// Two components of n doubles laid out as transform::make_data_set lays
// them, for counts of any size.
struct Layout {
    std::unique_ptr<double[], transform::DataSetRelease> block;
    std::span<double> first;
    std::span<double> second;
};

Layout korvane_layout(std::size_t n) {
    constexpr std::size_t line = 64 / sizeof(double);
    const std::size_t second_at = (n + line - 1) / line * line + transform::data_set_gap / sizeof(double);
    auto* block = static_cast<double*>(
        ::operator new((second_at + n) * sizeof(double), std::align_val_t{64}));
    Layout layout{std::unique_ptr<double[], transform::DataSetRelease>(block), {block, n},
                  {block + second_at, n}};
    std::fill(block, block + second_at + n, 0.0);
    return layout;
}

template <class Kernel>
void time_kernel(benchmark::State& state, Kernel kernel, int direction, bool first_call = false) {
    const int n = static_cast<int>(state.range(0));
    const Input input = make_input(n);
    const Layout data = korvane_layout(static_cast<std::size_t>(n));
    for (auto _ : state) {
        if (first_call) {
            state.PauseTiming();
            transform::fft_forget_tables();
            state.ResumeTiming();
        }
        std::copy(input.re.begin(), input.re.end(), data.first.begin());
        std::copy(input.im.begin(), input.im.end(), data.second.begin());
        kernel(data.first, data.second, n, direction);
        benchmark::DoNotOptimize(data.first.data());
        benchmark::DoNotOptimize(data.second.data());
        benchmark::ClobberMemory();
    }
}

void run_korvane(std::span<double> re, std::span<double> im, int n, int direction) {
    (void)transform::fft(re, im, static_cast<std::size_t>(n), static_cast<transform::Direction>(direction));
}

void run_any(std::span<double> re, std::span<double> im, int n, int direction) {
    (void)transform::fft_any(re, im, static_cast<std::size_t>(n), static_cast<transform::Direction>(direction));
}

void any_fft(benchmark::State& state, int direction) { time_kernel(state, run_any, direction); }

void run_straightforward(std::span<double> re, std::span<double> im, int n, int direction) {
    transform_test::reference_fft(re, im, static_cast<std::int16_t>(n),
                                  static_cast<std::int16_t>(direction));
}

void korvane_fft(benchmark::State& state, transform::FftPath path, int direction) {
    if (!transform::fft_use_path(path)) {
        state.SkipWithError("this processor lacks the path");
        return;
    }
    time_kernel(state, run_korvane, direction);
    transform::fft_use_path(transform::FftPath::automatic);
}

void first_fft(benchmark::State& state, int direction) {
    time_kernel(state, run_korvane, direction, true);
}

void straightforward_fft(benchmark::State& state, int direction) {
    time_kernel(state, run_straightforward, direction);
}

// FFTW on the same two arrays, planned once for them; FFTW's backward
// transform is the forward one with the components swapped.
void fftw_split_fft(benchmark::State& state, int direction) {
    const int n = static_cast<int>(state.range(0));
    const Input input = make_input(n);
    const Layout data = korvane_layout(static_cast<std::size_t>(n));
    double* re = data.first.data();
    double* im = data.second.data();
    if (direction > 0) std::swap(re, im);
    fftw_iodim dimension{n, 1, 1};
    fftw_plan plan = fftw_plan_guru_split_dft(1, &dimension, 0, nullptr, re, im, re, im, FFTW_MEASURE);
    for (auto _ : state) {
        std::copy(input.re.begin(), input.re.end(), data.first.begin());
        std::copy(input.im.begin(), input.im.end(), data.second.begin());
        fftw_execute(plan);
        benchmark::DoNotOptimize(data.first.data());
        benchmark::DoNotOptimize(data.second.data());
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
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
    const Layout data = korvane_layout(static_cast<std::size_t>(n));
    for (auto _ : state) {
        std::copy(input.re.begin(), input.re.end(), data.first.begin());
        std::copy(input.im.begin(), input.im.end(), data.second.begin());
        benchmark::DoNotOptimize(data.first.data());
        benchmark::DoNotOptimize(data.second.data());
        benchmark::ClobberMemory();
    }
}

double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

// One size of one benchmark, with a "min" statistic for repeated runs.
void add(benchmark::internal::Benchmark* b, int n) {
    b->Arg(n)->ComputeStatistics("min", fastest);
}

// The sizes of the table: the menus' sizes, then the command line's.
constexpr int sizes[] = {64, 256, 1024, 4096, 1 << 14, 1 << 18, 1 << 20, 1 << 22};

// Smooth counts of records and sound, and a prime.
constexpr int any_sizes[] = {1000, 1920, 10007, 44100, 48000};

// Names "<direction>/<kernel>/<n>", which main.cpp's table reads; the
// kernels of one N run one after the other, so they see the same machine.
const bool registered = [] {
    using benchmark::RegisterBenchmark;
    using transform::FftPath;
    for (int direction : {-1, 1}) {
        const std::string what = direction < 0 ? "fft_forward/" : "fft_inverse/";
        for (int n : sizes) {
            const auto name = [&](const char* kernel) { return what + kernel; };
            if (n <= 4096) {
                add(RegisterBenchmark(name("straightforward").c_str(), straightforward_fft, direction),
                    n);
            }
            add(RegisterBenchmark(name("portable").c_str(), korvane_fft, FftPath::portable, direction),
                n);
            add(RegisterBenchmark(name("sse2").c_str(), korvane_fft, FftPath::sse2, direction), n);
            add(RegisterBenchmark(name("korvane").c_str(), korvane_fft, FftPath::automatic, direction),
                n);
            add(RegisterBenchmark(name("first").c_str(), first_fft, direction), n);
            add(RegisterBenchmark(name("fftw").c_str(), fftw_split_fft, direction), n);
            add(RegisterBenchmark(name("fftw_interleaved").c_str(), fftw_fft, direction), n);
        }
    }
    // The counts that are not powers of two, through fft_any.
    for (int direction : {-1, 1}) {
        const std::string what = direction < 0 ? "fft_any_forward/" : "fft_any_inverse/";
        for (int n : any_sizes) {
            add(RegisterBenchmark((what + "korvane").c_str(), any_fft, direction), n);
            add(RegisterBenchmark((what + "fftw").c_str(), fftw_split_fft, direction), n);
        }
    }
    for (int n : sizes) add(RegisterBenchmark("fft_refresh_copy", refresh_copy), n);
    return true;
}();

}  // namespace
