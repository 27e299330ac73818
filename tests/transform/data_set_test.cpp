#include "transform/data_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Every count the reader gives: both components on 64-byte lines, apart,
// and never a multiple of 4 KB apart, give or take a cache line (where
// re[i] and im[i] would share cache sets).
TEST(DataSet, ComponentsLieApartWithoutSharingCacheSets) {
    for (int n = 1; n <= 4096; n *= 2) {
        SCOPED_TRACE(testing::Message() << "N = " << n);
        const transform::DataSet set = transform::make_data_set(static_cast<std::int16_t>(n));
        ASSERT_EQ(set.first.size(), static_cast<std::size_t>(n));
        ASSERT_EQ(set.second.size(), static_cast<std::size_t>(n));
        const auto first = reinterpret_cast<std::uintptr_t>(set.first.data());
        const auto second = reinterpret_cast<std::uintptr_t>(set.second.data());
        EXPECT_EQ(first % 64, 0u);
        EXPECT_EQ(second % 64, 0u);
        EXPECT_GE(second, first + n * sizeof(double) + 256);
        const std::uintptr_t in_page = (second - first) % 4096;
        EXPECT_GT(in_page, 64u);
        EXPECT_LT(in_page, 4096u - 64u);
    }
}

TEST(DataSet, TakesTheValuesGivenAndZerosTheRest) {
    const std::vector<double> first{1.5, -2.0, 3.0, 4.0};
    const std::vector<double> second{7.0, 8.0};
    const transform::DataSet both = transform::make_data_set(4, first, second);
    EXPECT_EQ(std::vector<double>(both.first.begin(), both.first.end()), first);
    EXPECT_EQ(std::vector<double>(both.second.begin(), both.second.end()), (std::vector<double>{7, 8, 0, 0}));

    const transform::DataSet zeros = transform::make_data_set(4, first);
    EXPECT_EQ(std::vector<double>(zeros.second.begin(), zeros.second.end()), std::vector<double>(4, 0.0));

    // Longer arrays give their first count values.
    const transform::DataSet cut = transform::make_data_set(2, first, first);
    EXPECT_EQ(std::vector<double>(cut.second.begin(), cut.second.end()), (std::vector<double>{1.5, -2.0}));
}

}  // namespace
