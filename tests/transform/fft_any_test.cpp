// The any-length transform against the long-double DFT at smooth, odd and
// prime counts (the mixed-radix passes and the chirp-z convolution),
// inverse after forward, and a power of two the very bits of fft.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dft_oracle.h"
#include "test_signals.h"
#include "transform/fft.h"
#include "transform/fft_any.h"

namespace {

using transform_test::LongComplex;
using transform_test::Signal;
using transform_test::random_signal;
constexpr auto done = transform::FftOutcome::done;
constexpr auto forward = transform::Direction::forward;
constexpr auto inverse = transform::Direction::inverse;

// The root mean square of the error against that of the exact spectrum.
double relative_rms(const Signal& got, const std::vector<LongComplex>& want,
                    const std::vector<std::size_t>& indices) {
    long double error = 0.0L, norm = 0.0L;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const std::size_t k = indices[i];
        const LongComplex difference = LongComplex(got.re[k], got.im[k]) - want[i];
        error += std::norm(difference);
        norm += std::norm(want[i]);
    }
    return static_cast<double>(std::sqrt(error / norm));
}

std::vector<std::size_t> every_index(std::size_t n) {
    std::vector<std::size_t> all(n);
    for (std::size_t k = 0; k < n; ++k) all[k] = k;
    return all;
}

// Whole transforms where the oracle is quick, chosen indices above.
std::vector<std::size_t> indices_for(std::size_t n) {
    if (n <= 12000) return every_index(n);
    std::vector<std::size_t> some = {0, 1, 2, n / 2, n - 1};
    for (std::size_t k = 3; k < n; k += n / 301 + 1) some.push_back(k);
    return some;
}

class AnyLength : public ::testing::TestWithParam<std::size_t> {};

TEST_P(AnyLength, BothDirectionsWithin1e13OfTheLongDoubleDft) {
    const std::size_t n = GetParam();
    const Signal input = random_signal(static_cast<int>(n), static_cast<unsigned>(n));
    const std::vector<std::size_t> indices = indices_for(n);
    for (int direction : {-1, 1}) {
        Signal s = input;
        ASSERT_EQ(transform::fft_any(s.re, s.im, n, static_cast<transform::Direction>(direction)), done);
        const auto want = transform_test::direct_dft_at(input.re, input.im, direction, indices);
        EXPECT_LT(relative_rms(s, want, indices), 1e-13) << "direction " << direction;
    }
}

// The five counts, small primes and their products, a prime above
// the butterflies (chirp-z) and products with one, and smooth counts where
// every radix meets every stride.
INSTANTIATE_TEST_SUITE_P(Counts, AnyLength,
                         ::testing::Values(1000, 1920, 44100, 48000, 10007, 3, 5, 6, 7, 9, 10, 11,
                                           12, 13, 15, 17, 21, 25, 27, 30, 49, 77, 97, 100, 121,
                                           143, 169, 255, 257, 341, 360, 1001, 1536, 2310, 2 * 17,
                                           4097, 3 * 4093, 65537, 3 * 5 * 7 * 11 * 13),
                         [](const auto& info) { return std::to_string(info.param); });

TEST(AnyLength, InverseAfterForwardGivesTheInputBack) {
    for (std::size_t n : {6u, 1000u, 10007u, 48000u, 3u * 65536u}) {
        const Signal input = random_signal(static_cast<int>(n), 7);
        Signal s = input;
        ASSERT_EQ(transform::fft_any(s.re, s.im, n, forward), done);
        ASSERT_EQ(transform::fft_any(s.re, s.im, n, inverse), done);
        double worst = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            worst = std::max({worst, std::abs(s.re[k] - input.re[k]), std::abs(s.im[k] - input.im[k])});
        }
        EXPECT_LT(worst, 1e-13) << n;
    }
}

TEST(AnyLength, APowerOfTwoIsFftBitForBit) {
    for (std::size_t n : {1u, 2u, 16u, 4096u, 65536u}) {
        for (int direction : {-1, 1}) {
            Signal a = random_signal(static_cast<int>(n), 3);
            Signal b = a;
            ASSERT_EQ(transform::fft(a.re, a.im, n, static_cast<transform::Direction>(direction)), done);
            ASSERT_EQ(transform::fft_any(b.re, b.im, n, static_cast<transform::Direction>(direction)), done);
            EXPECT_TRUE(transform_test::same_bits(a.re, b.re) && transform_test::same_bits(a.im, b.im))
                << n << " direction " << direction;
        }
    }
}

TEST(AnyLength, ImpossibleRequestsLeaveTheArraysAlone) {
    const Signal input = random_signal(12, 5);
    for (std::size_t count : {0u, 13u, (1u << 24) + 1u}) {
        Signal s = input;
        EXPECT_EQ(transform::fft_any(s.re, s.im, count, forward), transform::FftOutcome::refused);
        EXPECT_TRUE(transform_test::same_bits(s.re, input.re) && transform_test::same_bits(s.im, input.im))
            << count;
    }
}

TEST(AnyLength, ChirpOnlyForALargePrimeFactor) {
    EXPECT_FALSE(transform::fft_any_uses_chirp(44100));
    EXPECT_FALSE(transform::fft_any_uses_chirp(1024));
    EXPECT_TRUE(transform::fft_any_uses_chirp(10007));
    EXPECT_TRUE(transform::fft_any_uses_chirp(2 * 17));
}

// Plans kept for a few counts and dropped for others still give the same
// bits when a count comes back.
TEST(AnyLength, AReturningCountGivesTheSameBits) {
    const Signal input = random_signal(1000, 9);
    Signal first = input;
    ASSERT_EQ(transform::fft_any(first.re, first.im, 1000, forward), done);
    for (std::size_t n : {6u, 7u, 9u, 10u, 12u, 17u}) {
        Signal other = random_signal(static_cast<int>(n), 1);
        ASSERT_EQ(transform::fft_any(other.re, other.im, n, forward), done);
    }
    Signal again = input;
    ASSERT_EQ(transform::fft_any(again.re, again.im, 1000, forward), done);
    EXPECT_TRUE(transform_test::same_bits(first.re, again.re) && transform_test::same_bits(first.im, again.im));
}

}  // namespace
