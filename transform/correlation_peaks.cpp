#include "transform/correlation_peaks.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "datafile/number_text.h"

namespace transform {
namespace {

std::string format_entry(const Peak& peak, double interval, double reference, int precision) {
    // A largest peak of 0.0 has no finite quotient: show the value itself.
    const double shown = reference == 0.0 ? peak.value : peak.value / reference;
    const double seconds = peak.lag * interval;
    std::string entry;
    datafile::append_formatted(entry, "%d,%.*g,%.*g    ", peak.lag, precision, seconds, precision, shown);
    return entry;
}

}  // namespace

std::vector<Peak> find_peaks(std::span<const double> a, std::size_t count) {
    std::vector<Peak> peaks;
    const std::size_t centre = count / 2;
    // One point has no lag -1 to compare lag 0 with, and no lag after it.
    if (count < 2) return peaks;
    peaks.reserve(centre);
    // Lag 0 is compared with lag -1; the scan stops short of the last index.
    for (std::size_t p = centre; p + 1 < count; ++p) {
        if (a[p - 1] < a[p] && a[p + 1] <= a[p]) {
            peaks.push_back({a[p], static_cast<int>(p - centre)});
        }
    }
    return peaks;
}

void sort_peaks(std::vector<Peak>& peaks) {
    const std::size_t q = peaks.size();
    // The exchange sort takes q * q / 2 steps: minutes for the peaks of a
    // million-point correlation. A table larger than any the menus make (a
    // 4096-point correlation has at most 1024 peaks) is sorted in q log q,
    // equal values in the order of their lags.
    constexpr std::size_t exchange_limit = 2048;
    if (q > exchange_limit) {
        std::stable_sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.value > b.value; });
        return;
    }
    for (std::size_t i = 0; i + 1 < q; ++i) {
        for (std::size_t j = i + 1; j < q; ++j) {
            if (peaks[j].value > peaks[i].value) std::swap(peaks[i], peaks[j]);
        }
    }
}

std::string peak_table_text(const std::vector<Peak>& peaks, double interval, int precision) {
    std::string text =
        "TABLE OF CORRELATION PEAKS (POSITIVE LAG ONLY) IN DESCENDING ORDER\n\n"
        "Format: lag count, lag in seconds, normalized correlation.\n"
        "LAG COUNT is the number of sampling intervals the spectrum was shifted.\n"
        "LAG in seconds is just LAG COUNT times the sampling interval.\n\n";
    if (peaks.empty()) return text;
    const double reference = peaks[0].value;
    for (std::size_t row = 0; row < peaks.size(); row += 3) {
        for (std::size_t k = row; k < row + 3 && k < peaks.size(); ++k) {
            text += format_entry(peaks[k], interval, reference, precision);
        }
        text += "\n";
    }
    return text;
}

}  // namespace transform
