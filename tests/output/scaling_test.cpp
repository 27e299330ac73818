#include "output/scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using output::DeviceRange;
using output::scale_index;
using output::scale_value;

constexpr DeviceRange hpgl_x{1000, 9192};
constexpr DeviceRange hpgl_y{350, 7400};
constexpr DeviceRange screen_x{64, 576};
constexpr DeviceRange screen_y{190, 15};  // rows grow downward

struct IndexCase {
    std::int16_t i, i0, i1;
    DeviceRange range;
    std::int16_t expected;
};

TEST(ScaleIndex, WorkedPositions) {
    const IndexCase cases[] = {
        {0, 0, 8, hpgl_x, 1000},  {3, 0, 8, hpgl_x, 4072},   {7, 0, 8, hpgl_x, 8168},
        {8, 0, 8, hpgl_x, 9192},  {4095, 0, 4096, hpgl_x, 9190},
        {3, 0, 8, screen_x, 256}, {7, 0, 8, screen_x, 512},  {8, 0, 8, screen_x, 576},
        // 64 + 170.67 and 64 + 341.33: truncated, not rounded.
        {1, 0, 3, screen_x, 234}, {2, 0, 3, screen_x, 405},
        // Outside the index range: clamped to the device range.
        {-1, 0, 8, hpgl_x, 1000}, {9, 0, 8, hpgl_x, 9192},
        // A reversed device range counts down and clamps at both ends.
        {1, 0, 4, DeviceRange{100, 20}, 80}, {5, 0, 4, DeviceRange{100, 20}, 20},
        {-1, 0, 4, DeviceRange{100, 20}, 100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scale_index(c.i, c.i0, c.i1, c.range), c.expected)
            << "i=" << c.i << " of " << c.i0 << ".." << c.i1 << " onto " << c.range.first
            << ".." << c.range.last;
    }
}

struct ValueCase {
    double x, lo, hi;
    DeviceRange range;
    std::int16_t expected;
};

TEST(ScaleValue, WorkedPositions) {
    const double inf = std::numeric_limits<double>::infinity();
    const ValueCase cases[] = {
        {0.0, 0.0, 1.0, hpgl_y, 350},   {1.0, 0.0, 1.0, hpgl_y, 7400},
        {0.5, 0.0, 1.0, hpgl_y, 3875},  {0.25, 0.0, 1.0, hpgl_y, 2112},
        {2.0, 0.0, 1.0, hpgl_y, 7400},  {-1.0, 0.0, 1.0, hpgl_y, 350},
        // Rows grow downward: 102.5 and 146.25 truncate toward zero.
        {0.5, 0.0, 1.0, screen_y, 102}, {0.25, 0.0, 1.0, screen_y, 146},
        {0.0, 0.0, 1.0, screen_y, 190}, {1.0, 0.0, 1.0, screen_y, 15},
        {2.0, 0.0, 1.0, screen_y, 15},  {-1.0, 0.0, 1.0, screen_y, 190},
        // A flat chart in the middle: 2.5 of 0..5.
        {2.5, 0.0, 5.0, hpgl_y, 3875},
        // A reversed value range (minimum above maximum) turns the chart over.
        {1.0, 1.0, 0.0, hpgl_y, 350},   {0.0, 1.0, 0.0, hpgl_y, 7400},
        {0.25, 1.0, 0.0, hpgl_y, 5637},
        // Far beyond the 16-bit range, and infinite: still clamped.
        {1e12, 0.0, 1.0, hpgl_y, 7400}, {-1e12, 0.0, 1.0, hpgl_y, 350},
        {inf, 0.0, 1.0, hpgl_y, 7400},  {-inf, 0.0, 1.0, screen_y, 190},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scale_value(c.x, c.lo, c.hi, c.range), c.expected)
            << "x=" << c.x << " of " << c.lo << ".." << c.hi << " onto " << c.range.first
            << ".." << c.range.last;
    }
}

TEST(ScaleValue, NotANumberStaysInsideTheRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(scale_value(nan, 0.0, 1.0, hpgl_y), 350);
    EXPECT_EQ(scale_value(nan, 0.0, 1.0, screen_y), 190);
}

// Every result lies inside the range, whichever end is larger.
TEST(ScaleValue, ResultsStayInsideTheRange) {
    for (const DeviceRange range : {hpgl_y, screen_y, DeviceRange{460, 30}}) {
        const int low = std::min(range.first, range.last);
        const int high = std::max(range.first, range.last);
        for (int k = -50; k <= 150; ++k) {
            const double x = k / 100.0 * 0.3 - 0.1;
            const int y = scale_value(x, -0.1, 0.2, range);
            EXPECT_GE(y, low);
            EXPECT_LE(y, high);
        }
    }
}

}  // namespace
