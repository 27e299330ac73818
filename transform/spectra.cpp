#include "transform/spectra.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <new>
#include <numbers>
#include <optional>
#include <vector>

#include "transform/fft.h"
#include "transform/segments.h"

namespace transform {
namespace {

std::size_t half_count(std::size_t nfft) { return nfft / 2 + 1; }

// Whether one-sided bin k is doubled: every bin but 0 and an even nfft's nfft/2.
bool doubled(std::size_t k, std::size_t nfft) { return k > 0 && (nfft % 2 == 1 || k < nfft / 2); }

// The segments of the options, as the one segment helper cuts them.
SegmentPlan plan_of(const SpectralOptions& o) { return {o.segment, o.overlap, o.nfft, {o.detrend, o.window, false}}; }

// A kernel that could not have its tables is memory that could not be had.
void require(FftOutcome kernel) {
    if (kernel == FftOutcome::no_tables) throw std::bad_alloc();
}

// Per-segment values of some columns of half-spectrum bins, averaged.
struct Average_ {
    Average average;
    std::size_t columns, half;
    std::vector<long double> sums;
    std::vector<double> kept;  // every segment's values, for a median
    std::size_t segments = 0;

    Average_(Average a, std::size_t c, std::size_t h, std::size_t expected)
        : average(a), columns(c), half(h) {
        if (average == Average::mean) {
            sums.assign(columns * half, 0.0L);
        } else {
            kept.reserve(expected * columns * half);
        }
    }

    void add(std::size_t column, std::size_t k, double value) {
        if (average == Average::mean) {
            sums[column * half + k] += value;
        } else {
            kept.push_back(value);
        }
    }
    void end_segment() { ++segments; }

    std::vector<double> result(std::size_t column) const {
        std::vector<double> out(half);
        if (average == Average::mean) {
            for (std::size_t k = 0; k < half; ++k) {
                out[k] = static_cast<double>(sums[column * half + k] / static_cast<long double>(segments));
            }
            return out;
        }
        // kept holds, for each segment, its bins column by column... in
        // the order add was called: per segment, per bin, per column.
        std::vector<double> values(segments);
        const double bias = segments > 1 ? median_bias(segments) : 1.0;
        for (std::size_t k = 0; k < half; ++k) {
            for (std::size_t s = 0; s < segments; ++s) values[s] = kept[(s * half + k) * columns + column];
            out[k] = median_of(values) / bias;
        }
        return out;
    }

    static double median_of(std::vector<double>& values) {
        const std::size_t n = values.size();
        const auto middle = values.begin() + static_cast<std::ptrdiff_t>(n / 2);
        std::nth_element(values.begin(), middle, values.end());
        if (n % 2 == 1) return *middle;
        const double upper = *middle;
        const double lower = *std::max_element(values.begin(), middle);
        return (lower + upper) / 2.0;
    }
};

// 1 / (rate sum w^2) or 1 / (sum w)^2, for a window of those sums.
double scale_for(const SpectralOptions& o, const WindowSums& sums) {
    if (o.scaling == Scaling::density) return 1.0 / (o.rate * sums.square_sum);
    return 1.0 / (sums.sum * sums.sum);
}

// The half-spectrum values (already scaled), made one- or two-sided, with
// the one-sided doubling (and the amplitude's square root). odd_part: the
// imaginary part of a cross spectrum, whose mirror changes sign.
std::vector<double> sided(const std::vector<double>& half, const SpectralOptions& o, bool odd_part,
                          bool as_amplitude) {
    const std::size_t n = o.nfft;
    std::vector<double> out(bin_count(o));
    if (o.sides == Sides::one) {
        for (std::size_t k = 0; k < out.size(); ++k) {
            out[k] = doubled(k, n) ? 2.0 * half[k] : half[k];
            if (as_amplitude) out[k] = std::sqrt(doubled(k, n) ? 2.0 * out[k] : out[k]);
        }
        return out;
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (k < half.size()) {
            out[k] = half[k];
        } else {
            out[k] = odd_part ? -half[n - k] : half[n - k];
        }
        if (as_amplitude) out[k] = std::sqrt(out[k]);
    }
    return out;
}

// averaged() of a lone auto-spectrum: the power in place of the real
// parts, the memory of a long record's spectrum taken once. With
// `consumed`, the record is let go once its samples are loaded.
std::vector<std::vector<double>> one_segment(std::span<const double> x, const SpectralOptions& o,
                                             std::vector<double>* consumed = nullptr) {
    HalfSpectrum a = half_spectrum(x, plan_of(o), 0, consumed);
    require(a.kernel);
    const double scale = scale_for(o, a.window);
    for (std::size_t k = 0; k < a.re.size(); ++k) a.re[k] = (a.re[k] * a.re[k] + a.im[k] * a.im[k]) * scale;
    std::vector<double>().swap(a.im);
    std::vector<std::vector<double>> columns;
    columns.push_back(std::move(a.re));
    return columns;
}

// The averaged auto-spectrum of x (column 0) or, with y, the averaged
// Pxx, Pyy and the real and imaginary parts of conj(X) Y (columns 0 to 3),
// scaled but not yet made one- or two-sided.
std::vector<std::vector<double>> averaged(std::span<const double> x, std::span<const double> y,
                                          const SpectralOptions& o) {
    const std::size_t segments = segment_count(o, x.size());
    const bool cross = !y.empty();
    if (segments == 1 && !cross) return one_segment(x, o);
    const std::size_t half = half_count(o.nfft);
    Average_ average(o.average, cross ? 4 : 1, half, segments);
    WindowSums sums;
    for_each_half_spectrum(x, y, plan_of(o), [&](const HalfSpectra& s) {
        require(s.kernel);
        sums = s.window;
        for (std::size_t k = 0; k < half; ++k) {
            const double xr = s.re[k], xi = s.im[k];
            average.add(0, k, xr * xr + xi * xi);
            if (!cross) continue;
            const double yr = s.other_re[k], yi = s.other_im[k];
            average.add(1, k, yr * yr + yi * yi);
            average.add(2, k, xr * yr + xi * yi);
            average.add(3, k, xr * yi - xi * yr);
        }
        average.end_segment();
        return true;
    });
    const double scale = scale_for(o, sums);
    std::vector<std::vector<double>> columns;
    for (std::size_t c = 0; c < average.columns; ++c) {
        std::vector<double> column = average.result(c);
        for (double& v : column) v *= scale;
        columns.push_back(std::move(column));
    }
    return columns;
}

}  // namespace

SpectralProblem check(const SpectralOptions& o, std::size_t samples) {
    if (o.segment < 1 || o.segment > samples) return SpectralProblem::segment;
    if (o.overlap >= o.segment) return SpectralProblem::overlap;
    if (o.nfft < o.segment || o.nfft > fft_max_count) return SpectralProblem::nfft;
    if (!(o.rate > 0.0) || !std::isfinite(o.rate)) return SpectralProblem::rate;
    return SpectralProblem::none;
}

std::size_t segment_count(const SpectralOptions& o, std::size_t samples) {
    return segment_count(samples, plan_of(o));
}

std::size_t bin_count(const SpectralOptions& o) { return o.sides == Sides::one ? half_count(o.nfft) : o.nfft; }

double frequency(const SpectralOptions& o, std::size_t k) {
    const auto n = static_cast<double>(o.nfft);
    // The transform's order, as numpy's fftfreq: bins from (nfft+1)/2 on are negative.
    const double index = (o.sides == Sides::two && k >= (o.nfft + 1) / 2)
                             ? static_cast<double>(k) - n
                             : static_cast<double>(k);
    return index * (1.0 / (n * (1.0 / o.rate)));
}

double segment_time(const SpectralOptions& o, std::size_t j) {
    const double centre = static_cast<double>(o.segment) / 2.0 + static_cast<double>(j * (o.segment - o.overlap));
    return centre / o.rate;
}

double median_bias(std::size_t n) {
    double bias = 1.0;
    for (std::size_t i = 1; i <= (n - 1) / 2; ++i) {
        const double even = 2.0 * static_cast<double>(i);
        bias += 1.0 / (even + 1.0) - 1.0 / even;
    }
    return bias;
}

Spectrum welch(std::span<const double> x, const SpectralOptions& o) {
    const std::vector<std::vector<double>> columns = averaged(x, {}, o);
    return {sided(columns[0], o, false, o.scaling == Scaling::amplitude)};
}

Spectrum welch(std::vector<double>&& x, const SpectralOptions& o) {
    if (segment_count(o, x.size()) != 1) return welch(std::span<const double>(x), o);
    const std::vector<std::vector<double>> columns = one_segment(x, o, &x);
    return {sided(columns[0], o, false, o.scaling == Scaling::amplitude)};
}

CrossSpectrum csd(std::span<const double> x, std::span<const double> y, const SpectralOptions& o) {
    const std::vector<std::vector<double>> columns = averaged(x, y, o);
    return {sided(columns[2], o, false, false), sided(columns[3], o, true, false)};
}

Spectrum coherence(std::span<const double> x, std::span<const double> y, const SpectralOptions& o) {
    const std::vector<std::vector<double>> columns = averaged(x, y, o);
    std::vector<double> half(columns[0].size());
    for (std::size_t k = 0; k < half.size(); ++k) {
        const double cross = columns[2][k] * columns[2][k] + columns[3][k] * columns[3][k];
        const double powers = columns[0][k] * columns[1][k];
        half[k] = powers > 0.0 ? cross / powers : 0.0;
    }
    // The doubling of a one-sided spectrum cancels in the quotient.
    std::vector<double> out(bin_count(o));
    for (std::size_t k = 0; k < out.size(); ++k) out[k] = half[k < half.size() ? k : o.nfft - k];
    return {out};
}

bool spectrogram(std::span<const double> x, const SpectralOptions& o, const SpectrogramFrame& frame) {
    const std::size_t half = half_count(o.nfft);
    const bool as_amplitude = o.scaling == Scaling::amplitude;
    std::vector<double> powers(half);
    bool whole = true;
    for_each_half_spectrum(x, {}, plan_of(o), [&](const HalfSpectra& s) {
        require(s.kernel);
        const double scale = scale_for(o, s.window);
        for (std::size_t k = 0; k < half; ++k) powers[k] = (s.re[k] * s.re[k] + s.im[k] * s.im[k]) * scale;
        whole = frame(s.index, sided(powers, o, false, as_amplitude));
        return whole;
    });
    return whole;
}

namespace {

// |sum w[i] x[i] e^(-2 pi i f i / N)| of the prepared record, f in bins: a
// rotation by the step, started afresh from the exact angle every 256
// samples so that its rounding does not build up.
template <class Value>
double magnitude_at(std::size_t n, double f, const Value& value) {
    const double step = -2.0 * std::numbers::pi * f / static_cast<double>(n);
    const double step_c = std::cos(step), step_s = std::sin(step);
    double sum_re = 0.0, sum_im = 0.0;
    double c = 1.0, s = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i % 256 == 0) {
            const double angle = step * static_cast<double>(i);
            c = std::cos(angle);
            s = std::sin(angle);
        }
        const double v = value(i);
        sum_re += v * c;
        sum_im += v * s;
        const double next_c = c * step_c - s * step_s;
        s = c * step_s + s * step_c;
        c = next_c;
    }
    return std::hypot(sum_re, sum_im);
}

// The whole record as one segment, transformed at its own length.
SegmentPlan whole_record_plan(std::size_t n, const WindowChoice& window, Detrend detrend) {
    return {n, 0, n, {detrend, window, false}};
}

// The one-sided peak amplitude of each bin, and the window's sum.
struct Amplitudes {
    std::vector<double> values;
    double gain = 1.0;
};

Amplitudes amplitudes(std::span<const double> samples, const WindowChoice& window, Detrend detrend) {
    const std::size_t n = samples.size();
    HalfSpectrum h = half_spectrum(samples, whole_record_plan(n, window, detrend));
    require(h.kernel);
    for (std::size_t k = 0; k < h.re.size(); ++k) {
        h.re[k] = std::hypot(h.re[k], h.im[k]) * (doubled(k, n) ? 2.0 : 1.0) / h.window.sum;
    }
    return {std::move(h.re), h.window.sum};
}

// The tone's offset from the larger of bins k and its neighbour as the
// Hann window's main lobe gives it: with r the neighbour over the bin,
// d = (2r - 1) / (r + 1), towards the neighbour (exact for a tone far from
// the record's ends of the spectrum, as N grows).
double hann_offset(const std::vector<double>& hann, std::size_t k) {
    const double left = hann[k - 1], right = hann[k + 1], here = hann[k];
    if (!(here > 0.0)) return 0.0;
    const bool up = right >= left;
    const double r = (up ? right : left) / here;
    const double d = std::clamp((2.0 * r - 1.0) / (r + 1.0), 0.0, 0.5);
    return up ? d : -d;
}

// Golden-section search for the largest magnitude_at within [low, high].
template <class Value>
double largest_between(std::size_t n, double low, double high, const Value& value) {
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double left = high - ratio * (high - low), right = low + ratio * (high - low);
    double at_left = magnitude_at(n, left, value), at_right = magnitude_at(n, right, value);
    while (high - low > 1e-6) {
        if (at_left < at_right) {
            low = left;
            left = right;
            at_left = at_right;
            right = low + ratio * (high - low);
            at_right = magnitude_at(n, right, value);
        } else {
            high = right;
            right = left;
            at_right = at_left;
            left = high - ratio * (high - low);
            at_left = magnitude_at(n, left, value);
        }
    }
    return (low + high) / 2.0;
}

// Up to this many samples the Hann estimate of a tone's frequency is
// polished against the record's own continuous spectrum; above it the
// estimate is already far within 0.01 bin, and the polish would take long.
constexpr std::size_t polished_up_to = std::size_t{1} << 18;

// The frequency in bins of the tone whose peak is near bin k: from the
// Hann-windowed record's bins (a flat top's lobe is too flat to place a
// tone by). None where the Hann spectrum has no peak there, only the slope
// of a stronger tone's lobe.
std::optional<double> tone_frequency(std::span<const double> samples, Detrend detrend,
                                     const std::vector<double>& hann, std::size_t k) {
    std::size_t best = k;
    const std::size_t last = hann.size() - 1;
    for (std::size_t j = k > 2 ? k - 2 : 1; j <= std::min(k + 2, last - 1); ++j) {
        if (hann[j] > hann[best]) best = j;
    }
    if (best == 0 || best >= last || hann[best] < hann[best - 1] || hann[best] < hann[best + 1]) return std::nullopt;
    double f = static_cast<double>(best) + hann_offset(hann, best);
    if (samples.size() <= polished_up_to) {
        const WindowChoice window{WindowChoice::Shape::cosines, Window::hann, 0.0};
        const PreparedSegment segment = prepared_segment(samples, whole_record_plan(samples.size(), window, detrend), 0);
        f = largest_between(samples.size(), f - 0.05, f + 0.05, [&](std::size_t i) { return segment.value(i); });
    }
    return f;
}

// The Dirichlet kernel sum_{i<N} e^(-2 pi i x i / N).
std::complex<long double> dirichlet(long double x, std::size_t count) {
    const auto n = static_cast<long double>(count);
    if (std::abs(x) < 1e-12L) return n;
    constexpr long double pi = std::numbers::pi_v<long double>;
    const long double magnitude = std::sin(pi * x) / std::sin(pi * x / n);
    return std::polar(magnitude, -pi * x * (n - 1.0L) / n);
}

// |W(d)| / W(0) of the window, its continuous spectrum d bins off its
// centre: for the cosine windows a sum of Dirichlet kernels, else summed
// over the window's points.
double window_response(const WindowChoice& window, std::size_t n, double d) {
    if (window.shape == WindowChoice::Shape::cosines) {
        const std::array<double, 5> a = cosine_terms(window.cosines);
        std::complex<long double> sum = static_cast<long double>(a[0]) * dirichlet(d, n);
        long double at_zero = static_cast<long double>(a[0]) * static_cast<long double>(n);
        for (std::size_t m = 1; m < a.size() && window.cosines != Window::rect; ++m) {
            const long double c = (m % 2 == 1 ? -0.5L : 0.5L) * a[m];
            sum += c * (dirichlet(d - static_cast<long double>(m), n) + dirichlet(d + static_cast<long double>(m), n));
        }
        return static_cast<double>(std::abs(sum) / at_zero);
    }
    const WindowPoints points = window_points(window, n);
    long double total = 0.0L;
    for (std::size_t i = 0; i < n; ++i) total += window_point(points, i);
    const double at = magnitude_at(n, d, [&](std::size_t i) { return window_point(points, i); });
    return static_cast<double>(at / total);
}

}  // namespace

std::vector<SpectralPeak> spectral_peaks(std::span<const double> samples, const PeakOptions& o) {
    const std::size_t n = samples.size();
    if (n < 3 || o.count == 0) return {};
    const WindowChoice hann_window{WindowChoice::Shape::cosines, Window::hann, 0.0};
    const Amplitudes chosen = amplitudes(samples, o.window, o.detrend);
    const Amplitudes hann = amplitudes(samples, hann_window, o.detrend);
    const std::vector<double>& amplitude = chosen.values;
    std::vector<std::size_t> maxima;
    for (std::size_t k = 1; k + 1 < amplitude.size(); ++k) {
        if (amplitude[k] > amplitude[k - 1] && amplitude[k] >= amplitude[k + 1]) maxima.push_back(k);
    }
    std::stable_sort(maxima.begin(), maxima.end(),
                     [&](std::size_t a, std::size_t b) { return amplitude[a] > amplitude[b]; });
    const double bins_apart = o.min_distance * static_cast<double>(n) / o.rate;
    std::vector<SpectralPeak> peaks;
    for (std::size_t k : maxima) {
        if (peaks.size() == o.count || amplitude[k] < 0.5 * o.min_height) break;
        const bool too_close = std::any_of(peaks.begin(), peaks.end(), [&](const SpectralPeak& p) {
            return std::abs(static_cast<double>(p.bin) - static_cast<double>(k)) < bins_apart;
        });
        if (too_close) continue;
        const std::optional<double> tone = tone_frequency(samples, o.detrend, hann.values, k);
        if (!tone) continue;
        const double f = *tone;
        const bool found_before = std::any_of(peaks.begin(), peaks.end(), [&](const SpectralPeak& p) {
            return std::abs(p.frequency * static_cast<double>(n) / o.rate - f) < 0.5;
        });
        if (found_before) continue;
        // The chosen window's bin nearest the tone, less the window's
        // response that far off the tone.
        const auto nearest = static_cast<std::size_t>(std::clamp(std::round(f), 1.0, static_cast<double>(amplitude.size() - 1)));
        const double a = amplitude[nearest] / window_response(o.window, n, static_cast<double>(nearest) - f);
        if (a < o.min_height) continue;
        peaks.push_back({f * o.rate / static_cast<double>(n), a, k});
    }
    std::stable_sort(peaks.begin(), peaks.end(), [](const SpectralPeak& a, const SpectralPeak& b) { return a.amplitude > b.amplitude; });
    return peaks;
}

}  // namespace transform
