// The polar form in blocks (transform/polar_form.h) against the C
// library's, point by point: the amplitude must have the same bits as
// sqrt(r r + m m) (std::hypot where the squares leave the range), and the
// phase, atan2(m, r) in [0, 2 pi), must be within one unit in the last
// place of std::atan2's and give the same "%lg" text; every block code
// (AVX2 with fused multiply-add, SSE2, one double at a time) must give the
// same bits as the others. The points are drawn from every quadrant: parts
// of ordinary sizes, ratios at the table's k/64 and at 1, tiny, huge,
// subnormal, zero of either sign, infinite and not-a-number parts, and any
// bit pattern; some with a threshold for the phase. Too long for the tests:
// run it once after a change to the polar form, and state the result in
// doc/benchmarks.md.
//   korvane_polar_check [POINTS] [THREADS]
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "transform/polar_form.h"
#include "transform/polar_kernel.h"

namespace {

constexpr std::size_t batch = 4096;

struct Tally {
    std::atomic<std::uint64_t> points{0};
    std::atomic<std::uint64_t> amplitude_bits{0};   // must stay 0
    std::atomic<std::uint64_t> phase_bits{0};       // a last bit changed
    std::atomic<std::uint64_t> phase_ulps{0};       // more than one unit: must stay 0
    std::atomic<std::uint64_t> phase_text{0};       // "%lg" changed: must stay 0
    std::atomic<std::uint64_t> digits_text[18] = {};  // "%.Ng" changed, N = 1..17 (for the record)
    std::atomic<std::uint64_t> checksum{0};         // of every result's bits, the same for every path
};

std::uint64_t bits_of(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double from_bits(std::uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// Units in the last place between two doubles of the same sign (NaNs alike are 0).
std::uint64_t ulps_between(double a, double b) {
    if (std::isnan(a) && std::isnan(b)) return 0;
    if (std::signbit(a) != std::signbit(b)) return a == b ? 0 : std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t x = bits_of(a), y = bits_of(b);
    return x > y ? x - y : y - x;
}

double special(std::mt19937_64& random) {
    static const double values[] = {0.0, -0.0, std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(), std::nan(""), -std::nan(""),
                                    std::numeric_limits<double>::min(), -std::numeric_limits<double>::min(),
                                    std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                                    -std::numeric_limits<double>::max(), 1.0, -1.0, 0x1p-900, 0x1.fffffffffffffp-901,
                                    0x1p+960, 0x1.0000000000001p+960, 0x1p-511, 0x1p+511, 1e-300, 1e300};
    return values[random() % (sizeof values / sizeof values[0])];
}

// A part of an ordinary size: either sign, 2^-40 to 2^40.
double ordinary(std::mt19937_64& random) {
    const double mantissa = 1.0 + static_cast<double>(random() >> 12) * 0x1p-52;
    const int exponent = static_cast<int>(random() % 81) - 40;
    const double value = std::ldexp(mantissa, exponent);
    return (random() & 1) != 0 ? -value : value;
}

void make_point(std::mt19937_64& random, double& r, double& m) {
    const unsigned kind = static_cast<unsigned>(random() % 100);
    if (kind < 60) {
        r = ordinary(random);
        m = ordinary(random);
    } else if (kind < 75) {
        // A ratio at or next to k/64 (or 64/k), and at 1.
        r = ordinary(random);
        const double k = static_cast<double>(random() % 65) / 64.0;
        const int nudge = static_cast<int>(random() % 7) - 3;
        double ratio = k;
        for (int i = 0; i < std::abs(nudge); ++i) ratio = std::nextafter(ratio, nudge < 0 ? 0.0 : 2.0);
        m = std::copysign(r * ratio, (random() & 1) != 0 ? 1.0 : -1.0);
        if ((random() & 1) != 0) std::swap(r, m);
    } else if (kind < 88) {
        r = from_bits(random());
        m = from_bits(random());
    } else if (kind < 94) {
        r = special(random);
        m = (random() & 1) != 0 ? special(random) : ordinary(random);
        if ((random() & 1) != 0) std::swap(r, m);
    } else {
        // Parts far apart in size: tiny ratios, subnormal ones too.
        r = ordinary(random);
        m = std::ldexp(ordinary(random), -static_cast<int>(random() % 1100));
        if ((random() & 1) != 0) std::swap(r, m);
    }
}

void check_batch(Tally& tally, std::uint64_t index) {
    std::mt19937_64 random(0x9e3779b97f4a7c15ULL ^ index);
    std::vector<double> re(batch), im(batch), amplitude(batch), phase(batch);
    for (std::size_t i = 0; i < batch; ++i) make_point(random, re[i], im[i]);
    // One batch in eight with a threshold that zeroes some phases.
    const double threshold = index % 8 == 0 ? 1.0 : 0.0;
    transform::polar_form(re, im, amplitude, phase, batch, threshold);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < batch; ++i) {
        const transform::detail::PolarPoint want = transform::detail::polar_point(re[i], im[i], threshold);
        sum += (bits_of(amplitude[i]) * 0x100000001b3ULL) ^ (bits_of(phase[i]) + i);
        const bool amplitude_same = bits_of(amplitude[i]) == bits_of(want.amplitude) ||
                                    (std::isnan(amplitude[i]) && std::isnan(want.amplitude));
        if (!amplitude_same) {
            if (tally.amplitude_bits.fetch_add(1) < 10)
                std::fprintf(stderr, "amplitude of %a %a: %a, not %a\n", re[i], im[i], amplitude[i], want.amplitude);
        }
        if (bits_of(phase[i]) == bits_of(want.phase)) continue;
        if (tally.phase_bits.fetch_add(1, std::memory_order_relaxed) < 5 && std::getenv("POLAR_CHECK_SHOW"))
            std::fprintf(stderr, "last bit: %a %a: %a, the C library %a\n", re[i], im[i], phase[i], want.phase);
        if (ulps_between(phase[i], want.phase) > 1) {
            if (tally.phase_ulps.fetch_add(1) < 10)
                std::fprintf(stderr, "phase of %a %a: %a, not %a\n", re[i], im[i], phase[i], want.phase);
        }
        char got[64], expected[64];
        std::snprintf(got, sizeof got, "%lg", phase[i]);
        std::snprintf(expected, sizeof expected, "%lg", want.phase);
        if (std::strcmp(got, expected) != 0) {
            if (tally.phase_text.fetch_add(1) < 10)
                std::fprintf(stderr, "phase of %a %a: %s, not %s\n", re[i], im[i], got, expected);
        }
        for (int digits = 1; digits <= 17; ++digits) {
            std::snprintf(got, sizeof got, "%.*g", digits, phase[i]);
            std::snprintf(expected, sizeof expected, "%.*g", digits, want.phase);
            if (std::strcmp(got, expected) != 0) tally.digits_text[digits].fetch_add(1, std::memory_order_relaxed);
        }
    }
    tally.points.fetch_add(batch, std::memory_order_relaxed);
    tally.checksum.fetch_add(sum, std::memory_order_relaxed);
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t points = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000000;
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : std::thread::hardware_concurrency();
    const std::uint64_t batches = (points + batch - 1) / batch;
    const struct {
        transform::FftPath path;
        const char* name;
    } paths[] = {{transform::FftPath::avx2, "AVX2 with FMA"},
                 {transform::FftPath::sse2, "SSE2"},
                 {transform::FftPath::portable, "one double at a time"}};
    bool failed = false;
    std::uint64_t first_checksum = 0;
    bool have_checksum = false;
    for (const auto& path : paths) {
        if (!transform::polar_use_path(path.path)) {
            std::printf("%s: not on this processor\n", path.name);
            continue;
        }
        Tally tally;
        std::vector<std::thread> running;
        for (unsigned t = 0; t < threads; ++t) {
            running.emplace_back([&, t] {
                for (std::uint64_t b = t; b < batches; b += threads) check_batch(tally, b);
            });
        }
        for (std::thread& thread : running) thread.join();
        const std::uint64_t checksum = tally.checksum.load();
        const bool same_as_first = !have_checksum || checksum == first_checksum;
        if (!have_checksum) first_checksum = checksum, have_checksum = true;
        std::printf("%s: %llu points; amplitude bits differ %llu; phase last bit differs %llu, by more than one "
                    "unit %llu, \"%%lg\" text differs %llu; results %s\n",
                    path.name, static_cast<unsigned long long>(tally.points.load()),
                    static_cast<unsigned long long>(tally.amplitude_bits.load()),
                    static_cast<unsigned long long>(tally.phase_bits.load()),
                    static_cast<unsigned long long>(tally.phase_ulps.load()),
                    static_cast<unsigned long long>(tally.phase_text.load()),
                    same_as_first ? "the same bits as the first path's" : "DIFFER from the first path's");
        std::printf("  \"%%.Ng\" text differs, N = 1 to 17:");
        for (int digits = 1; digits <= 17; ++digits)
            std::printf(" %llu", static_cast<unsigned long long>(tally.digits_text[digits].load()));
        std::printf("\n");
        failed = failed || tally.amplitude_bits.load() != 0 || tally.phase_ulps.load() != 0 ||
                 tally.phase_text.load() != 0 || !same_as_first;
    }
    transform::polar_use_path(transform::FftPath::automatic);
    return failed ? 1 : 0;
}
