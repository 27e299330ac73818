// Windows and detrending against closed forms: the windows' sums, the
// peak of a windowed tone (the Dirichlet kernels the window's cosines
// shift), and lines detrended to zeros.
#include "transform/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

#include "dft_oracle.h"
#include "transform/fft.h"
#include "transform/segments.h"

namespace {

using transform::Detrend;
using transform::Window;
using transform_test::LongComplex;

constexpr Window every_window[] = {Window::rect, Window::hann, Window::hamming, Window::blackman,
                                   Window::flattop};

// a0 of each window: its coherent gain, since the cosines of a periodic
// window sum to zero over whole periods.
struct Known {
    Window window;
    double a0;
};
constexpr Known known[] = {{Window::rect, 1.0},
                           {Window::hann, 0.5},
                           {Window::hamming, 0.54},
                           {Window::blackman, 0.42},
                           {Window::flattop, 0.21557895}};

// The values multiplied by the window of their count as the segment helper
// prepares a whole record's one segment, and the mean of the window's
// points it multiplied by (1 for no values).
double window_as_a_segment(std::span<double> values, Window window) {
    const std::vector<double> samples(values.begin(), values.end());
    const transform::SegmentPlan plan = transform::whole_record(samples.size(), {Detrend::none, window, false});
    const transform::PreparedSegment segment = transform::prepared_segment(samples, plan, 0);
    long double sum = 0.0L;
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = segment.value(i);
        sum += transform::window_point(segment.window, i);
    }
    return values.empty() ? 1.0 : static_cast<double>(sum / static_cast<long double>(values.size()));
}

// The values less the trend the segment helper finds in them.
std::vector<double> without_trend(std::vector<double> values, Detrend detrend) {
    const transform::Trend trend = transform::trend_of(values, detrend);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = transform::detrended(trend, values[i], i);
    return values;
}

TEST(Window, NamesReadBackAndUnknownNamesGiveNothing) {
    for (Window window : every_window) {
        EXPECT_EQ(transform::window_named(transform::name_of(window)), window);
    }
    for (Detrend detrend : {Detrend::none, Detrend::mean, Detrend::linear}) {
        EXPECT_EQ(transform::detrend_named(transform::name_of(detrend)), detrend);
    }
    EXPECT_EQ(transform::window_named("Hann"), std::nullopt);
    EXPECT_EQ(transform::window_named(""), std::nullopt);
    EXPECT_EQ(transform::detrend_named("quadratic"), std::nullopt);
}

TEST(Window, HannSumsToHalfTheCountAndStartsAtZero) {
    for (std::size_t n : {4u, 64u, 1000u, 4096u}) {
        std::vector<double> ones(n, 1.0);
        const double gain = window_as_a_segment(ones, Window::hann);
        long double sum = 0.0L;
        for (double w : ones) sum += w;
        EXPECT_NEAR(static_cast<double>(sum), n / 2.0, 1e-12 * n) << "N = " << n;
        EXPECT_NEAR(gain, 0.5, 1e-14) << "N = " << n;
        EXPECT_EQ(ones[0], 0.0);
        EXPECT_NEAR(ones[n / 2], 1.0, 1e-15);  // the periodic form peaks at N/2
    }
}

TEST(Window, CoherentGainIsTheWindowsConstantTerm) {
    for (const Known& k : known) {
        for (std::size_t n : {16u, 1024u, 4096u}) {
            EXPECT_NEAR(transform::coherent_gain(k.window, n), k.a0, 1e-14)
                << transform::name_of(k.window) << ", N = " << n;
            std::vector<double> ones(n, 1.0);
            EXPECT_EQ(window_as_a_segment(ones, k.window), transform::coherent_gain(k.window, n));
        }
    }
}

// sum_n e^(2 pi i d n / N) for n < N: the transform of a tone d bins away.
LongComplex dirichlet(long double d, std::size_t n) {
    const long double pi2 = transform_test::exact_two_pi;
    if (std::abs(d - std::round(d)) < 1e-18L) {
        return std::fmod(std::abs(d), static_cast<long double>(n)) == 0.0L ? LongComplex(n) : 0.0L;
    }
    return (std::exp(LongComplex(0.0L, pi2 * d)) - 1.0L) /
           (std::exp(LongComplex(0.0L, pi2 * d / n)) - 1.0L);
}

// The windowed tone e^(2 pi i f n / N) at bin k: each cosine of the window
// is two shifted tones, so the value is a sum of Dirichlet kernels,
// a0 D(d) - a1/2 (D(d+1) + D(d-1)) + ..., d = f - k.
LongComplex windowed_tone_at_bin(const std::vector<long double>& a, long double d, std::size_t n) {
    LongComplex sum = a[0] * dirichlet(d, n);
    long double sign = -1.0L;
    for (std::size_t k = 1; k < a.size(); ++k, sign = -sign) {
        sum += sign * a[k] / 2.0L * (dirichlet(d + k, n) + dirichlet(d - k, n));
    }
    return sum;
}

TEST(Window, PeakOfAWindowedToneMatchesTheClosedForm) {
    const std::vector<std::vector<long double>> terms = {
        {1.0L}, {0.5L, 0.5L}, {0.54L, 0.46L}, {0.42L, 0.5L, 0.08L},
        {0.21557895L, 0.41663158L, 0.277263158L, 0.083578947L, 0.006947368L}};
    const std::size_t n = 4096, bin = 300;
    for (std::size_t w = 0; w < terms.size(); ++w) {
        for (long double offset : {0.0L, 0.25L, 0.5L}) {
            SCOPED_TRACE(testing::Message() << transform::name_of(every_window[w]) << ", offset "
                                            << static_cast<double>(offset));
            std::vector<double> re(n), im(n);
            for (std::size_t i = 0; i < n; ++i) {
                const long double angle = transform_test::exact_two_pi * (bin + offset) * i / n;
                re[i] = static_cast<double>(std::cos(angle));
                im[i] = static_cast<double>(std::sin(angle));
            }
            window_as_a_segment(re, every_window[w]);
            window_as_a_segment(im, every_window[w]);
            ASSERT_EQ(transform::fft(re, im, n, transform::Direction::forward), transform::FftOutcome::done);
            const LongComplex want = windowed_tone_at_bin(terms[w], offset, n);
            EXPECT_NEAR(std::hypot(re[bin], im[bin]), static_cast<double>(std::abs(want)), 1e-9 * n);
        }
    }
}

// Divided by the coherent gain, the flat top reads a tone's amplitude to
// within 0.01 dB wherever it falls between two bins; Hann loses its
// well-known 1.42 dB (8 / 3 pi) half-way.
TEST(Window, CorrectedPeaksReadTheAmplitude) {
    const std::size_t n = 4096, bin = 300;
    const double amplitude = 2.5;
    auto corrected_peak = [&](Window window, double offset) {
        std::vector<double> re(n), im(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double angle = 2.0 * std::numbers::pi * (bin + offset) * i / n;
            re[i] = amplitude * std::cos(angle);
            im[i] = amplitude * std::sin(angle);
        }
        const double gain = window_as_a_segment(re, window);
        window_as_a_segment(im, window);
        EXPECT_EQ(transform::fft(re, im, n, transform::Direction::forward), transform::FftOutcome::done);
        return std::hypot(re[bin], im[bin]) / n / gain;
    };
    for (double offset : {0.0, 0.1, 0.25, 0.4, 0.5}) {
        EXPECT_NEAR(20 * std::log10(corrected_peak(Window::flattop, offset) / amplitude), 0.0, 0.01)
            << "offset " << offset;
    }
    EXPECT_NEAR(corrected_peak(Window::hann, 0.0), amplitude, 1e-12);
    EXPECT_NEAR(corrected_peak(Window::hann, 0.5), amplitude * 8 / (3 * std::numbers::pi), 1e-6);
    EXPECT_NEAR(corrected_peak(Window::rect, 0.5), amplitude * 2 / std::numbers::pi, 1e-6);
}

// A lone sample would meet the window's value at 0 (0 for Hann): it keeps
// its value, and the gain that --window-correct divides by stays 1.
TEST(Window, OneSampleKeepsItsValueUnderEveryWindow) {
    for (Window window : every_window) {
        std::vector<double> one = {2.5};
        EXPECT_EQ(window_as_a_segment(one, window), 1.0) << transform::name_of(window);
        EXPECT_EQ(one[0], 2.5) << transform::name_of(window);
    }
}

TEST(Window, RectAndNoValuesAreLeftAlone) {
    std::vector<double> values = {1.5, -2.0, 3.25};
    EXPECT_EQ(window_as_a_segment(values, Window::rect), 1.0);
    EXPECT_EQ(values, (std::vector<double>{1.5, -2.0, 3.25}));
    EXPECT_EQ(window_as_a_segment(std::span<double>(), Window::hann), 1.0);
}

TEST(Detrend, LinearTurnsAnyLineIntoZeros) {
    for (std::size_t n : {2u, 3u, 100u, 4096u, 1000003u}) {
        std::vector<double> ramp(n);
        for (std::size_t i = 0; i < n; ++i) ramp[i] = 1e3 - 0.75 * static_cast<double>(i);
        ramp = without_trend(ramp, Detrend::linear);
        double worst = 0.0;
        for (double v : ramp) worst = std::max(worst, std::abs(v));
        EXPECT_LE(worst, 1e-9 * std::max(1e3, 0.75 * n)) << "N = " << n;
    }
}

TEST(Detrend, MeanLeavesTheSlopeAndNoneLeavesEverything) {
    std::vector<double> ramp = {1.0, 2.0, 3.0, 4.0, 5.0};
    std::vector<double> untouched = ramp;
    untouched = without_trend(untouched, Detrend::none);
    EXPECT_EQ(untouched, ramp);
    ramp = without_trend(ramp, Detrend::mean);
    EXPECT_EQ(ramp, (std::vector<double>{-2.0, -1.0, 0.0, 1.0, 2.0}));
}

// The residue of a least-squares line is orthogonal to 1 and to the index.
TEST(Detrend, LinearResidueHasNoMeanAndNoSlope) {
    std::vector<double> values = {3.0, -1.0, 4.0, 1.0, -5.0, 9.0, 2.0, 6.0};
    values = without_trend(values, Detrend::linear);
    double sum = 0.0, moment = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        sum += values[i];
        moment += static_cast<double>(i) * values[i];
    }
    EXPECT_NEAR(sum, 0.0, 1e-13);
    EXPECT_NEAR(moment, 0.0, 1e-13);
}

TEST(Detrend, OneValueLosesItsMeanAndNoValuesAreFine) {
    std::vector<double> one = {7.5};
    one = without_trend(one, Detrend::linear);
    EXPECT_EQ(one[0], 0.0);
    without_trend({}, Detrend::linear);
    without_trend({}, Detrend::mean);
}

}  // namespace

namespace {

// A Kaiser window's values, made from half its points and mirrored, are
// its points one at a time bit for bit, at odd and even counts, and 1 at
// the centre of an even count.
TEST(Window, KaiserValuesAreItsPointsBitForBit) {
    const transform::WindowChoice kaiser = *transform::window_choice_named("kaiser:8.6");
    for (std::size_t count : {2u, 3u, 16u, 17u, 1001u}) {
        const std::vector<double> values = transform::window_values(kaiser, count);
        const transform::WindowPoints points = transform::window_points(kaiser, count);
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(values[i], transform::window_point(points, i)) << count << " " << i;
        }
        if (count % 2 == 0) {
            EXPECT_EQ(values[count / 2], 1.0) << count;
        }
    }
}

}  // namespace
