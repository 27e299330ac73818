#include "transform/fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "dft_oracle.h"
#include "failing_fft_table.h"
#include "reference_fft.h"
#include "test_signals.h"
#include "support/console_script.h"

namespace {

using transform_test::Signal;
using transform_test::random_signal;
using transform_test::same_bits;

using transform_test::direct_dft;
using transform_test::LongComplex;

constexpr double eps = std::numeric_limits<double>::epsilon();


bool run_fft(Signal& s, int direction) {
    return transform::fft(s.re, s.im, static_cast<std::int16_t>(s.re.size()),
                          static_cast<transform::Direction>(direction)) == transform::FftOutcome::done;
}

// Norm-wise relative error of the transform against the oracle.
long double relative_error(const Signal& got, const std::vector<LongComplex>& want) {
    long double error = 0.0L;
    long double norm = 0.0L;
    for (std::size_t k = 0; k < want.size(); ++k) {
        error += std::norm(LongComplex(got.re[k], got.im[k]) - want[k]);
        norm += std::norm(want[k]);
    }
    return std::sqrt(error / norm);
}

// The kernel's 2 pi lies 7 ulps below the true one, so its twiddle angles
// carry a relative error of about 1e-15; against the exact DFT it measures
// about 3.3 eps per stage. Five per stage leaves room without hiding a
// wrong twiddle, sign or ordering, which cost errors of order 1.
TEST(Fft, MatchesDirectDftForEveryPowerOfTwo) {
    for (int direction : {-1, 1}) {
        for (int n = 1, log2n = 0; n <= 4096; n *= 2, ++log2n) {
            SCOPED_TRACE(testing::Message() << "N = " << n << ", direction " << direction);
            Signal s = random_signal(n, static_cast<unsigned>(n + direction));
            const std::vector<LongComplex> want = direct_dft(s.re, s.im, direction);
            run_fft(s, direction);
            EXPECT_LE(relative_error(s, want), 5.0 * eps * std::max(1, log2n));
        }
    }
}

TEST(Fft, OnePointIsLeftAloneInBothDirections) {
    for (int direction : {-1, 1}) {
        Signal s{{-3.25}, {0.5}};
        run_fft(s, direction);
        EXPECT_EQ(s.re[0], -3.25);
        EXPECT_EQ(s.im[0], 0.5);
    }
}

TEST(Fft, TwoPointsAreSumAndDifference) {
    Signal s{{3.0, 5.0}, {-1.0, 0.25}};
    run_fft(s, -1);
    EXPECT_EQ(s.re, (std::vector<double>{8.0, -2.0}));
    EXPECT_EQ(s.im, (std::vector<double>{-0.75, -1.25}));
}

TEST(Fft, UnitImpulseGivesAFlatSpectrumExactly) {
    const int n = 64;
    Signal s{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
    s.re[0] = 1.0;
    run_fft(s, -1);
    EXPECT_EQ(s.re, std::vector<double>(n, 1.0));
    EXPECT_EQ(s.im, std::vector<double>(n, 0.0));
}

TEST(Fft, ConstantGoesToFrequencyZeroAndBackExactly) {
    const int n = 256;
    Signal s{std::vector<double>(n, 1.0), std::vector<double>(n, 0.0)};
    run_fft(s, -1);
    std::vector<double> spike(n, 0.0);
    spike[0] = n;
    EXPECT_EQ(s.re, spike);
    EXPECT_EQ(s.im, std::vector<double>(n, 0.0));

    run_fft(s, 1);
    EXPECT_EQ(s.re, std::vector<double>(n, 1.0));
    EXPECT_EQ(s.im, std::vector<double>(n, 0.0));
}

// e^(+2 pi i n / N) lands on frequency +1: the forward kernel is e^(-2 pi i k n / N).
TEST(Fft, SinglePositiveFrequencyLandsOnIndexOne) {
    const int n = 128;
    Signal s{std::vector<double>(n), std::vector<double>(n)};
    for (int i = 0; i < n; ++i) {
        const long double angle = transform_test::exact_two_pi * i / n;
        s.re[i] = static_cast<double>(std::cos(angle));
        s.im[i] = static_cast<double>(std::sin(angle));
    }
    run_fft(s, -1);
    const double tolerance = 8.0 * eps * n;
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(s.re[k], k == 1 ? n : 0.0, tolerance) << "k = " << k;
        EXPECT_NEAR(s.im[k], 0.0, tolerance) << "k = " << k;
    }
}

// The 1/N factor is applied once, by the inverse only.
TEST(Fft, ForwardThenInverseReturnsTheInput) {
    const int n = 1024;
    const Signal original = random_signal(n, 7);
    Signal s = original;
    run_fft(s, -1);
    run_fft(s, 1);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(s.re[i], original.re[i], 64 * eps) << "i = " << i;
        EXPECT_NEAR(s.im[i], original.im[i], 64 * eps) << "i = " << i;
    }
}

// A failed table allocation touches neither array (no scaling, no
// permutation), also where the count's tables were kept from an earlier
// call; once the heap serves again the next call transforms as ever.
TEST(Fft, FailedTableAllocationLeavesTheArraysBitForBit) {
    struct Case {
        int count;
        bool tables_kept_before;
    };
    for (const Case c : {Case{4, false}, Case{16, false}, Case{64, true}}) {
        for (int table : {1, 2}) {
            for (int direction : {-1, 1}) {
                SCOPED_TRACE(testing::Message() << "N = " << c.count << ", table " << table
                                                << ", direction " << direction);
                if (c.tables_kept_before) {
                    Signal warm = random_signal(c.count, 5);
                    run_fft(warm, direction);
                }
                const Signal original = random_signal(c.count, 6);
                Signal s = original;
                {
                    // The kernel says nothing itself: its caller tells the user.
                    testsupport::ConsoleScript console("");
                    const transform_test::FailingFftTable failing(table);
                    EXPECT_FALSE(run_fft(s, direction));
                    EXPECT_EQ(console.output(), "");
                }
                EXPECT_TRUE(same_bits(s.re, original.re));
                EXPECT_TRUE(same_bits(s.im, original.im));

                Signal want = original;
                transform_test::reference_fft(want.re, want.im, static_cast<std::int16_t>(c.count),
                                              static_cast<std::int16_t>(direction));
                run_fft(s, direction);
                EXPECT_TRUE(same_bits(s.re, want.re));
                EXPECT_TRUE(same_bits(s.im, want.im));
            }
        }
    }
}

// Counts the kernel cannot transform (the callers never pass them) leave
// the arrays as they were instead of reaching past them, and are refused.
TEST(Fft, CountThatIsNoPowerOfTwoOrLongerThanTheArraysIsLeftAlone) {
    for (int count : {0, -8, 3, 12, 100, 32}) {
        SCOPED_TRACE(testing::Message() << "count " << count);
        const Signal original = random_signal(16, 8);
        Signal s = original;
        EXPECT_EQ(transform::fft(s.re, s.im, static_cast<std::int16_t>(count), transform::Direction::forward),
                  transform::FftOutcome::refused);
        EXPECT_TRUE(same_bits(s.re, original.re));
        EXPECT_TRUE(same_bits(s.im, original.im));
    }
}

}  // namespace
