// The data file's text read without the dialogue.
#include "datafile/data_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The text alone, without the dialogue: a count too large for any array
// gives its padded length and no values, however large it is.
TEST(DataText, ParsesWithoutTheDialogue) {
    datafile::DataText parsed = datafile::parse_data_text("2147483647 0 1\n1\n");
    EXPECT_TRUE(parsed.count_valid);
    EXPECT_EQ(parsed.count, 2147483647);
    EXPECT_EQ(parsed.n, 2147483648LL);
    EXPECT_FALSE(parsed.data);

    parsed = datafile::parse_data_text(" +3 -1 2\n2 -1");
    ASSERT_TRUE(parsed.data);
    EXPECT_EQ(parsed.n, 4);
    EXPECT_EQ(parsed.data->values, (std::vector<double>{2, -1, 0, 0}));
    EXPECT_EQ(parsed.data->header_max, 2);

    for (const char* text : {"", "-4 1 1\n", "+-4\n", "2147483648\n"}) {
        parsed = datafile::parse_data_text(text);
        EXPECT_FALSE(parsed.count_valid) << text;
        EXPECT_FALSE(parsed.data) << text;
    }
}

// The header's extremes found four at a time are those of one pass in
// order (the first value, then each strictly below or above): zeros of
// both signs in any lane, a NaN first or later, every count to past a
// block of four.
TEST(FindMinMax, FourAtATimeAsOnePassInOrder) {
    const double nan = std::nan("");
    // A long run before the first zero, so that it is searched for in blocks.
    std::vector<double> long_run(40, 3.0);
    long_run[29] = -0.0;
    long_run[33] = 0.0;
    std::vector<double> long_negative(40, -3.0);
    long_negative[17] = 0.0;
    long_negative[21] = -0.0;
    const std::vector<std::vector<double>> cases = {
        long_run, long_negative,
        {3.0, -0.0, 0.0, 5.0, 0.0, -0.0, 7.0},
        {-2.0, 0.0, -0.0, -5.0, -0.0, -3.0, -1.0, -4.0, 0.0},
        {0.0, -0.0, -0.0, -0.0, -0.0, -0.0},
        {-0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
        {nan, 1.0, -1.0, 2.0, -2.0, 3.0},
        {1.0, nan, -1.0, nan, 2.0, nan, -2.0, 9.0, -9.0},
        {5.0, 4.0, 3.0, 2.0, 1.0, 0.5, 0.25, 6.0, -7.0, 8.0, 9.0},
    };
    const auto same = [](double a, double b) {
        return std::signbit(a) == std::signbit(b) && (a == b || (std::isnan(a) && std::isnan(b)));
    };
    for (const std::vector<double>& values : cases) {
        for (std::size_t count = 1; count <= values.size(); ++count) {
            double low = values[0], high = values[0];
            for (std::size_t i = 1; i < count; ++i) {
                if (values[i] < low) low = values[i];
                if (values[i] > high) high = values[i];
            }
            double minimum = 1.0, maximum = 1.0;
            datafile::find_min_max(values, count, minimum, maximum);
            EXPECT_TRUE(same(minimum, low)) << count << " of case " << values[0] << ": " << minimum << " " << low;
            EXPECT_TRUE(same(maximum, high)) << count << " of case " << values[0] << ": " << maximum << " " << high;
        }
    }
}

}  // namespace
