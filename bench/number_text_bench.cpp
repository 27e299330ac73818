// The cost of one number's text: korvane's "%lg" and shortest round-trip
// writers beside std::to_chars (precision 6 and shortest) and the C
// library's snprintf("%lg"), on a million doubles of the sizes a spectrum
// holds. The rate column reads as numbers a second; its inverse is the cost.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <vector>

#include "datafile/number_text.h"

namespace {

const std::vector<double>& spectrum_values() {
    static const std::vector<double> values = [] {
        std::mt19937_64 random(31);
        std::lognormal_distribution<double> size(0.0, 3.0);
        std::vector<double> v(1 << 20);
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = (i % 2 == 0 ? 1.0 : -1.0) * size(random);
        return v;
    }();
    return values;
}

template <typename Write>
void per_number(benchmark::State& state, Write write) {
    const std::vector<double>& values = spectrum_values();
    char buffer[datafile::number_room];
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (double value : values) bytes += static_cast<std::size_t>(write(buffer, value) - buffer);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

void number_lg_korvane(benchmark::State& state) { per_number(state, datafile::write_number); }
void number_lg_to_chars(benchmark::State& state) {
    per_number(state, [](char* out, double value) {
        return std::to_chars(out, out + datafile::number_room, value, std::chars_format::general, 6).ptr;
    });
}
void number_lg_printf(benchmark::State& state) {
    per_number(state, [](char* out, double value) {
        return out + std::snprintf(out, datafile::number_room, "%lg", value);
    });
}
void number_shortest_korvane(benchmark::State& state) { per_number(state, datafile::write_shortest); }
void number_shortest_to_chars(benchmark::State& state) {
    per_number(state, [](char* out, double value) { return std::to_chars(out, out + datafile::number_room, value).ptr; });
}

BENCHMARK(number_lg_korvane)->Unit(benchmark::kMillisecond);
BENCHMARK(number_lg_to_chars)->Unit(benchmark::kMillisecond);
BENCHMARK(number_lg_printf)->Unit(benchmark::kMillisecond);
BENCHMARK(number_shortest_korvane)->Unit(benchmark::kMillisecond);
BENCHMARK(number_shortest_to_chars)->Unit(benchmark::kMillisecond);

}  // namespace
