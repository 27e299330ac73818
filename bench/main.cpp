// The benchmark program's entry: the usual console report, then a ratio
// line for every pair of benchmarks named "<what>/korvane/<n>" and
// "<what>/fftw/<n>", so a reader sees at once how far the kernel is from
// the reference. With --benchmark_repetitions the medians are compared.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so that a saved report is plain text.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred || run.iterations == 0) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            const std::string name = run.run_name.str();
            if (!seconds_.count(name)) order_.push_back(name);
            // A median, once there, is kept over single repetitions.
            if (median || !medians_.count(name)) {
                seconds_[name] = run.real_accumulated_time / static_cast<double>(run.iterations);
            }
            if (median) medians_[name] = true;
        }
    }

    void print_ratios() const {
        bool header = false;
        for (const std::string& name : order_) {
            const auto mark = name.find("/korvane/");
            if (mark == std::string::npos) continue;
            std::string reference = name;
            reference.replace(mark, 9, "/fftw/");
            const auto found = seconds_.find(reference);
            if (found == seconds_.end()) continue;
            if (!header) {
                std::printf("\n%-32s %12s %12s %8s\n", "benchmark", "korvane ns", "fftw ns", "ratio");
                header = true;
            }
            const double ours = seconds_.at(name);
            std::printf("%-32s %12.0f %12.0f %8.2f\n", name.c_str(), ours * 1e9,
                        found->second * 1e9, ours / found->second);
        }
    }

private:
    std::map<std::string, double> seconds_;
    std::map<std::string, bool> medians_;
    std::vector<std::string> order_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
