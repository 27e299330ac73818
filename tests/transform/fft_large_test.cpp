// The kernel above 4096 points, where its passes are blocked for the
// caches: against the long-double DFT (whole at 8192 points, at chosen
// indices up to 65536), on every butterfly path, and against itself,
// inverse after forward, at 2^22 points.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "dft_oracle.h"
#include "failing_fft_table.h"
#include "support/console_script.h"
#include "test_signals.h"
#include "transform/fft.h"

namespace {

using transform::FftPath;
using transform_test::LongComplex;
using transform_test::Signal;
using transform_test::random_signal;
using transform_test::same_bits;

constexpr double eps = std::numeric_limits<double>::epsilon();

bool run_fft(Signal& s, int direction) {
    return transform::fft(s.re, s.im, s.re.size(), static_cast<transform::Direction>(direction)) ==
           transform::FftOutcome::done;
}

// Every 97th index and the ones where a wrong ordering shows first.
std::vector<std::size_t> chosen_indices(std::size_t n) {
    std::vector<std::size_t> indices = {0, 1, 2, 3, 7, 8, n / 4, n / 2 - 1, n / 2, n / 2 + 1, n - 1};
    for (std::size_t k = 5; k < n; k += n / 97 + 1) indices.push_back(k);
    return indices;
}

// The butterfly paths this machine can run.
std::vector<FftPath> runnable_paths() {
    std::vector<FftPath> paths;
    for (FftPath path : {FftPath::portable, FftPath::sse2, FftPath::avx2}) {
        if (transform::fft_use_path(path)) paths.push_back(path);
    }
    transform::fft_use_path(FftPath::automatic);
    return paths;
}

// The transform of `input` at `indices` on each path, against the exact
// values there: the root mean square of the error against that of the
// exact spectrum. Over all indices that is the norm-wise error the smaller
// counts are held to (five eps per stage); over a sample it is an estimate
// of it.
void expect_near(const Signal& input, int direction, const std::vector<std::size_t>& indices,
                 const std::vector<LongComplex>& want) {
    const int log2n = std::countr_zero(input.re.size());
    long double norm = 0.0L;
    for (const LongComplex& value : want) norm += std::norm(value);
    for (FftPath path : runnable_paths()) {
        SCOPED_TRACE(testing::Message() << "N = 2^" << log2n << ", direction " << direction
                                        << ", path " << static_cast<int>(path));
        transform::fft_use_path(path);
        Signal s = input;
        run_fft(s, direction);
        transform::fft_use_path(FftPath::automatic);
        long double error = 0.0L;
        for (std::size_t i = 0; i < indices.size(); ++i) {
            error += std::norm(LongComplex(s.re[indices[i]], s.im[indices[i]]) - want[i]);
        }
        EXPECT_LE(std::sqrt(error / norm), 5.0 * eps * log2n);
    }
}

TEST(FftLarge, WholeTransformAt8192MatchesTheDirectDftOnEveryPath) {
    for (int direction : {-1, 1}) {
        const Signal input = random_signal(8192, static_cast<unsigned>(3 + direction));
        std::vector<std::size_t> all(input.re.size());
        for (std::size_t k = 0; k < all.size(); ++k) all[k] = k;
        expect_near(input, direction, all, transform_test::direct_dft(input.re, input.im, direction));
    }
}

TEST(FftLarge, ChosenIndicesMatchTheDirectDftUpTo65536OnEveryPath) {
    for (int log2n = 14; log2n <= 16; ++log2n) {
        for (int direction : {-1, 1}) {
            const std::size_t n = std::size_t{1} << log2n;
            const Signal input =
                random_signal(static_cast<int>(n), static_cast<unsigned>(log2n + 100 * direction));
            const std::vector<std::size_t> indices = chosen_indices(n);
            expect_near(input, direction, indices,
                        transform_test::direct_dft_at(input.re, input.im, direction, indices));
        }
    }
}

// 4 Mi points forward and back: the round trip alone shows a fault in the
// column pass or its twiddles, which the sizes above leave short of.
TEST(FftLargeRoundTrip, InverseAfterForwardAt2To22) {
    const int n = 1 << 22;
    const Signal original = random_signal(n, 22);
    Signal s = original;
    run_fft(s, -1);
    run_fft(s, 1);
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        worst = std::max({worst, std::abs(s.re[i] - original.re[i]), std::abs(s.im[i] - original.im[i])});
    }
    EXPECT_LE(worst, 64 * eps);
}

// A constant and a single frequency come out where they belong at the
// largest count: energy in one bin, all others at rounding level.
TEST(FftLargeRoundTrip, SingleFrequencyAt2To24LandsInItsBin) {
    const std::size_t n = std::size_t{1} << 24;
    const std::size_t frequency = 12345;
    Signal s{std::vector<double>(n), std::vector<double>(n)};
    for (std::size_t i = 0; i < n; ++i) {
        const double angle = static_cast<double>(transform_test::exact_two_pi) *
                             static_cast<double>((frequency * i) % n) / static_cast<double>(n);
        s.re[i] = std::cos(angle);
        s.im[i] = std::sin(angle);
    }
    run_fft(s, -1);
    double leak = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        if (k != frequency) leak = std::max({leak, std::abs(s.re[k]), std::abs(s.im[k])});
    }
    EXPECT_NEAR(s.re[frequency], static_cast<double>(n), 1e-6);
    EXPECT_NEAR(s.im[frequency], 0.0, 1e-6);
    EXPECT_LE(leak, 1e-6);
}

TEST(FftLargeRefusals, FailedTableAllocationLeavesTheArraysBitForBit) {
    transform::fft_forget_tables();
    const Signal original = random_signal(16384, 9);
    Signal s = original;
    {
        testsupport::ConsoleScript console("");
        const transform_test::FailingFftTable failing(2);
        EXPECT_FALSE(run_fft(s, -1));
        EXPECT_EQ(console.output(), "");
    }
    EXPECT_TRUE(same_bits(s.re, original.re));
    EXPECT_TRUE(same_bits(s.im, original.im));
    EXPECT_TRUE(run_fft(s, -1));
    EXPECT_FALSE(same_bits(s.re, original.re));
}

// Above 4096 points only -1 and +1 have a meaning; a count above 2^24 is
// refused before the arrays are looked at.
TEST(FftLargeRefusals, OtherDirectionsAndCountsAbove2To24AreLeftAlone) {
    const Signal original = random_signal(8192, 10);
    for (int direction : {0, 2, -3}) {
        Signal s = original;
        run_fft(s, direction);
        EXPECT_TRUE(same_bits(s.re, original.re)) << "direction " << direction;
    }
    Signal s = original;
    EXPECT_EQ(transform::fft(s.re, s.im, std::size_t{1} << 25, transform::Direction::forward),
              transform::FftOutcome::refused);
    EXPECT_TRUE(same_bits(s.re, original.re));
}

}  // namespace
