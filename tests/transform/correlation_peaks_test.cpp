#include "transform/correlation_peaks.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using transform::Peak;

// A correlation of 2 * half points whose lags 0 and up are `positive`,
// with `lag_minus_one` at index half - 1 and zeros below it.
std::vector<double> correlation(double lag_minus_one, const std::vector<double>& positive) {
    std::vector<double> a(positive.size(), 0.0);
    a.back() = lag_minus_one;
    a.insert(a.end(), positive.begin(), positive.end());
    return a;
}

std::vector<Peak> peaks_of(const std::vector<double>& a) {
    return transform::find_peaks(a, static_cast<std::int16_t>(a.size()));
}

// Peaks as (lag, value) pairs, so that a failure prints them.
using Entries = std::vector<std::pair<int, double>>;
Entries entries(const std::vector<Peak>& peaks) {
    Entries e;
    for (const Peak& p : peaks) e.emplace_back(p.lag, p.value);
    return e;
}

TEST(FindPeaks, ScansLagsZeroAndUpInOrder) {
    // lag:                        0  1  2  3  4  5  6  7
    const auto a = correlation(0.5, {1, 0, 2, 0, 3, 3, 1, 0});
    EXPECT_EQ(entries(peaks_of(a)), (Entries{{0, 1}, {2, 2}, {4, 3}}));
}

TEST(FindPeaks, LagZeroIsComparedWithLagMinusOne) {
    EXPECT_TRUE(peaks_of(correlation(2.0, {1, 0, 0, 0})).empty());
    EXPECT_EQ(entries(peaks_of(correlation(0.0, {1, 0, 0, 0}))), (Entries{{0, 1}}));
}

// A plateau entered from below is one peak at its first point; one entered
// from above is none.
TEST(FindPeaks, PlateausCountOnceOrNotAtAll) {
    EXPECT_EQ(entries(peaks_of(correlation(0.0, {0, 2, 2, 2, 0, 0, 0, 0}))), (Entries{{1, 2}}));
    EXPECT_TRUE(peaks_of(correlation(3.0, {2, 2, 2, 1})).empty());
}

TEST(FindPeaks, FallingValuesHaveNoPeak) {
    EXPECT_TRUE(peaks_of(correlation(9.0, {8, 7, 6, 5, 4, 3, 2, 1})).empty());
}

// The last index has no right neighbour: a rise into it is not a peak.
TEST(FindPeaks, LastIndexIsNeverAPeak) {
    EXPECT_TRUE(peaks_of(correlation(0.0, {0, 1, 2, 3})).empty());
    EXPECT_TRUE(peaks_of(std::vector<double>{0.0, 1.0}).empty());
    EXPECT_TRUE(peaks_of(std::vector<double>{1.0}).empty());
}

TEST(SortPeaks, DescendingWithEqualValuesInTheOrderTheExchangeSortGives) {
    std::vector<Peak> peaks{{5, 1}, {3, 2}, {5, 3}};
    transform::sort_peaks(peaks);
    EXPECT_EQ(entries(peaks), (Entries{{1, 5}, {3, 5}, {2, 3}}));

    // The exchange sort is not stable: the 2 at lag 1 is swapped past the
    // 2 at lag 2 when the 4 moves to the front.
    std::vector<Peak> shuffled{{2, 1}, {2, 2}, {4, 3}, {1, 4}};
    transform::sort_peaks(shuffled);
    EXPECT_EQ(entries(shuffled), (Entries{{3, 4}, {2, 2}, {1, 2}, {4, 1}}));
}

// A command-line correlation of millions of points has hundreds of
// thousands of peaks: they are sorted in n log n time (the exchange sort
// would take minutes), descending, equal values in the order of their lags.
TEST(SortPeaks, ALargeTableIsSortedQuicklyWithEqualValuesInLagOrder) {
    std::vector<Peak> peaks;
    unsigned state = 12345;
    for (int lag = 0; lag < 200000; ++lag) {
        state = state * 1103515245u + 12345u;  // a fixed pseudo-random sequence of values 0 to 9
        peaks.push_back({static_cast<double>((state >> 16) % 10), lag});
    }
    std::vector<int> counts(10, 0);
    for (const Peak& p : peaks) ++counts[static_cast<int>(p.value)];
    transform::sort_peaks(peaks);
    ASSERT_EQ(peaks.size(), 200000u);
    std::vector<int> sorted_counts(10, 0);
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        ++sorted_counts[static_cast<int>(peaks[i].value)];
        if (i == 0) continue;
        ASSERT_GE(peaks[i - 1].value, peaks[i].value) << i;
        if (peaks[i - 1].value == peaks[i].value) {
            ASSERT_LT(peaks[i - 1].lag, peaks[i].lag) << i;
        }
    }
    EXPECT_EQ(sorted_counts, counts);
}

}  // namespace
