#include "transform/correlation_peaks.h"

#include <algorithm>
#include <new>
#include <utility>


namespace transform {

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

}  // namespace transform
