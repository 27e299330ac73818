/*
 * Cuts a record into segments, removes each one's trend, windows and zero fills it, and transforms
 * it forward. A complex record goes through segment_spectrum, which leaves full spectra in the
 * caller's arrays. Real records take one of two packings that spare half the work: half_spectrum
 * folds one segment into a transform of half the length, and for_each_half_spectrum puts two
 * segments into the real and imaginary parts of one transform and separates them afterwards. That
 * loop builds its window table once and reuses one set of work arrays, so what it hands on lasts
 * only for the callback.
 */
#include "transform/segments.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "transform/fft_any.h"

namespace transform {
namespace {

// The window of a plan's segments: a table where many segments share it,
// else its points made as they are needed.
struct SegmentWindow {
    std::vector<double> table;
    WindowPoints points;
    double at(std::size_t i) const { return table.empty() ? window_point(points, i) : table[i]; }
};

SegmentWindow tabled(const SegmentPlan& plan) {
    return {window_values(plan.preparation.window, plan.length), window_points(plan.preparation.window, plan.length)};
}

SegmentWindow untabled(const WindowChoice& window, std::size_t count) { return {{}, window_points(window, count)}; }

// The window's coherent gain, summed in the order coherent_gain sums it.
double coherent_gain_of(const SegmentWindow& window, std::size_t count) {
    // A count of 0 would divide by zero, so fill_prepared asks for a gain only when it has
    // samples.
    long double sum = 0.0L;
    for (std::size_t i = 0; i < count; ++i) sum += window.at(i);
    return static_cast<double>(sum / static_cast<long double>(count));
}

// The samples into out, less their trend, times the window of their count
// (and divided by its gain where the plan says so), zeros after them.
void fill_prepared(std::span<double> out, std::span<const double> samples, const SegmentPlan& plan,
                   const SegmentWindow& window) {
    const std::size_t n = samples.size();
    // The trend is fitted to the samples present, before anything is written, because out may be
    // the same storage.
    const Trend trend = trend_of(samples, plan.preparation.detrend);
    double* to = out.data();
    const double* x = samples.data();
    const WindowChoice& shape = plan.preparation.window;
    const bool unchanged = trend.kind == Detrend::none && !plan.preparation.divide_gain &&
                           shape.shape == WindowChoice::Shape::cosines && shape.cosines == Window::rect;
    if (unchanged) {
        // Each sample times 1.0, itself: nothing to do where it already lies.
        if (to != x) std::copy_n(x, n, to);
    } else if (window.table.size() == n) {
        // The segments of a long record: the loops the compiler can make quick.
        const double* w = window.table.data();
        // The trend's kind is chosen outside the loops so that the first two do without a call for
        // each sample; the last needs the index i, which a trend that varies along the segment
        // depends on.
        if (trend.kind == Detrend::none) {
            for (std::size_t i = 0; i < n; ++i) to[i] = x[i] * w[i];
        } else if (trend.kind == Detrend::mean) {
            const double mean = trend.mean;
            for (std::size_t i = 0; i < n; ++i) to[i] = (x[i] - mean) * w[i];
        } else {
            for (std::size_t i = 0; i < n; ++i) to[i] = detrended(trend, x[i], i) * w[i];
        }
    } else {
        // The window is shaped to the n samples at hand, not to plan.length: a component with 5
        // samples left in a segment of 8 gets a whole 5-point window, not the first 5 points of an
        // 8-point one.
        const SegmentWindow own = untabled(plan.preparation.window, n);
        for (std::size_t i = 0; i < n; ++i) to[i] = detrended(trend, x[i], i) * own.at(i);
    }
    if (plan.preparation.divide_gain && n > 0) {
        // The gain must come from the very window applied above. For window points 0, 0.5, 1, 0.5
        // it is 0.5, and a constant input of 1 has mean 1 again after the division.
        const double gain = window.table.size() == n ? coherent_gain_of(window, n)
                                                     : coherent_gain_of(untabled(plan.preparation.window, n), n);
        for (std::size_t i = 0; i < n; ++i) to[i] /= gain;
    }
    // Needed even for reused arrays, since the previous transform was done in place and left its
    // spectrum there.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), 0.0);
}

// The samples of segment `index` that the component has.
std::span<const double> segment_of(std::span<const double> samples, const SegmentPlan& plan, std::size_t index) {
    // Clamping keeps subspan within range. With 10 samples, length 4 and no overlap, segment 2 is
    // the last 2 samples and segment 3 is empty.
    const std::size_t begin = std::min(segment_start(index, plan), samples.size());
    return samples.subspan(begin, std::min(plan.length, samples.size() - begin));
}

// Two real segments' half spectra from the transform z of the first in the
// real part and the second in the imaginary part: A[k] = (Z[k] +
// conj Z[n-k]) / 2, B[k] = (Z[k] - conj Z[n-k]) / 2i.
struct PairWork {
    std::vector<double> re, im;
    std::vector<double> a_re, a_im, b_re, b_im;

    explicit PairWork(const SegmentPlan& plan)
        : re(plan.transform_length), im(plan.transform_length), a_re(half_bins(plan)), a_im(half_bins(plan)),
          b_re(half_bins(plan)), b_im(half_bins(plan)) {}

    // Overwrites re and im with the joint spectrum, so both must be filled again before the next
    // call. The halves are separated whatever the outcome, so a user has to look at the returned
    // kernel before relying on them.
    FftOutcome transform() {
        const std::size_t n = re.size();
        const FftOutcome kernel = fft_any(re, im, n, Direction::forward);
        for (std::size_t k = 0; k < a_re.size(); ++k) {
            // The modulo pairs bin 0 with itself: for n = 8, k = 0, 3, 4 give j = 0, 5, 4. At bin
            // 0 this leaves zr as the first segment's sum and zi as the second's, both imaginary
            // parts being 0.
            const std::size_t j = (n - k) % n;
            const double zr = re[k], zi = im[k], yr = re[j], yi = im[j];
            a_re[k] = 0.5 * (zr + yr);
            a_im[k] = 0.5 * (zi - yi);
            b_re[k] = 0.5 * (zi + yi);
            b_im[k] = 0.5 * (yr - zr);
        }
        return kernel;
    }
};

// X[k] = E[k] + e^(-2 pi i k / nfft) O[k] from the transform of the even
// samples in the real parts and the odd in the imaginary, each pair k,
// m - k from Z[k] and Z[m - k], in place; h holds m + 1 values.
void unpack_even_odd(HalfSpectrum& h, std::size_t nfft) {
    const std::size_t m = nfft / 2;
    const auto unpack = [&](std::size_t k, double ar, double ai, double br, double bi) {
        const double er = 0.5 * (ar + br), ei = 0.5 * (ai - bi);
        // O[k] is (Z[k] - conj Z[m-k]) / 2i; the division by i is what swaps the parts and turns
        // the sign of oi.
        const double orr = 0.5 * (ai + bi), oi = -0.5 * (ar - br);
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(nfft);
        const double c = std::cos(angle), s = std::sin(angle);
        h.re[k] = er + c * orr + s * oi;
        h.im[k] = ei + c * oi - s * orr;
    };
    // Both values of a pair are read before either is written, which is what lets this run in
    // place. Z has period m, so bin m is made from Z[0] through j % m. For m = 4 the pairs are (0,
    // 4), (1, 3) and 2 alone. Samples 1, 2 give Z[0] = 1 + 2i, hence X[0] = 3 and X[1] = -1.
    for (std::size_t k = 0; k <= m / 2; ++k) {
        const std::size_t j = m - k;
        const double ar = h.re[k], ai = h.im[k];
        const double br = h.re[j % m], bi = h.im[j % m];
        unpack(k, ar, ai, br, bi);
        if (j != k) unpack(j, br, bi, ar, ai);
    }
}

}  // namespace

SegmentPlan whole_record(std::size_t length, const Preparation& preparation) {
    return {length, 0, length, {preparation.detrend, cosine_window(preparation.window), preparation.divide_gain}};
}

std::size_t segment_count(std::size_t samples, const SegmentPlan& plan) {
    // These tests also keep the unsigned subtractions below from wrapping and the divisor from
    // being 0.
    if (plan.length == 0 || plan.overlap >= plan.length || samples < plan.length) return 0;
    // 10 samples with length 4 and overlap 2 give 8 / 2 = 4 segments, starting at 0, 2, 4, 6. An
    // 11th sample adds none and is left out.
    return (samples - plan.overlap) / (plan.length - plan.overlap);
}

WindowSums segment_window_sums(const SegmentPlan& plan) { return window_sums(window_values(plan.preparation.window, plan.length)); }

PreparedSegment prepared_segment(std::span<const double> samples, const SegmentPlan& plan, std::size_t index) {
    const std::span<const double> segment = segment_of(samples, plan, index);
    return {segment, trend_of(segment, plan.preparation.detrend), window_points(plan.preparation.window, segment.size())};
}

FftOutcome segment_spectrum(const Record& record, const SegmentPlan& plan, std::size_t index,
                            std::span<double> real, std::span<double> imaginary) {
    if (real.size() < plan.transform_length || imaginary.size() < plan.transform_length ||
        plan.transform_length < plan.length)
        return FftOutcome::refused;
    // The empty window makes fill_prepared compute points for each component's own sample count.
    // The real output is completely written before the imaginary samples are read, so it must not
    // overlap them.
    fill_prepared(real.first(plan.transform_length), segment_of(record.real, plan, index), plan, SegmentWindow{});
    fill_prepared(imaginary.first(plan.transform_length), segment_of(record.imaginary, plan, index), plan,
                  SegmentWindow{});
    return fft_any(real, imaginary, plan.transform_length, Direction::forward);
}

HalfSpectrum half_spectrum(std::span<const double> samples, const SegmentPlan& plan, std::size_t index,
                           std::vector<double>* consumed) {
    const PreparedSegment segment = prepared_segment(samples, plan, index);
    long double sum = 0.0L, squares = 0.0L;
    // Adds to the window sums as it goes, so it must be called exactly once for each index;
    // indices past the samples give 0 and add nothing.
    const auto sample = [&](std::size_t i) {
        if (i >= segment.samples.size()) return 0.0;
        const double w = window_point(segment.window, i);
        sum += w;
        squares += static_cast<long double>(w) * w;
        return detrended(segment.trend, segment.samples[i], i) * w;
    };
    const std::size_t nfft = plan.transform_length;
    HalfSpectrum h;
    if (nfft % 2 == 1 || nfft < 2) {
        h.re.resize(nfft);
        h.im.assign(nfft, 0.0);
        for (std::size_t i = 0; i < nfft; ++i) h.re[i] = sample(i);
        // Swapping with an empty vector releases the memory, which clear() need not do. The
        // segment's span dangles from here on, so sample must not be called again.
        if (consumed != nullptr) std::vector<double>().swap(*consumed);
        h.kernel = fft_any(h.re, h.im, nfft, Direction::forward);
        h.re.resize(half_bins(plan));
        h.im.resize(half_bins(plan));
    } else {
        const std::size_t m = nfft / 2;
        // One more than the transform uses, to make room for bin m in unpack_even_odd.
        h.re.resize(m + 1);
        h.im.resize(m + 1);
        for (std::size_t j = 0; j < m; ++j) {
            h.re[j] = sample(2 * j);
            h.im[j] = sample(2 * j + 1);
        }
        if (consumed != nullptr) std::vector<double>().swap(*consumed);
        h.kernel = fft_any(h.re, h.im, m, Direction::forward);
        unpack_even_odd(h, nfft);
    }
    h.window = {static_cast<double>(sum), static_cast<double>(squares)};
    return h;
}

std::size_t for_each_half_spectrum(std::span<const double> x, std::span<const double> y, const SegmentPlan& plan,
                                   const std::function<bool(const HalfSpectra&)>& use) {
    const std::size_t count = segment_count(x.size(), plan);
    if (count == 0) return 0;
    const bool cross = !y.empty();
    if (count == 1) {
        const HalfSpectrum a = half_spectrum(x, plan);
        const HalfSpectrum b = cross ? half_spectrum(y, plan) : HalfSpectrum{};
        // The first failure is the one reported; without a second record b keeps its default,
        // done.
        const FftOutcome kernel = a.kernel != FftOutcome::done ? a.kernel : b.kernel;
        use({0, 0, a.re, a.im, b.re, b.im, a.window, kernel});
        return 1;
    }
    const SegmentWindow window = tabled(plan);
    const WindowSums sums = window_sums(window.table);
    PairWork work(plan);
    const auto fill = [&](std::vector<double>& to, std::span<const double> from, std::size_t index) {
        fill_prepared(to, from.subspan(segment_start(index, plan), plan.length), plan, window);
    };
    std::size_t handed = 0;
    const auto hand = [&](std::size_t index, bool first, FftOutcome kernel) {
        // Counted before the call, so a segment at which use returns false is included in the
        // result.
        ++handed;
        const std::span<const double> other_re = cross ? std::span<const double>(work.b_re) : std::span<const double>();
        const std::span<const double> other_im = cross ? std::span<const double>(work.b_im) : std::span<const double>();
        if (first) return use({index, segment_start(index, plan), work.a_re, work.a_im, other_re, other_im, sums, kernel});
        return use({index, segment_start(index, plan), work.b_re, work.b_im, {}, {}, sums, kernel});
    };
    if (cross) {
        for (std::size_t s = 0; s < count; ++s) {
            fill(work.re, x, s);
            fill(work.im, y, s);
            if (!hand(s, true, work.transform())) break;
        }
        return handed;
    }
    // Five segments run as (0, 1), (2, 3) and 4 alone. Stopping at the first of a pair drops the
    // second, although it is already transformed.
    for (std::size_t s = 0; s < count; s += 2) {
        const bool paired = s + 1 < count;
        fill(work.re, x, s);
        if (paired) {
            fill(work.im, x, s + 1);
        } else {
            std::fill(work.im.begin(), work.im.end(), 0.0);
        }
        const FftOutcome kernel = work.transform();
        if (!hand(s, true, kernel)) break;
        if (paired && !hand(s + 1, false, kernel)) break;
    }
    return handed;
}

}  // namespace transform
