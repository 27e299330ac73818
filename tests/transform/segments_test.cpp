// The segment helper every spectrum is made with: which segments a record
// holds, and each one's spectrum against a long-double DFT of the samples
// detrended and windowed here, by hand, in long double.
#include "transform/segments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <random>
#include <vector>

#include "dft_oracle.h"
#include "test_signals.h"
#include "transform/jobs.h"

namespace {

using transform::Detrend;
using transform::SegmentPlan;
using transform::Window;
using transform_test::exact_two_pi;

// scipy.signal counts (n - noverlap) // (nperseg - noverlap) segments.
TEST(Segments, CountAsScipyCountsThem) {
    struct Case {
        std::size_t samples, length, overlap, want;
    } cases[] = {
        {1000, 100, 50, 19}, {1000, 100, 0, 10}, {1000, 1000, 0, 1}, {999, 1000, 0, 0},
        {1001, 100, 99, 902}, {256, 64, 32, 7}, {10, 4, 3, 7}, {0, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.samples << " samples, " << c.length << "/" << c.overlap);
        EXPECT_EQ(transform::segment_count(c.samples, SegmentPlan{c.length, c.overlap, c.length, {}}), c.want);
    }
    // Plans that make no segments rather than an endless or a wrapped count.
    EXPECT_EQ(transform::segment_count(100, SegmentPlan{10, 10, 10, {}}), 0u);
    EXPECT_EQ(transform::segment_count(100, SegmentPlan{0, 0, 0, {}}), 0u);
}

// Periodic Hann: sum N/2, sum of squares 3N/8; the flat top's sum is N a0.
TEST(Segments, WindowSumsAreTheClosedForms) {
    for (std::size_t n : {8u, 100u, 1024u}) {
        const auto sums = [n](Window window) {
            return transform::segment_window_sums(transform::whole_record(n, {Detrend::none, window, false}));
        };
        const transform::WindowSums hann = sums(Window::hann);
        EXPECT_NEAR(hann.sum, n / 2.0, 1e-12 * n);
        EXPECT_NEAR(hann.square_sum, 3.0 * n / 8.0, 1e-12 * n);
        const transform::WindowSums rect = sums(Window::rect);
        EXPECT_EQ(rect.sum, static_cast<double>(n));
        EXPECT_EQ(rect.square_sum, static_cast<double>(n));
        EXPECT_NEAR(sums(Window::flattop).sum, 0.21557895 * n, 1e-12 * n);
        EXPECT_DOUBLE_EQ(hann.sum / n, transform::coherent_gain(Window::hann, n));
    }
}

// The oracle's preparation: the least-squares line or the mean taken off,
// then the periodic window, in long double.
std::vector<double> prepared_by_hand(const std::vector<double>& x, std::size_t start, std::size_t length,
                                     Detrend detrend, bool hann) {
    std::vector<long double> s(x.begin() + static_cast<std::ptrdiff_t>(start),
                               x.begin() + static_cast<std::ptrdiff_t>(start + length));
    const long double n = static_cast<long double>(length);
    long double mean = 0, slope = 0;
    for (long double v : s) mean += v / n;
    if (detrend == Detrend::linear) {
        long double num = 0, den = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const long double t = static_cast<long double>(i) - (n - 1) / 2;
            num += t * s[i];
            den += t * t;
        }
        slope = num / den;
    }
    std::vector<double> out(length);
    for (std::size_t i = 0; i < length; ++i) {
        const long double t = static_cast<long double>(i) - (n - 1) / 2;
        long double v = s[i];
        if (detrend != Detrend::none) v -= mean + slope * t;
        if (hann) v *= 0.5L - 0.5L * std::cos(exact_two_pi * static_cast<long double>(i) / n);
        out[i] = static_cast<double>(v);
    }
    return out;
}

TEST(Segments, EachSegmentIsTheDftOfItsPreparedSamples) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> x(300);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = 3.0 + 0.01 * i + noise(random);
    struct Case {
        std::size_t length, overlap, transform_length;
        Detrend detrend;
        bool hann;
    } cases[] = {
        {64, 32, 64, Detrend::mean, true},
        {64, 0, 128, Detrend::linear, true},    // zero filled past the segment
        {32, 24, 32, Detrend::none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << "/" << c.overlap << " to " << c.transform_length);
        const SegmentPlan plan{c.length, c.overlap, c.transform_length,
                               {c.detrend, transform::cosine_window(c.hann ? Window::hann : Window::rect), false}};
        std::vector<double> real(c.transform_length), imaginary(c.transform_length);
        ASSERT_GT(transform::segment_count(x.size(), plan), 1u);
        for (std::size_t index = 0; index < transform::segment_count(x.size(), plan); ++index) {
            SCOPED_TRACE(testing::Message() << "segment " << index);
            ASSERT_EQ(transform::segment_spectrum({x, {}}, plan, index, real, imaginary), transform::FftOutcome::done);
            const std::size_t start = transform::segment_start(index, plan);
            EXPECT_EQ(start, index * (c.length - c.overlap));
            std::vector<double> re = prepared_by_hand(x, start, c.length, c.detrend, c.hann);
            re.resize(c.transform_length, 0.0);
            const std::vector<double> im(c.transform_length, 0.0);
            const auto want = transform_test::direct_dft(re, im, -1);
            for (std::size_t k = 0; k < c.transform_length; ++k) {
                EXPECT_NEAR(real[k], static_cast<double>(want[k].real()), 1e-11) << "k = " << k;
                EXPECT_NEAR(imaginary[k], static_cast<double>(want[k].imag()), 1e-11) << "k = " << k;
            }
        }
    }
}

TEST(Segments, FalseFromTheUserStops) {
    const std::vector<double> x(100, 1.0);
    int calls = 0;
    const std::size_t handed = transform::for_each_half_spectrum(x, {}, SegmentPlan{10, 5, 16, {}}, [&](const auto&) {
        return ++calls < 3;
    });
    EXPECT_EQ(handed, 3u);
    EXPECT_EQ(calls, 3);
}

// The whole record's one segment: each component prepared over the
// samples it has (a file's values), the zero fill after them left alone.
TEST(Segments, AComponentEndingInsideTheSegmentIsPreparedOverItsOwnSamples) {
    std::vector<double> real(100), imaginary(120);
    for (std::size_t i = 0; i < real.size(); ++i) real[i] = std::sin(0.3 * i) + 2.0;
    for (std::size_t i = 0; i < imaginary.size(); ++i) imaginary[i] = std::cos(0.2 * i) - 1.0;
    const transform::Preparation preparation{Detrend::mean, Window::hann, false};
    std::vector<double> re(128, 99.0), im(128, 99.0);  // stale values must not survive
    ASSERT_EQ(transform::segment_spectrum({real, imaginary}, transform::whole_record(128, preparation), 0, re, im),
              transform::FftOutcome::done);
    std::vector<double> want_re = prepared_by_hand(real, 0, 100, Detrend::mean, true);
    std::vector<double> want_im = prepared_by_hand(imaginary, 0, 120, Detrend::mean, true);
    want_re.resize(128, 0.0);
    want_im.resize(128, 0.0);
    const auto want = transform_test::direct_dft(want_re, want_im, -1);
    for (std::size_t k = 0; k < 128; ++k) {
        EXPECT_NEAR(re[k], static_cast<double>(want[k].real()), 1e-11) << "k = " << k;
        EXPECT_NEAR(im[k], static_cast<double>(want[k].imag()), 1e-11) << "k = " << k;
    }
}

// Arrays shorter than the transform, or a transform shorter than the
// segment, are refused with the arrays untouched.
TEST(Segments, ArraysTooShortAreRefused) {
    const std::vector<double> x(64, 1.0);
    std::vector<double> re(32, 5.0), im(32, 5.0);
    EXPECT_EQ(transform::segment_spectrum({x, {}}, SegmentPlan{64, 0, 64, {}}, 0, re, im),
              transform::FftOutcome::refused);
    EXPECT_EQ(re, std::vector<double>(32, 5.0));
    std::vector<double> big_re(64), big_im(64);
    EXPECT_EQ(transform::segment_spectrum({x, {}}, SegmentPlan{64, 0, 32, {}}, 0, big_re, big_im),
              transform::FftOutcome::refused);
}

std::vector<double> values_of(std::span<const double> values) { return {values.begin(), values.end()}; }

// A job's preparation happens inside the job, on the samples only: the same
// bits as samples detrended, windowed and divided by the gain beforehand,
// then zero filled (as the command line did it before the job took it).
TEST(Segments, AJobPreparesItsSamplesAsTheyWerePreparedBeforeIt) {
    std::vector<double> x(100);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.7 * i) + 0.05 * i;
    const transform::Preparation preparation{Detrend::linear, Window::blackman, true};
    std::vector<double> by_hand = x;
    const transform::Trend trend = transform::trend_of(x, preparation.detrend);
    const std::vector<double> window = transform::window_values(transform::cosine_window(preparation.window), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) by_hand[i] = transform::detrended(trend, x[i], i) * window[i];
    const double gain = transform::coherent_gain(preparation.window, x.size());
    for (double& v : by_hand) v /= gain;
    by_hand.resize(128, 0.0);
    const transform::ResultForm form{settings::FreqLayout::centred, settings::CoordSystem::polar, 0.0};
    const transform::JobResult want =
        transform::transform_job(by_hand, {}, 128, transform::Direction::forward, form);
    const transform::JobResult got =
        transform::transform_job({x, {}, 128, preparation}, transform::Direction::forward, form);
    ASSERT_EQ(got.count, want.count);
    EXPECT_TRUE(transform_test::same_bits(values_of(got.data.first), values_of(want.data.first)));
    EXPECT_TRUE(transform_test::same_bits(values_of(got.data.second), values_of(want.data.second)));
    const transform::JobResult power = transform::auto_power_job({x, {}, 128, preparation}, form);
    const transform::JobResult power_want = transform::auto_power_job(by_hand, 128, form);
    EXPECT_TRUE(transform_test::same_bits(values_of(power.data.first), values_of(power_want.data.first)));
}

// The real records' half spectra, whichever way the helper transforms
// them (two consecutive segments to one complex transform, the last one
// alone, two records' segments together, a lone segment through a
// transform of half its length or an odd one whole): bins 0 to nfft/2 of
// the long-double DFT of the samples detrended by hand and multiplied by
// the window's values, and the window's sums beside them.
TEST(Segments, HalfSpectraAreTheDftOfThePreparedSegmentsInEveryWindow) {
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    struct Case {
        const char* name;
        std::size_t samples, length, overlap, nfft;
        Detrend detrend;
        const char* window;
        bool cross;
    } cases[] = {
        {"pairs", 300, 64, 32, 64, Detrend::mean, "hann", false},
        {"an odd count, the last alone", 300, 64, 16, 96, Detrend::linear, "kaiser:8.6", false},
        {"two records, odd nfft past the segment", 300, 50, 25, 75, Detrend::mean, "tukey:0.25", true},
        {"lone, even nfft, zero filled", 300, 300, 0, 512, Detrend::linear, "blackman", false},
        {"lone, odd nfft", 301, 301, 0, 301, Detrend::none, "flattop", false},
        {"lone, two records", 200, 200, 0, 200, Detrend::mean, "hamming", true},
        {"smooth length", 1000, 120, 60, 120, Detrend::none, "kaiser:0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> x(c.samples), y(c.samples);
        for (std::size_t i = 0; i < c.samples; ++i) {
            x[i] = 3.0 + 0.01 * static_cast<double>(i) + noise(random);
            y[i] = -1.0 + std::sin(0.05 * static_cast<double>(i)) + noise(random);
        }
        const std::optional<transform::WindowChoice> window = transform::window_choice_named(c.window);
        ASSERT_TRUE(window);
        const std::vector<double> w = transform::window_values(*window, c.length);
        const SegmentPlan plan{c.length, c.overlap, c.nfft, {c.detrend, *window, false}};
        const transform::WindowSums want_sums = transform::window_sums(w);
        EXPECT_EQ(transform::segment_window_sums(plan).sum, want_sums.sum);
        EXPECT_EQ(transform::segment_window_sums(plan).square_sum, want_sums.square_sum);
        const auto check = [&](const std::vector<double>& record, std::size_t start, std::span<const double> re,
                               std::span<const double> im) {
            std::vector<double> prepared = prepared_by_hand(record, start, c.length, c.detrend, false);
            for (std::size_t i = 0; i < c.length; ++i) prepared[i] *= w[i];
            prepared.resize(c.nfft, 0.0);
            const auto want = transform_test::direct_dft(prepared, std::vector<double>(c.nfft, 0.0), -1);
            ASSERT_EQ(re.size(), c.nfft / 2 + 1);
            ASSERT_EQ(im.size(), c.nfft / 2 + 1);
            for (std::size_t k = 0; k < re.size(); ++k) {
                EXPECT_NEAR(re[k], static_cast<double>(want[k].real()), 1e-11) << "k = " << k;
                EXPECT_NEAR(im[k], static_cast<double>(want[k].imag()), 1e-11) << "k = " << k;
            }
        };
        std::size_t seen = 0;
        const std::size_t handed = transform::for_each_half_spectrum(
            x, c.cross ? std::span<const double>(y) : std::span<const double>(), plan,
            [&](const transform::HalfSpectra& s) {
                EXPECT_EQ(s.index, seen++);
                EXPECT_EQ(s.start, s.index * (c.length - c.overlap));
                EXPECT_EQ(s.kernel, transform::FftOutcome::done);
                EXPECT_NEAR(s.window.sum, want_sums.sum, 1e-12 * want_sums.sum);
                EXPECT_NEAR(s.window.square_sum, want_sums.square_sum, 1e-12 * want_sums.square_sum);
                check(x, s.start, s.re, s.im);
                if (c.cross) {
                    check(y, s.start, s.other_re, s.other_im);
                } else {
                    EXPECT_TRUE(s.other_re.empty());
                }
                return true;
            });
        EXPECT_EQ(handed, transform::segment_count(c.samples, plan));
        EXPECT_EQ(seen, handed);
    }
}

// A lone segment's prepared samples one at a time, as the peak search
// evaluates the spectrum between bins: the same preparation, zeros after.
TEST(Segments, APreparedSegmentGivesEachSampleAsTheTransformTakesIt) {
    std::vector<double> x(90);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = 2.0 + 0.1 * static_cast<double>(i) + std::cos(0.4 * i);
    const transform::WindowChoice window = *transform::window_choice_named("tukey:0.5");
    const SegmentPlan plan{40, 10, 64, {Detrend::linear, window, false}};
    const transform::PreparedSegment segment = transform::prepared_segment(x, plan, 2);
    std::vector<double> by_hand = prepared_by_hand(x, 60, 30, Detrend::linear, false);  // the 30 samples it has
    const std::vector<double> w = transform::window_values(window, 30);
    for (std::size_t i = 0; i < 30; ++i) EXPECT_NEAR(segment.value(i), by_hand[i] * w[i], 1e-12) << i;
    EXPECT_EQ(segment.value(30), 0.0);
    EXPECT_EQ(segment.value(63), 0.0);
}

// The forward transform worked out in its input's own memory gives the
// bits of the one that copies it, in every preparation and form, on a
// record that fills its length and on one zero filled to it, and on a
// length above the cache's 4096 points; a count that is not a power of
// two is refused the same way.
TEST(Segments, TheForwardJobInPlaceGivesTheBitsOfTheCopyingOne) {
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, 1.0);
    struct Case {
        std::size_t points, length;
        transform::Preparation preparation;
        settings::FreqLayout layout;
        settings::CoordSystem coords;
        double min_phase;
    } cases[] = {
        {1024, 1024, {}, settings::FreqLayout::centred, settings::CoordSystem::polar, 0.0},
        {1000, 1024, {Detrend::linear, Window::hann, true}, settings::FreqLayout::centred,
         settings::CoordSystem::polar, 0.5},
        {700, 1024, {Detrend::mean, Window::flattop, false}, settings::FreqLayout::positive_half,
         settings::CoordSystem::rectangular, 0.0},
        {65536, 65536, {}, settings::FreqLayout::positive_half, settings::CoordSystem::polar, 0.0},
        {40000, 65536, {Detrend::none, Window::blackman, true}, settings::FreqLayout::centred,
         settings::CoordSystem::rectangular, 0.0},
        {1, 1, {}, settings::FreqLayout::centred, settings::CoordSystem::polar, 0.0},
        {1000, 1000, {}, settings::FreqLayout::centred, settings::CoordSystem::polar, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points of " << c.length);
        std::vector<double> values(c.length, 0.0);
        for (std::size_t i = 0; i < c.points; ++i) values[i] = 2.0 + noise(random);
        const transform::ResultForm form{c.layout, c.coords, c.min_phase};
        const std::span<const double> samples(values.data(), c.points);
        const transform::JobResult want =
            transform::transform_job({samples, {}, c.length, c.preparation}, transform::Direction::forward, form);
        const transform::JobResult got =
            transform::forward_job_in_place(std::vector<double>(values), c.points, c.length, c.preparation, form);
        ASSERT_EQ(got.count_refused, want.count_refused);
        ASSERT_EQ(got.count, want.count);
        ASSERT_EQ(got.data.first.size(), want.data.first.size());
        EXPECT_TRUE(transform_test::same_bits(values_of(got.data.first), values_of(want.data.first)));
        EXPECT_TRUE(transform_test::same_bits(values_of(got.data.second), values_of(want.data.second)));
    }
}

// The segment helper transforms any length; the forward transform of a
// data set still takes a power of two of points only, and refuses others.
TEST(Segments, TheForwardJobStillRefusesACountThatIsNotAPowerOfTwo) {
    const std::vector<double> x(1000, 1.0);
    const transform::ResultForm form{settings::FreqLayout::centred, settings::CoordSystem::rectangular, 0.0};
    const transform::JobResult job = transform::transform_job(x, {}, 1000, transform::Direction::forward, form);
    EXPECT_TRUE(job.count_refused);
    const std::vector<double> y(1024, 1.0);
    EXPECT_FALSE(transform::transform_job(y, {}, 1024, transform::Direction::forward, form).count_refused);
    std::vector<double> re(1000), im(1000);
    EXPECT_EQ(transform::segment_spectrum({x, {}}, SegmentPlan{1000, 0, 1000, {}}, 0, re, im),
              transform::FftOutcome::done);
    EXPECT_NEAR(re[0], 1000.0, 1e-9);
}

}  // namespace
