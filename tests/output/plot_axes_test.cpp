#include "output/plot_axes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using output::PlotAxis;
using output::AxisEnds;
using output::AxisScale;
using output::choose_axis;

struct TickCase {
    const char* name;
    double low, high;
    AxisScale scale;
    int max_ticks;
    AxisEnds ends;
    double axis_low, axis_high;
    std::vector<std::string> labels;
    std::vector<double> values;  // the ticks' values, each the double nearest its decimal
};

// Worked by hand: the smallest step of 1, 2 or 5 x 10^k whose multiples in
// the range (or, widened, just around it) number at most max_ticks.
TEST(PlotAxes, TicksAtRoundNumbers) {
    const auto lin = AxisScale::linear;
    const auto log = AxisScale::log;
    const auto data = AxisEnds::data;
    const auto ticks = AxisEnds::ticks;
    const TickCase cases[] = {
        // 1.023 / 0.2 puts 6 multiples in the range: 0 to 1.
        {"time of 1024 samples", 0, 1.023, lin, 8, data, 0, 1.023,
         {"0", "0.2", "0.4", "0.6", "0.8", "1"}, {0, 0.2, 0.4, 0.6, 0.8, 1}},
        // Widened to the next tick, 1.2: seven ticks.
        {"widened to ticks", 0, 1.023, lin, 8, ticks, 0, 1.2,
         {"0", "0.2", "0.4", "0.6", "0.8", "1", "1.2"}, {0, 0.2, 0.4, 0.6, 0.8, 1, 1.2}},
        // 0.5 gives 9 widened ticks (-4 to 0), too many for 6: step 1.
        {"negative, widened", -3.7, -0.2, lin, 6, ticks, -4, 0,
         {"-4", "-3", "-2", "-1", "0"}, {-4, -3, -2, -1, 0}},
        // 0.5 gives 7 (-3.5 to -0.5): step 1, -3 to -1.
        {"negative, data ends", -3.7, -0.2, lin, 6, data, -3.7, -0.2,
         {"-3", "-2", "-1"}, {-3, -2, -1}},
        {"across zero", -2.5, 7.5, lin, 6, data, -2.5, 7.5,
         {"-2", "0", "2", "4", "6"}, {-2, 0, 2, 4, 6}},
        // One value: 5 +- 0.5; 0.2 gives 7 widened ticks, 0.5 gives 3.
        {"one value", 5, 5, lin, 5, ticks, 4.5, 5.5, {"4.5", "5", "5.5"}, {4.5, 5, 5.5}},
        {"one value at zero", 0, 0, lin, 5, ticks, -1, 1,
         {"-1", "-0.5", "0", "0.5", "1"}, {-1, -0.5, 0, 0.5, 1}},
        {"one negative value", -20, -20, lin, 3, data, -22, -18, {"-22", "-20", "-18"}, {-22, -20, -18}},
        // Whole numbers stay whole up to "%g"'s six digits.
        {"hundred thousand", 0, 100000, lin, 6, data, 0, 100000,
         {"0", "20000", "40000", "60000", "80000", "100000"}, {0, 20000, 40000, 60000, 80000, 100000}},
        // Whole numbers of up to seven digits in full beside their neighbours.
        {"a million points", 0, 1048575, lin, 6, data, 0, 1048575,
         {"0", "200000", "400000", "600000", "800000", "1000000"}, {0, 2e5, 4e5, 6e5, 8e5, 1e6}},
        {"tens of millions", 0, 4e7, lin, 5, data, 0, 4e7,
         {"0", "1e+07", "2e+07", "3e+07", "4e+07"}, {0, 1e7, 2e7, 3e7, 4e7}},
        // The step's digit is shown, however far below the leading one.
        {"offset of a million", 1e6, 1e6 + 3, lin, 4, data, 1e6, 1e6 + 3,
         {"1000000", "1000001", "1000002", "1000003"}, {1e6, 1e6 + 1, 1e6 + 2, 1e6 + 3}},
        // 0.15 and 0.25 as the doubles nearest them, not 3 * 0.05.
        {"tenths and twentieths", 0.1, 0.3, lin, 5, data, 0.1, 0.3,
         {"0.1", "0.15", "0.2", "0.25", "0.3"}, {0.1, 0.15, 0.2, 0.25, 0.3}},
        {"small values", 0, 3e-5, lin, 4, data, 0, 3e-5, {"0", "1e-05", "2e-05", "3e-05"}, {0, 1e-5, 2e-5, 3e-5}},
        {"reversed range", 1, 0, lin, 3, data, 0, 1, {"0", "0.5", "1"}, {0, 0.5, 1}},
        // Log: decades where three or more are in range.
        {"three decades", 1, 1000, log, 8, data, 1, 1000, {"1", "10", "100", "1000"}, {1, 10, 100, 1000}},
        // One decade inside: 1, 2 and 5 times each decade.
        {"log, less than two decades", 20, 500, log, 8, data, 20, 500,
         {"20", "50", "100", "200", "500"}, {20, 50, 100, 200, 500}},
        {"log, widened to decades", 20, 500, log, 8, ticks, 10, 1000, {"10", "100", "1000"}, {10, 100, 1000}},
        // 41 decades: every 10th, since every 5th would give 9 ticks.
        {"log, forty decades", 1e-20, 1e20, log, 8, data, 1e-20, 1e20,
         {"1e-20", "1e-10", "1", "1e+10", "1e+20"}, {1e-20, 1e-10, 1, 1e10, 1e20}},
        // No power of ten and no 2 or 5 inside: steps of a linear axis.
        {"log within a decade", 30, 40, log, 8, data, 30, 40,
         {"30", "32", "34", "36", "38", "40"}, {30, 32, 34, 36, 38, 40}},
        {"log, one value", 100, 100, log, 8, data, 10, 1000, {"10", "100", "1000"}, {10, 100, 1000}},
        {"log below one", 1e-3, 1, log, 8, data, 1e-3, 1, {"0.001", "0.01", "0.1", "1"}, {1e-3, 1e-2, 0.1, 1}},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PlotAxis axis = choose_axis({c.low, c.high}, c.scale, c.max_ticks, c.ends);
        EXPECT_EQ(axis.low, c.axis_low);
        EXPECT_EQ(axis.high, c.axis_high);
        std::vector<std::string> labels;
        std::vector<double> values;
        for (const auto& tick : axis.ticks) {
            labels.push_back(tick.label);
            values.push_back(tick.value);
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(values, c.values);
        EXPECT_LE(static_cast<int>(axis.ticks.size()), c.max_ticks);
    }
}

TEST(PlotAxes, LogAxisHasMinorTicksBetweenLabelledDecades) {
    const PlotAxis axis = choose_axis({1, 100}, AxisScale::log, 2, AxisEnds::data);
    ASSERT_EQ(axis.ticks.size(), 2u);  // 1 and 100: every 2nd decade
    EXPECT_TRUE(axis.minor_ticks.empty());
    const PlotAxis dense = choose_axis({1, 1000}, AxisScale::log, 8, AxisEnds::data);
    const std::vector<double> first_decade(dense.minor_ticks.begin(), dense.minor_ticks.begin() + 8);
    EXPECT_EQ(first_decade, (std::vector<double>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(dense.minor_ticks.size(), 24u);
    // With 1, 2 and 5 labelled, the minor ticks are the others.
    const PlotAxis few = choose_axis({1, 10}, AxisScale::log, 8, AxisEnds::data);
    EXPECT_EQ(few.minor_ticks, (std::vector<double>{3, 4, 6, 7, 8, 9}));
}

TEST(PlotAxes, FractionAlongTheAxis) {
    const PlotAxis linear = choose_axis({-2, 6}, AxisScale::linear, 5, AxisEnds::data);
    EXPECT_DOUBLE_EQ(output::axis_fraction(linear, -2), 0.0);
    EXPECT_DOUBLE_EQ(output::axis_fraction(linear, 0), 0.25);
    EXPECT_DOUBLE_EQ(output::axis_fraction(linear, 10), 1.5);
    const PlotAxis log = choose_axis({1, 1000}, AxisScale::log, 8, AxisEnds::data);
    EXPECT_DOUBLE_EQ(output::axis_fraction(log, 10), 1.0 / 3);
    EXPECT_DOUBLE_EQ(output::axis_fraction(log, std::sqrt(1000.0)), 0.5);
    EXPECT_EQ(output::axis_fraction(log, 0), -INFINITY);
    EXPECT_EQ(output::axis_fraction(log, -5), -INFINITY);
}

TEST(PlotAxes, EveryRangeGetsTicksWithinItsLimit) {
    // Random-looking ranges of every size: always 2 or more ticks, at most
    // the limit, ascending, inside the axis.
    for (double span : {1e-300, 1e-12, 0.003, 0.7, 1.0, 9.99, 123.0, 5e7, 1e200}) {
        for (double centre : {-1e6, -3.3, 0.0, 0.5, 42.0, 7e9}) {
            for (int max_ticks : {2, 3, 5, 8, 12}) {
                const double low = centre - span / 2;
                const double high = centre + span / 2;
                if (!(high > low)) continue;
                for (AxisEnds ends : {AxisEnds::data, AxisEnds::ticks}) {
                    const PlotAxis axis = choose_axis({low, high}, AxisScale::linear, max_ticks, ends);
                    SCOPED_TRACE(std::to_string(low) + ".." + std::to_string(high) + " at most " +
                                 std::to_string(max_ticks));
                    EXPECT_LE(static_cast<int>(axis.ticks.size()),
                              ends == AxisEnds::ticks ? std::max(max_ticks, 3) : max_ticks);
                    EXPECT_LE(axis.low, low);
                    EXPECT_GE(axis.high, high);
                    EXPECT_LT(axis.low, axis.high);
                    EXPECT_GE(axis.ticks.size(), ends == AxisEnds::ticks ? 2u : 1u);
                    for (std::size_t i = 0; i < axis.ticks.size(); ++i) {
                        EXPECT_GE(axis.ticks[i].value, axis.low - span * 1e-9);
                        EXPECT_LE(axis.ticks[i].value, axis.high + span * 1e-9);
                        if (i > 0) {
                            EXPECT_GT(axis.ticks[i].value, axis.ticks[i - 1].value);
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
