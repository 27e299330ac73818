// The benchmark program's entry: the usual console report, then one table
// row for every "<what>/<kernel>/<n>" group: each kernel's time in
// microseconds, the ratio of "korvane" to "fftw", the speed-up of
// "korvane" over "straightforward" and what a first call costs against a
// later one ("first" over "korvane"). With --benchmark_repetitions the
// table takes the medians, or with --table=min the fastest repetitions
// (steadier on a busy machine).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kernels[] = {"straightforward", "portable", "sse2",  "korvane",
                               "first",           "fftw",     "fftw_interleaved"};

class TableReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so that a saved report is plain text.
    explicit TableReporter(std::string statistic)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular),
          statistic_(std::move(statistic)) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred || run.iterations == 0) continue;
            const bool chosen =
                run.run_type == Run::RT_Aggregate && run.aggregate_name == statistic_;
            if (run.run_type != Run::RT_Iteration && !chosen) continue;
            // benchmark_name() of an aggregate carries a "_median" suffix; run_name does not.
            const std::string name = run.run_name.str();
            const auto last = name.rfind('/');
            const auto middle = name.rfind('/', last - 1);
            if (last == std::string::npos || middle == std::string::npos) continue;
            const std::string row = name.substr(0, middle) + name.substr(last);
            const std::string kernel = name.substr(middle + 1, last - middle - 1);
            if (rows_.find(row) == rows_.end()) order_.push_back(row);
            // The chosen statistic, once there, is kept over single repetitions.
            if (chosen || !from_statistic_.count(name)) {
                rows_[row][kernel] = run.real_accumulated_time / static_cast<double>(run.iterations);
            }
            if (chosen) from_statistic_[name] = true;
        }
    }

    void print_table() const {
        std::printf("\n%-20s", "microseconds");
        for (const char* kernel : kernels) std::printf(" %16s", kernel);
        std::printf(" %12s %9s %13s\n", "korvane/fftw", "speed-up", "first/korvane");
        for (const std::string& row : order_) {
            const auto& times = rows_.at(row);
            if (times.find("korvane") == times.end()) continue;
            std::printf("%-20s", row.c_str());
            for (const char* kernel : kernels) {
                const auto found = times.find(kernel);
                if (found == times.end()) {
                    std::printf(" %16s", "-");
                } else {
                    std::printf(" %16.2f", found->second * 1e6);
                }
            }
            const double ours = times.at("korvane");
            print_quotient(times, "fftw", ours, 12);
            print_quotient(times, "straightforward", ours, 9, true);
            print_quotient(times, "first", ours, 13, true);
            std::printf("\n");
        }
    }

private:
    static void print_quotient(const std::map<std::string, double>& times, const char* other,
                               double ours, int width, bool inverted = false) {
        const auto found = times.find(other);
        if (found == times.end()) {
            std::printf(" %*s", width, "-");
        } else {
            std::printf(" %*.2f", width, inverted ? found->second / ours : ours / found->second);
        }
    }

    std::map<std::string, std::map<std::string, double>> rows_;
    std::map<std::string, bool> from_statistic_;
    std::vector<std::string> order_;
    std::string statistic_;  // the aggregate the table shows when runs are repeated
};

}  // namespace

int main(int argc, char** argv) {
    // --table=min shows the fastest repetition instead of the median.
    std::string statistic = "median";
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--table=min") {
            statistic = "min";
        } else {
            rest.push_back(argv[i]);
        }
    }
    int rest_count = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data())) return 1;
    TableReporter reporter(statistic);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_table();
    benchmark::Shutdown();
    return 0;
}
