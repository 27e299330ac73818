/*
 * Checks the gain curve that filter_response writes, in which index n/2 holds 0 Hz and index 0 the
 * Nyquist frequency. The expected values are worked out here, by hand for small sizes and from a
 * power law for larger ones. Every test gets its curve through response().
 */
#include "transform/filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Gain at the cutoff itself, about 0.7071 or -3 dB; the expected curves scale from it.
const double s = std::sqrt(0.5);

std::vector<double> response(int n, int sign, double nyquist, double cutoff, double rolloff,
                             double base) {
    // Prefilled with -1.0, which no expected gain equals, so an element left unwritten fails the
    // comparison.
    std::vector<double> h(n, -1.0);
    transform::filter_response(h, static_cast<std::int16_t>(n), static_cast<std::int16_t>(sign),
                               nyquist, cutoff, rolloff, base);
    return h;
}

void expect_close(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-14 * std::max(1.0, std::abs(want[i]))) << "index " << i;
    }
}

// The step is 50 / 4 = 12.5 Hz, so the cutoff lies one step from the centre. 20 dB per decade
// makes the gain s / k at k steps, hence s / 4 at index 0.
TEST(FilterResponse, LowPassEightPoints) {
    expect_close(response(8, -1, 50.0, 12.5, 20.0, 10.0),
                 {s / 4, s / 3, s / 2, s, 1.0, s, s / 2, s / 3});
}

TEST(FilterResponse, HighPassEightPointsReachesTheClamp) {
    expect_close(response(8, 1, 50.0, 12.5, 20.0, 10.0), {1, 1, 1, s, 0, s, 1, 1});
}

// At 43.75 Hz the gain falls below 1e-05, so it and 50 Hz are cut to 0.0.
TEST(FilterResponse, SteepLowPassSixteenPoints) {
    const std::vector<double> h = response(16, -1, 50.0, 6.25, 120.0, 10.0);
    for (int i = 0; i < 16; ++i) {
        const int k = std::abs(i - 8);  // frequency k * 6.25 Hz; index 0 holds 50 Hz
        const double want = k == 0 ? 1.0 : k <= 6 ? s * std::pow(k, -6.0) : 0.0;
        EXPECT_NEAR(h[i], want, 1e-14 * want + 1e-20) << "index " << i;
    }
    // 6^-6 * s is about 1.5e-05, just above the cut, while 7^-6 * s is about 6e-06.
    EXPECT_GT(h[8 + 6], 1e-05);
}

// Against the closed form, held at 1.0 and cut below 1e-05, for both kinds,
// decades and octaves, and a base of 3.
TEST(FilterResponse, FollowsTheClosedForm) {
    struct Case {
        int n, sign;
        double nyquist, cutoff, rolloff, base;
    };
    const Case cases[] = {
        {64, -1, 500.0, 37.0, 12.0, 10.0}, {64, 1, 500.0, 37.0, 12.0, 10.0},
        {256, -1, 22050.0, 1000.0, 6.0, 2.0}, {256, 1, 22050.0, 1000.0, 6.0, 2.0},
        {128, -1, 10.0, 2.2, 40.0, 3.0},    {128, 1, 10.0, 2.2, 40.0, 3.0},
        {4096, -1, 1000.0, 5.0, 100.0, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "N " << c.n << " sign " << c.sign << " base " << c.base);
        const std::vector<double> h = response(c.n, c.sign, c.nyquist, c.cutoff, c.rolloff, c.base);
        const int half = c.n / 2;
        const double df = c.nyquist / half;
        // Rolloff is in dB per factor of base: 6 dB with base 2 gives 6 / 6.02, about 0.997.
        const double exponent = c.sign * c.rolloff / (20.0 * std::log10(c.base));
        for (int i = 0; i < c.n; ++i) {
            const int k = i == 0 ? half : std::abs(i - half);  // frequency k * df
            double want = k == 0 ? (c.sign == -1 ? 1.0 : 0.0) : s * std::pow(k * df / c.cutoff, exponent);
            if (want > 1.0) want = 1.0;
            if (want < 1e-05) want = 0.0;
            // The tolerance is relative, so a gain cut to 0.0 must be exactly zero.
            EXPECT_NEAR(h[i], want, 1e-12 * want) << "index " << i;
        }
    }
}

}  // namespace
