// The fast kernel against the straightforward one: the same bits, for every
// power of two count, both directions, on each butterfly path this machine
// can run.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "reference_fft.h"
#include "support/requirements.h"
#include "test_signals.h"
#include "transform/data_set.h"
#include "transform/fft.h"

namespace {

using transform_test::Signal;
using transform_test::random_signal;

using transform::FftPath;

using Maker = std::function<Signal(int n)>;

Signal impulse(int n) {
    Signal s{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
    s.re[0] = 1.0;
    return s;
}

Signal constant(int n) { return {std::vector<double>(n, 1.0), std::vector<double>(n, 0.0)}; }

Signal single_frequency(int n) {
    Signal s{std::vector<double>(n), std::vector<double>(n)};
    for (int i = 0; i < n; ++i) {
        s.re[i] = std::cos(transform::two_pi * i / n);
        s.im[i] = std::sin(transform::two_pi * i / n);
    }
    return s;
}

// Values drawn from a short list, in random places.
Signal drawn_from(int n, std::initializer_list<double> values) {
    const std::vector<double> list(values);
    std::mt19937 generator(static_cast<unsigned>(n));
    std::uniform_int_distribution<std::size_t> pick(0, list.size() - 1);
    Signal s{std::vector<double>(n), std::vector<double>(n)};
    for (int i = 0; i < n; ++i) {
        s.re[i] = list[pick(generator)];
        s.im[i] = list[pick(generator)];
    }
    return s;
}

constexpr double tiny = std::numeric_limits<double>::denorm_min();
constexpr double inf = std::numeric_limits<double>::infinity();

// Subnormal sums and products all the way through, rounded gradually.
Signal subnormals(int n) {
    return drawn_from(n, {0.0, -0.0, 0.0, -0.0, tiny, -3 * tiny, 2.5e-310, -1e-300, 1e-310});
}

// The sign of a zero shows whether the twiddle factor 1 was multiplied
// (-0 * 1 - -0 * 0 is +0, the value itself -0).
Signal negative_zeros(int n) {
    return {std::vector<double>(n, -0.0), std::vector<double>(n, -0.0)};
}

// Sums that overflow to infinity, and then infinity minus infinity.
Signal overflowing(int n) {
    Signal s = random_signal(n, 5);
    s.re[0] = 1.5e308;
    s.re[n / 3] = -1.7e308;
    s.im[n - 1] = 1.6e308;
    return s;
}

Signal one_infinity(int n) {
    Signal s = random_signal(n, 3);
    s.re[n / 2] = -inf;
    return s;
}

Signal one_nan(int n) {
    Signal s = random_signal(n, 4);
    s.im[n - 1] = std::numeric_limits<double>::quiet_NaN();
    return s;
}

// The first element whose bits differ, or "" when all agree. NaNs are
// compared bit for bit too: both kernels pass on the same operand's NaN
// as long as the compiler keeps each sum's operands in the written order
// (it does today; IEEE 754 leaves the choice open, so a failure on NaN
// payloads alone after a compiler change would be that, not a fault).
std::string first_difference(const std::vector<double>& got, const std::vector<double>& want) {
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (std::memcmp(&got[i], &want[i], sizeof(double)) != 0) {
            return "index " + std::to_string(i) + ": " + std::to_string(got[i]) + " (bits " +
                   std::to_string(std::bit_cast<std::uint64_t>(got[i])) + ") instead of " +
                   std::to_string(want[i]) + " (bits " +
                   std::to_string(std::bit_cast<std::uint64_t>(want[i])) + ")";
        }
    }
    return "";
}

std::vector<double> values_of(std::span<const double> component) {
    return {component.begin(), component.end()};
}

// fft on the arrays as the commands allocate them, against the oracle.
void expect_same_bits(const Signal& input, int direction) {
    const auto count = static_cast<std::int16_t>(input.re.size());
    const transform::DataSet fast = transform::make_data_set(count, input.re, input.im);
    Signal reference = input;
    (void)transform::fft(fast.first, fast.second, count, static_cast<transform::Direction>(direction));
    transform_test::reference_fft(reference.re, reference.im, count,
                                  static_cast<std::int16_t>(direction));
    EXPECT_EQ(first_difference(values_of(fast.first), reference.re), "") << "real parts";
    EXPECT_EQ(first_difference(values_of(fast.second), reference.im), "") << "imaginary parts";
}

class FftBits : public testing::TestWithParam<FftPath> {
protected:
    void SetUp() override {
        testsupport::machine_allows(transform::fft_use_path(GetParam()), "this machine lacks the path");
    }
    void TearDown() override { transform::fft_use_path(FftPath::automatic); }

    // Every count 1 to 4096, both directions, `first` before the other: the
    // tables of the one made afresh or kept, those of the other made from
    // what the first left.
    static void for_every_count(const Maker& make, int first = -1) {
        for (int n = 1; n <= 4096; n *= 2) {
            for (int direction : {first, -first}) {
                SCOPED_TRACE(testing::Message() << "N = " << n << ", direction " << direction);
                expect_same_bits(make(n), direction);
            }
        }
    }
};

TEST_P(FftBits, RandomData) {
    // Fresh tables made forward first, then inverse first; then the kept ones.
    for (unsigned round = 0; round < 3; ++round) {
        if (round < 2) transform::fft_forget_tables();
        for_every_count([round](int n) { return random_signal(n, 17 * round + n); },
                        round == 1 ? 1 : -1);
    }
}

TEST_P(FftBits, ImpulseConstantAndSingleFrequency) {
    for_every_count(impulse);
    for_every_count(constant);
    for_every_count(single_frequency);
}

TEST_P(FftBits, SignedZerosAndSubnormals) {
    for_every_count(negative_zeros);
    for_every_count(subnormals);
}

TEST_P(FftBits, OverflowInfinityAndNaN) {
    for_every_count(overflowing);
    for_every_count(one_infinity);
    for_every_count(one_nan);
}

// No caller passes a direction other than -1 or +1, but the
// straightforward kernel gives them a meaning (the sine table is scaled by
// the direction, nothing is divided); they are not kept, but computed the same.
TEST_P(FftBits, OtherDirectionsAsTheStraightforwardKernel) {
    for (int direction : {0, 2, -3}) {
        for (int n : {8, 64, 512}) {
            SCOPED_TRACE(testing::Message() << "N = " << n << ", direction " << direction);
            expect_same_bits(random_signal(n, 5), direction);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, FftBits,
                         testing::Values(FftPath::portable, FftPath::sse2, FftPath::avx2),
                         [](const testing::TestParamInfo<FftPath>& info) -> std::string {
                             switch (info.param) {
                                 case FftPath::portable: return "Portable";
                                 case FftPath::sse2: return "Sse2";
                                 case FftPath::avx2: return "Avx2";
                                 default: return "Automatic";
                             }
                         });

// Arrays whose places differ only in the high address bits, as two arrays
// of a power of two size often do, and arrays that are not 16-byte aligned,
// at every count in both directions.
TEST(FftBitsPlacement, ArraysAtAnyAlignmentAndDistance) {
    std::vector<double> store(4 * 4096 + 8);
    for (int n = 1; n <= 4096; n *= 2) {
        const std::size_t size = static_cast<std::size_t>(n);
        for (std::size_t shift : {0, 1, 3}) {
            for (std::size_t gap : {size, size + 1, 2 * size, size + 512}) {
                for (int direction : {-1, 1}) {
                    SCOPED_TRACE(testing::Message() << "N = " << n << ", shift " << shift << ", gap "
                                                    << gap << ", direction " << direction);
                    const Signal input = random_signal(n, 11);
                    std::span<double> re(store.data() + shift, size);
                    std::span<double> im(store.data() + shift + gap, size);
                    std::copy(input.re.begin(), input.re.end(), re.begin());
                    std::copy(input.im.begin(), input.im.end(), im.begin());
                    Signal reference = input;
                    (void)transform::fft(re, im, static_cast<std::int16_t>(n),
                                         static_cast<transform::Direction>(direction));
                    transform_test::reference_fft(reference.re, reference.im, static_cast<std::int16_t>(n),
                                                  static_cast<std::int16_t>(direction));
                    EXPECT_EQ(first_difference(values_of(re), reference.re), "");
                    EXPECT_EQ(first_difference(values_of(im), reference.im), "");
                }
            }
        }
    }
}

}  // namespace
