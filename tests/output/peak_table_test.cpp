// The printed table of a correlation's peaks.
#include "output/peak_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using transform::Peak;

// Ends in a blank line, so the expected rows can be appended directly.
const std::string heading =
    "TABLE OF CORRELATION PEAKS (POSITIVE LAG ONLY) IN DESCENDING ORDER\n\n"
    "Format: lag count, lag in seconds, normalized correlation.\n"
    "LAG COUNT is the number of sampling intervals the spectrum was shifted.\n"
    "LAG in seconds is just LAG COUNT times the sampling interval.\n\n";

TEST(PeakTable, NoPeaksGivesTheHeadingAlone) {
    EXPECT_EQ(output::peak_table_text({}, 0.01, 6), heading);
}

TEST(PeakTable, ThreeEntriesToALineNormalisedToTheLargest) {
    // Each peak is its value, then its lag. {4, 25} prints as 25, 25 * 0.01 = 0.25 and 4 / 8 =
    // 0.5. The fourth entry starts a new line, and entries keep their trailing blanks even at the
    // end of a line.
    const std::vector<Peak> peaks{{8, 0}, {4, 25}, {2, 3}, {1, 7}};
    EXPECT_EQ(output::peak_table_text(peaks, 0.01, 4),
              heading + "0,0,1    25,0.25,0.5    3,0.03,0.25    \n7,0.07,0.125    \n");
}

TEST(PeakTable, PrecisionSetsTheSignificantDigits) {
    // 25 * 0.0123456 = 0.30864 becomes 0.309, and 1 / 3 becomes 0.333.
    const std::vector<Peak> peaks{{3, 0}, {1, 25}};
    EXPECT_EQ(output::peak_table_text(peaks, 0.0123456, 3),
              heading + "0,0,1    25,0.309,0.333    \n");
}

// A largest peak of 0.0 has no finite quotient: the values are shown as they are.
TEST(PeakTable, LargestPeakOfZeroShowsRawValues) {
    // The lags are 2 and 5; at an interval of 1.0 the count and the seconds print alike.
    const std::vector<Peak> peaks{{0.0, 2}, {-0.5, 5}};
    EXPECT_EQ(output::peak_table_text(peaks, 1.0, 6), heading + "2,2,0    5,5,-0.5    \n");
}

}  // namespace
