// The checks every face asks before a job runs, and the refusal each gives.
#include "transform/refusals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using transform::Refusal;

// Each row pairs the result of one check, worked out when the table is built, with the reason it
// must give, and one loop compares them. Accepted and refused inputs stand side by side at limits
// such as 8191 and 8192, so a limit moved by one shows up. The second test reads the figures a
// refusal carries.
TEST(Refusals, EachCheckNamesItsReason) {
    const double inf = std::numeric_limits<double>::infinity();
    // NaN compares false with every number and infinity is above 1, so a check written only as
    // base <= 1 would let both through. The cutoff row needs NaN for the same reason: nan >= 5.0
    // is false.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    using settings::FreqLayout;
    using transform::Direction;
    // got holds a finished Refused, so the checks have all run before the loop starts.
    struct Case {
        const char* what;
        transform::Refused got;
        Refusal want;
    } cases[] = {
        {"one point, half layout", transform::check_points_left(1, Direction::forward, FreqLayout::positive_half),
         Refusal::empty_result},
        {"one point, centred", transform::check_points_left(1, Direction::forward, FreqLayout::centred),
         Refusal::none},
        {"one point inverse, half", transform::check_points_left(1, Direction::inverse, FreqLayout::positive_half),
         Refusal::none},
        {"two points, half", transform::check_points_left(2, Direction::forward, FreqLayout::positive_half),
         Refusal::none},
        {"128 and 128", transform::check_same_size(128, 128), Refusal::none},
        {"128 and 256", transform::check_same_size(128, 256), Refusal::different_sizes},
        {"filter of one point", transform::check_filter(1, 10.0), Refusal::one_point_filter},
        {"one point before the base", transform::check_filter(1, 1.0), Refusal::one_point_filter},
        {"base 1", transform::check_filter(8, 1.0), Refusal::bad_rolloff_base},
        {"base 0", transform::check_filter(8, 0.0), Refusal::bad_rolloff_base},
        {"base -2", transform::check_filter(8, -2.0), Refusal::bad_rolloff_base},
        {"base inf", transform::check_filter(8, inf), Refusal::bad_rolloff_base},
        {"base nan", transform::check_filter(8, nan), Refusal::bad_rolloff_base},
        {"base 2", transform::check_filter(8, 2.0), Refusal::none},
        {"cutoff below", transform::check_cutoff(1.0, 5.0), Refusal::none},
        {"cutoff at Nyquist", transform::check_cutoff(5.0, 5.0), Refusal::cutoff_above_nyquist},
        {"cutoff nan", transform::check_cutoff(nan, 5.0), Refusal::cutoff_above_nyquist},
        {"no first count", transform::check_product_counts(std::nullopt, 4, 8191), Refusal::no_point_count},
        {"no second count", transform::check_product_counts(4, std::nullopt, 8191), Refusal::no_point_count},
        {"counts differ", transform::check_product_counts(4, 5, 8191), Refusal::different_counts},
        {"count 0", transform::check_product_counts(0, 0, 8191), Refusal::count_out_of_range},
        {"count -5", transform::check_product_counts(-5, -5, 8191), Refusal::count_out_of_range},
        {"count at the limit", transform::check_product_counts(8191, 8191, 8191), Refusal::none},
        {"count above it", transform::check_product_counts(8192, 8192, 8191), Refusal::count_out_of_range},
    };
    for (const Case& c : cases) {
        // All rows share the two expectations below; this text tells which row failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got.reason, c.want);
        // A Refused converts to true when it refuses and to false for Refusal::none, so it can
        // stand directly in a condition.
        EXPECT_EQ(static_cast<bool>(c.got), c.want != Refusal::none);
    }
}

// The numbers the words name travel with the refusal.
TEST(Refusals, CarryTheNumbersTheirWordsName) {
    const transform::Refused base = transform::check_filter(8, 1.0);
    EXPECT_EQ(base.number, 1.0);
    // The two counts are equal because differing ones are refused for another reason; 9000 is then
    // over the limit of 8191, and both figures must come back.
    const transform::Refused range = transform::check_product_counts(9000, 9000, 8191);
    EXPECT_EQ(range.count, 9000);
    EXPECT_EQ(range.limit, 8191);
}

}  // namespace
