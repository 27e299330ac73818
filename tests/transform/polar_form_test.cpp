// The polar form in blocks against the C library (std::atan2, std::sqrt,
// std::hypot) and a long-double atan2, on every block code the processor
// has. bench/checks/polar_check.cpp runs the same comparison on 10^8 points.
#include "transform/polar_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/requirements.h"
#include "transform/pipeline.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

std::uint64_t bits_of(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// The C library's polar form of one point, as the pipeline has always
// computed it.
struct Expected {
    double amplitude;
    double phase;
};
Expected library_polar(double r, double m, double threshold) {
    const double sum = r * r + m * m;
    const bool out_of_range = (std::isinf(sum) && std::isfinite(r) && std::isfinite(m)) ||
                              (sum < std::numeric_limits<double>::min() && (r != 0.0 || m != 0.0));
    const double amplitude = out_of_range ? std::hypot(r, m) : std::sqrt(sum);
    double phase = amplitude > threshold ? std::atan2(m, r) : 0.0;
    if (phase < 0.0) phase = transform::two_pi + phase;
    return {amplitude, phase};
}

bool same_bits(double a, double b) { return bits_of(a) == bits_of(b) || (std::isnan(a) && std::isnan(b)); }

std::uint64_t ulps_apart(double a, double b) {
    const std::uint64_t x = bits_of(a), y = bits_of(b);
    return x > y ? x - y : y - x;
}

std::string lg(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%lg", x);
    return text;
}

const transform::FftPath every_path[] = {transform::FftPath::portable, transform::FftPath::sse2,
                                         transform::FftPath::avx2};

// Runs the body on each block code the build and processor have.
class PolarForm : public testing::TestWithParam<transform::FftPath> {
protected:
    void SetUp() override {
        testsupport::machine_allows(transform::polar_use_path(GetParam()), "this machine lacks the block code");
    }
    void TearDown() override { transform::polar_use_path(transform::FftPath::automatic); }
};

struct Point {
    double re, im;
};

// Zeros of either sign, infinities, NaNs, subnormals, the edges of the
// block code's range and the largest doubles, beside ordinary parts.
std::vector<Point> special_points() {
    const double values[] = {0.0,     -0.0,   inf,      -inf,     std::nan(""), 1.0,      -1.0,     3.0,
                             -4.0,    1e-310, -4.9e-324, 0x1p-900, 0x1p-901,    0x1p+960, 0x1p+961, 1.7e308,
                             -1.7e308, 1e-160, 2.2250738585072014e-308};
    std::vector<Point> points;
    for (double r : values)
        for (double m : values) points.push_back({r, m});
    return points;
}

TEST_P(PolarForm, SpecialPartsAreTheCLibrarysAtEveryPlaceInABlock) {
    const std::vector<Point> points = special_points();
    for (double threshold : {0.0, 1.0, std::nan("")}) {
        // Every offset, so that each point is met in every lane and in the last few.
        for (std::size_t offset = 0; offset < 5; ++offset) {
            std::vector<double> re(offset, 2.0), im(offset, 0.5);
            for (const Point& p : points) {
                re.push_back(p.re);
                im.push_back(p.im);
            }
            std::vector<double> amplitude(re.size()), phase(re.size());
            transform::polar_form(re, im, amplitude, phase, re.size(), threshold);
            for (std::size_t i = 0; i < re.size(); ++i) {
                SCOPED_TRACE(testing::Message() << std::hexfloat << "(" << re[i] << ", " << im[i] << ") threshold "
                                                << threshold << " at " << i);
                const Expected want = library_polar(re[i], im[i], threshold);
                EXPECT_TRUE(same_bits(amplitude[i], want.amplitude)) << amplitude[i] << " " << want.amplitude;
                EXPECT_TRUE(same_bits(phase[i], want.phase)) << phase[i] << " " << want.phase;
            }
        }
    }
}

// Parts of every size and sign, ratios at the table's steps k/64 and next
// to them, ratios far from 1.
std::vector<Point> random_points(std::size_t count, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::vector<Point> points;
    for (std::size_t i = 0; i < count; ++i) {
        // One draw a statement: the order in which a call's arguments are
        // evaluated differs between compilers, and the points must not.
        const double r_mantissa = mantissa(random);
        const int r_exponent = static_cast<int>(random() % 121) - 60;
        const double r_sign = (random() & 1) != 0 ? -1.0 : 1.0;
        const double r = std::ldexp(r_mantissa, r_exponent) * r_sign;
        const double m_mantissa = mantissa(random);
        double m = std::ldexp(m_mantissa, static_cast<int>(random() % 121) - 60);
        switch (i % 3) {
        case 0: break;
        case 1: m = std::fabs(r) * static_cast<double>(random() % 65) / 64.0; break;
        default: m = std::nextafter(std::fabs(r) * static_cast<double>(random() % 65) / 64.0, inf); break;
        }
        if ((random() & 1) != 0) m = -m;
        if ((random() & 1) != 0) points.push_back({m, r});
        else points.push_back({r, m});
    }
    return points;
}

// The same points as two arrays of parts.
struct Parts {
    std::vector<double> re, im;
};
Parts random_parts(std::size_t count, unsigned seed) {
    Parts parts;
    for (const Point& p : random_points(count, seed)) {
        parts.re.push_back(p.re);
        parts.im.push_back(p.im);
    }
    return parts;
}

TEST_P(PolarForm, PhaseIsTheCorrectlyRoundedAngleAndAmplitudeTheSameBits) {
    const auto [re, im] = random_parts(200000, 31);
    std::vector<double> amplitude(re.size()), phase(re.size());
    transform::polar_form(re, im, amplitude, phase, re.size(), 0.0);
    std::size_t far_from_library = 0, text_changed = 0, amplitude_changed = 0, not_nearest = 0;
    for (std::size_t i = 0; i < re.size(); ++i) {
        const Expected want = library_polar(re[i], im[i], 0.0);
        if (!same_bits(amplitude[i], want.amplitude)) ++amplitude_changed;
        if (ulps_apart(phase[i], want.phase) > 1) ++far_from_library;
        if (lg(phase[i]) != lg(want.phase)) ++text_changed;
        // Beside the long-double angle (11 more bits), where the upper half
        // plane's phase is the angle itself: where it is not the C library's
        // phase it is the nearest double, unless the long double cannot tell
        // (a point too near a halfway point to decide is the C library's,
        // as is a subnormal angle).
        if (im[i] > 0.0 && phase[i] >= std::numeric_limits<double>::min() && !same_bits(phase[i], want.phase)) {
            const long double angle = std::atan2(static_cast<long double>(im[i]), static_cast<long double>(re[i]));
            const long double error = std::fabs(static_cast<long double>(phase[i]) - angle);
            const long double half_unit = std::ldexp(0.5L, std::ilogb(phase[i]) - 52);
            if (error > half_unit * (1.0L + 0x1p-9L)) ++not_nearest;
        }
    }
    EXPECT_EQ(amplitude_changed, 0U);
    EXPECT_EQ(far_from_library, 0U);
    EXPECT_EQ(text_changed, 0U);
    EXPECT_EQ(not_nearest, 0U);
}

TEST_P(PolarForm, GivesTheSameBitsAsEveryOtherBlockCode) {
    const auto [re, im] = random_parts(20000, 7);
    std::vector<double> amplitude(re.size()), phase(re.size()), other_amplitude(re.size()), other_phase(re.size());
    transform::polar_form(re, im, amplitude, phase, re.size(), 0.0);
    ASSERT_TRUE(transform::polar_use_path(transform::FftPath::portable));
    transform::polar_form(re, im, other_amplitude, other_phase, re.size(), 0.0);
    for (std::size_t i = 0; i < re.size(); ++i) {
        ASSERT_TRUE(same_bits(amplitude[i], other_amplitude[i])) << i;
        ASSERT_TRUE(same_bits(phase[i], other_phase[i])) << std::hexfloat << re[i] << " " << im[i];
    }
}

TEST_P(PolarForm, WorksInPlaceAndOnAnyCount) {
    const std::vector<Point> points = random_points(23, 3);
    for (std::size_t count = 0; count <= points.size(); ++count) {
        std::vector<double> re, im;
        for (std::size_t i = 0; i < count; ++i) {
            re.push_back(points[i].re);
            im.push_back(points[i].im);
        }
        std::vector<double> amplitude(count), phase(count);
        transform::polar_form(re, im, amplitude, phase, count, 0.0);
        transform::polar_form(re, im, re, im, count, 0.0);
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_TRUE(same_bits(re[i], amplitude[i]));
            EXPECT_TRUE(same_bits(im[i], phase[i]));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BlockCodes, PolarForm, testing::ValuesIn(every_path),
                         [](const testing::TestParamInfo<transform::FftPath>& info) {
                             switch (info.param) {
                             case transform::FftPath::portable: return std::string("portable");
                             case transform::FftPath::sse2: return std::string("sse2");
                             case transform::FftPath::avx2: return std::string("avx2");
                             default: return std::string("automatic");
                             }
                         });

}  // namespace
