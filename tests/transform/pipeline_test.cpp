#include "transform/pipeline.h"
#include "transform/jobs.h"
#include "support/program_state.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "dft_oracle.h"
#include "failing_fft_table.h"
#include "support/console_script.h"

namespace {

using transform_test::direct_dft;
using transform_test::LongComplex;

// Each test sets the form it transforms into.
class Pipeline : public testing::Test {
protected:
    void set_form(int freq_layout, int coord_system, double min_phase_amplitude = 0.0) {
        form_ = {testsupport::layout_of(freq_layout), testsupport::coords_of(coord_system),
                 min_phase_amplitude};
    }

    transform::ResultForm form_;
};

using Points = std::vector<LongComplex>;

Points random_points(int n, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(0.1, 1.0);
    Points p(n);
    for (auto& z : p) z = LongComplex(value(generator), value(generator));
    return p;
}

void exchange_halves(Points& p) {
    const std::size_t h = p.size() / 2;
    for (std::size_t i = 0; i < h; ++i) std::swap(p[i], p[i + h]);
}

// Pairs (first, second) read as amplitude and phase become real and imaginary.
void to_rectangular(Points& p) {
    for (auto& z : p) z = std::polar(z.real(), z.imag());
}

void to_polar(Points& p, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        long double phase = std::arg(p[i]);
        if (phase < 0) phase += transform_test::exact_two_pi;
        p[i] = LongComplex(std::abs(p[i]), phase);
    }
}

Points oracle_dft(const Points& p, int direction) {
    std::vector<double> re, im;
    for (const auto& z : p) {
        re.push_back(static_cast<double>(z.real()));
        im.push_back(static_cast<double>(z.imag()));
    }
    return direct_dft(re, im, direction);
}

struct Combination {
    int direction;
    int coord_system;
    int freq_layout;
    bool swap_before;
    bool polar_to_rect_before;
    bool swap_after;
    bool rect_to_polar_after;
    int returned;  // as a divisor of N: 1 for N, 2 for N/2
};

// Which steps run around the kernel for every direction and option setting.
const Combination combinations[] = {
    {-1, 1, 1, false, false, true, false, 1},
    {-1, 1, 2, false, false, false, false, 2},
    {-1, 2, 1, false, false, true, true, 1},
    {-1, 2, 2, false, false, false, true, 2},
    {-1, 3, 1, false, false, true, false, 1},
    {-1, 3, 2, false, false, false, false, 2},
    {+1, 1, 1, true, false, false, false, 1},
    {+1, 1, 2, false, false, false, false, 1},
    {+1, 2, 1, true, true, false, false, 1},
    {+1, 2, 2, false, true, false, false, 1},
    {+1, 3, 1, true, false, true, false, 1},
    {+1, 3, 2, false, false, true, false, 1},
};

TEST_F(Pipeline, RunsTheRightStepsForEveryCombination) {
    const int n = 16;
    for (const Combination& c : combinations) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << ", coord_system "
                                        << c.coord_system << ", freq_layout " << c.freq_layout);
        set_form(c.freq_layout, c.coord_system);
        const Points input = random_points(n, 11);

        Points want = input;
        if (c.swap_before) exchange_halves(want);
        if (c.polar_to_rect_before) to_rectangular(want);
        want = oracle_dft(want, c.direction);
        if (c.swap_after) exchange_halves(want);
        const std::size_t count = n / c.returned;
        if (c.rect_to_polar_after) to_polar(want, count);

        std::vector<double> first, second;
        for (const auto& z : input) {
            first.push_back(static_cast<double>(z.real()));
            second.push_back(static_cast<double>(z.imag()));
        }
        const std::size_t returned =
            transform::transform_data(first, second, n, static_cast<transform::Direction>(c.direction), form_).count;
        EXPECT_EQ(returned, count);
        // All N points: the half beyond the count must not have been converted.
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(first[i], static_cast<double>(want[i].real()), 1e-12) << "i = " << i;
            EXPECT_NEAR(second[i], static_cast<double>(want[i].imag()), 1e-12) << "i = " << i;
        }
    }
}

TEST_F(Pipeline, ForwardThenInverseInPolarCentredFormReturnsTheData) {
    set_form(1, 2);
    const int n = 64;
    std::mt19937 generator(5);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> first(n), second(n);
    for (int i = 0; i < n; ++i) first[i] = value(generator), second[i] = value(generator);
    const std::vector<double> original_first = first, original_second = second;

    EXPECT_EQ(transform::transform_data(first, second, n, transform::Direction::forward, form_).count, n);
    EXPECT_EQ(transform::transform_data(first, second, n, transform::Direction::inverse, form_).count, n);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(first[i], original_first[i], 1e-13) << "i = " << i;
        EXPECT_NEAR(second[i], original_second[i], 1e-13) << "i = " << i;
    }
}

// The pipeline says nothing of its own (the commands show their notice).
// When the kernel cannot get its tables the pipeline still runs its other
// steps.
TEST_F(Pipeline, CarriesOnWhenTheKernelFails) {
    set_form(1, 1);
    std::vector<double> first{1, 2, 3, 4}, second{5, 6, 7, 8};
    testsupport::ConsoleScript script("");
    {
        const transform_test::FailingFftTable failing(1);
        const transform::Transformed done =
            transform::transform_data(first, second, 4, transform::Direction::forward, form_);
        EXPECT_EQ(done.count, 4u);
        EXPECT_TRUE(done.kernel_failed);
    }
    EXPECT_EQ(script.output(), "");
    EXPECT_EQ(first, (std::vector<double>{3, 4, 1, 2}));
    EXPECT_EQ(second, (std::vector<double>{7, 8, 5, 6}));
}

// Each transform of a job that the kernel could not run is counted, for the
// caller to report: one for a transform, two for the cross-power spectrum
// and the filter, which transform twice.
TEST_F(Pipeline, JobsCountTheTransformsTheKernelCouldNotRun) {
    set_form(1, 1);
    const std::vector<double> values{1, 2, 3, 4};
    transform::FilterSettings low;
    low.nyquist = 2.0, low.cutoff = 1.0, low.rolloff = 20.0;
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "tables refused" : "tables served");
        std::optional<transform_test::FailingFftTable> refusal;
        if (failing) refusal.emplace(1);
        const int once = failing ? 1 : 0;
        EXPECT_EQ(transform::transform_job(values, {}, 4, transform::Direction::forward, form_).kernel_failures, once);
        EXPECT_EQ(transform::auto_power_job(values, 4, form_).kernel_failures, once);
        EXPECT_EQ(transform::cross_power_job(values, values, 4, form_).kernel_failures, 2 * once);
        EXPECT_EQ(transform::filter_job(values, 4, low).filtered.kernel_failures, 2 * once);
    }
}

// A spectrum of ones correlates to a single spike: lag 0 at index N/2.
TEST_F(Pipeline, CorrelationPutsLagZeroAtTheCentre) {
    for (int layout : {1, 2}) {
        set_form(layout, 3);
        const int n = 32;
        std::vector<double> first(n, 1.0), second(n, 0.0);
        EXPECT_EQ(transform::transform_data(first, second, n, transform::Direction::inverse, form_).count, n);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(first[i], i == n / 2 ? 1.0 : 0.0, 1e-15) << "layout " << layout << ", i = " << i;
            EXPECT_NEAR(second[i], 0.0, 1e-15) << "layout " << layout << ", i = " << i;
        }
    }
}

// A forward transform into amplitude and phase, with the shipped options
// (both halves, amplitude/phase): an impulse of height a gives amplitude a
// at every frequency, however large or small a is. Ordinary values keep
// the bits of sqrt(R R + I I) over the kernel's own output.
TEST_F(Pipeline, AmplitudesOfTheForwardTransformStayInRange) {
    struct Case {
        const char* what;
        std::vector<double> input;
        double amplitude;  // of every point; 0 for the ordinary case
    };
    const Case cases[] = {
        {"squares overflow", {1e300, 0, 0, 0}, 1e300},
        {"squares underflow", {4e-200, 0, 0, 0}, 4e-200},
        {"ordinary", {0.3, -1.7, 2.9, 1e-3}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_form(1, 2);
        std::vector<double> first = c.input, second(4, 0.0);
        std::vector<double> re = c.input, im(4, 0.0);
        ASSERT_EQ(transform::fft(re, im, 4, transform::Direction::forward), transform::FftOutcome::done);
        transform::swap_halves(re, 4);
        transform::swap_halves(im, 4);

        ASSERT_EQ(transform::transform_data(first, second, 4, transform::Direction::forward, form_).count, 4u);
        for (int i = 0; i < 4; ++i) {
            if (c.amplitude != 0.0) {
                EXPECT_EQ(first[i], c.amplitude) << "i = " << i;
                EXPECT_EQ(second[i], 0.0) << "i = " << i;
            } else {
                const double root_of_sum = std::sqrt(re[i] * re[i] + im[i] * im[i]);
                EXPECT_EQ(std::bit_cast<std::uint64_t>(first[i]), std::bit_cast<std::uint64_t>(root_of_sum))
                    << "i = " << i;
            }
        }
    }
}

// Wherever R R + I I stays a normal double, the amplitude is that sum's
// square root bit for bit, over magnitudes from 1e-150 to 1e150.
TEST(RectToPolar, OrdinaryAmplitudesAreTheSquareRootOfTheSumExactly) {
    std::mt19937 generator(9);
    std::uniform_real_distribution<double> exponent(-150.0, 150.0);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    const int n = 4096;
    std::vector<double> re(n), im(n);
    for (int i = 0; i < n; ++i) {
        re[i] = mantissa(generator) * std::pow(10.0, exponent(generator));
        im[i] = i % 7 == 0 ? 0.0 : mantissa(generator) * std::pow(10.0, exponent(generator));
    }
    std::vector<double> amplitude(n), phase(n);
    transform::rect_to_polar(re, im, amplitude, phase, n, 0.0);
    for (int i = 0; i < n; ++i) {
        const double root_of_sum = std::sqrt(re[i] * re[i] + im[i] * im[i]);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(amplitude[i]), std::bit_cast<std::uint64_t>(root_of_sum))
            << re[i] << ", " << im[i];
    }
}

TEST(RectToPolar, PhaseLiesInZeroToTwoPiAndNeedsAnAmplitudeAboveTheThreshold) {
    struct Case {
        double re, im, threshold, amplitude, phase;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {0.0, -1.0, 0.5, 1.0, transform::two_pi - pi / 2},
        {-1.0, 0.0, 0.5, 1.0, pi},
        {1.0, 0.0, 0.5, 1.0, 0.0},
        {0.0, 1.0, 0.5, 1.0, pi / 2},
        {-1.0, -1.0, 0.5, std::sqrt(2.0), transform::two_pi - 3 * pi / 4},
        {3.0, -4.0, 5.0, 5.0, 0.0},  // amplitude equal to the threshold: no phase
        {0.0, -1.0, 2.0, 1.0, 0.0},  // weak point below the threshold
        {0.0, 0.0, 0.0, 0.0, 0.0},
        // Squares beyond the double range, and what is already infinite.
        {3e200, 4e200, 0.0, 5e200, std::atan2(4.0, 3.0)},
        {2.5e299, 0.0, 0.0, 2.5e299, 0.0},
        {-1.7e308, 1.7e308, 0.0, std::hypot(1.7e308, 1.7e308), 3 * pi / 4},
        {3e-200, -4e-200, 0.0, 5e-200, transform::two_pi - std::atan2(4.0, 3.0)},
        {1e-200, 0.0, 0.0, 1e-200, 0.0},
        {0.0, 4.9e-324, 0.0, 4.9e-324, pi / 2},
        {1e-160, 1e-160, 1e-160, std::hypot(1e-160, 1e-160), pi / 4},
        {-std::numeric_limits<double>::infinity(), 1.0, 0.0, std::numeric_limits<double>::infinity(), pi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.re << ", " << c.im << ") threshold " << c.threshold);
        std::vector<double> re{c.re}, im{c.im};
        transform::rect_to_polar(re, im, re, im, 1, c.threshold);  // in place, as the pipeline does
        EXPECT_DOUBLE_EQ(re[0], c.amplitude);
        EXPECT_DOUBLE_EQ(im[0], c.phase);
        EXPECT_GE(im[0], 0.0);
        EXPECT_LT(im[0], transform::two_pi);
    }
}

TEST(PolarToRect, ConvertsInPlace) {
    std::vector<double> a{2.0, 1.0}, p{std::numbers::pi / 2, std::numbers::pi};
    transform::polar_to_rect(a, p, a, p, 2);
    EXPECT_NEAR(a[0], 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(p[0], 2.0);
    EXPECT_DOUBLE_EQ(a[1], -1.0);
    EXPECT_NEAR(p[1], 0.0, 1e-15);
}

TEST(SwapHalves, ExchangesHalvesAndUndoesItself) {
    std::vector<double> one{7.0};
    transform::swap_halves(one, 1);
    EXPECT_EQ(one, std::vector<double>{7.0});

    std::vector<double> two{1.0, 2.0};
    transform::swap_halves(two, 2);
    EXPECT_EQ(two, (std::vector<double>{2.0, 1.0}));

    std::vector<double> eight{0, 1, 2, 3, 4, 5, 6, 7};
    transform::swap_halves(eight, 8);
    EXPECT_EQ(eight, (std::vector<double>{4, 5, 6, 7, 0, 1, 2, 3}));
    transform::swap_halves(eight, 8);
    EXPECT_EQ(eight, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
