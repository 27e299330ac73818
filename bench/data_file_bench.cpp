// Loading and saving the largest data file, 4096 points: each should take
// well under a millisecond of CPU time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "datafile/data_file.h"
#include "platform/safe_file.h"

namespace {

std::vector<double> sample_values() {
    std::vector<double> values(4096);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = std::sin(0.0123 * static_cast<double>(i)) * 1234.5 + 0.001 * static_cast<double>(i);
    }
    return values;
}

struct TemporaryDirectory {
    std::string path;
    TemporaryDirectory() {
        char pattern[] = "/tmp/korvane-bench-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TemporaryDirectory() { (void)!std::system(("rm -rf '" + path + "'").c_str()); }
};

void load_4096_points(benchmark::State& state) {
    TemporaryDirectory dir;
    std::string path = dir.path + "/big.dat";
    std::vector<double> values = sample_values();
    platform::replace_file(path, datafile::data_file_text(values, 4096));
    for (auto _ : state) {
        auto loaded = datafile::read_data_file(path);
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(load_4096_points)->Unit(benchmark::kMicrosecond);

void format_4096_points(benchmark::State& state) {
    std::vector<double> values = sample_values();
    for (auto _ : state) {
        std::string text = datafile::data_file_text(values, 4096);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(format_4096_points)->Unit(benchmark::kMicrosecond);

// What a save does after the overwrite question: the text, a temporary
// file, fsync and the rename. The fsync's wait shows in real time only.
void save_4096_points(benchmark::State& state) {
    TemporaryDirectory dir;
    std::string path = dir.path + "/big.dat";
    std::vector<double> values = sample_values();
    for (auto _ : state) {
        auto result = platform::replace_file(path, datafile::data_file_text(values, 4096));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(save_4096_points)->Unit(benchmark::kMicrosecond);

}  // namespace
