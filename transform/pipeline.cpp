#include "transform/pipeline.h"

#include <cmath>
#include <limits>
#include <utility>

#include "platform/parallel.h"
#include "transform/fft.h"

namespace transform {
namespace {

void swap_both(std::span<double> first, std::span<double> second, std::size_t count) {
    swap_halves(first, count);
    swap_halves(second, count);
}

// sqrt(r r + m m), except where the squares leave the double range while r
// and m are finite: a sum that overflows would give infinity, one that
// underflows 0 or a value short of digits. std::hypot gets those right
// without changing the bits of any ordinary amplitude.
double amplitude_of(double r, double m) {
    const double sum = r * r + m * m;
    const bool overflowed = std::isinf(sum) && std::isfinite(r) && std::isfinite(m);
    const bool underflowed = sum < std::numeric_limits<double>::min() && (r != 0.0 || m != 0.0);
    if (overflowed || underflowed) return std::hypot(r, m);
    return std::sqrt(sum);
}

// The amplitude and phase of r + i m, as rect_to_polar gives them.
struct Polar {
    double amplitude;
    double phase;
};

Polar polar_of(double r, double m, double threshold) {
    const double amplitude = amplitude_of(r, m);
    double phase = amplitude > threshold ? std::atan2(m, r) : 0.0;
    if (phase < 0.0) phase = two_pi + phase;
    return {amplitude, phase};
}

// Below this many points a result's amplitude and phase take one thread.
constexpr std::size_t parallel_points = 65536;

unsigned jobs_for(std::size_t count, unsigned jobs) { return count >= parallel_points ? jobs : 1; }

// The centred layout and the polar form in one pass: each half is swapped
// into its place as it is turned into amplitude and phase.
void swap_to_polar(std::span<double> first, std::span<double> second, std::size_t count, double threshold,
                   unsigned jobs) {
    const std::size_t half = count / 2;
    platform::run_in_parts(half, jobs_for(count, jobs), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const Polar low = polar_of(first[i], second[i], threshold);
            const Polar high = polar_of(first[i + half], second[i + half], threshold);
            first[i] = high.amplitude;
            second[i] = high.phase;
            first[i + half] = low.amplitude;
            second[i + half] = low.phase;
        }
    });
    // An odd count (one point) has no halves; its point stays where it is.
    if (count % 2 != 0) {
        const Polar last = polar_of(first[count - 1], second[count - 1], threshold);
        first[count - 1] = last.amplitude;
        second[count - 1] = last.phase;
    }
}

}  // namespace

ResultForm form_of(const settings::Options& options) {
    return {options.freq_layout, options.coord_system, options.min_phase_amplitude};
}

Transformed transform_data(std::span<double> first, std::span<double> second, std::size_t count,
                           Direction direction, const ResultForm& form) {
    using settings::CoordSystem;
    using settings::FreqLayout;
    if (direction == Direction::inverse) {
        // Put a centred spectrum back into natural order, then into rectangular form.
        if (form.freq_layout == FreqLayout::centred) swap_both(first, second, count);
        if (form.coord_system == CoordSystem::polar) polar_to_rect(first, second, first, second, count);
    }

    const FftOutcome kernel = fft(first, second, count, direction);

    if (direction == Direction::inverse && form.coord_system == CoordSystem::power) {
        swap_both(first, second, count);  // lag 0 of a correlation to index N/2
    }

    const std::size_t result = direction == Direction::forward ? lay_out_spectrum(first, second, count, form)
                                                               : result_count(count, direction, form.freq_layout);
    return {result, kernel == FftOutcome::no_tables, kernel == FftOutcome::refused};
}

std::size_t lay_out_spectrum(std::span<double> first, std::span<double> second, std::size_t count,
                             const ResultForm& form) {
    const std::size_t result = result_count(count, Direction::forward, form.freq_layout);
    const bool centred = form.freq_layout == settings::FreqLayout::centred;
    const bool polar = form.coord_system == settings::CoordSystem::polar;
    if (centred && polar) {
        swap_to_polar(first, second, count, form.min_phase_amplitude, form.jobs);
    } else {
        if (centred) swap_both(first, second, count);
        if (polar) rect_to_polar(first, second, first, second, result, form.min_phase_amplitude, form.jobs);
    }
    return result;
}

std::size_t result_count(std::size_t count, Direction direction, settings::FreqLayout freq_layout) {
    // Only the forward transform without the centred layout halves the count.
    if (direction == Direction::forward && freq_layout != settings::FreqLayout::centred) return count / 2;
    return count;
}

void swap_halves(std::span<double> array, std::size_t count) {
    const std::size_t half = count / 2;
    for (std::size_t i = 0; i < half; ++i) std::swap(array[i], array[i + half]);
}

void polar_to_rect(std::span<const double> amplitude, std::span<const double> phase,
                   std::span<double> real_out, std::span<double> imag_out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const double a = amplitude[i];
        const double p = phase[i];
        real_out[i] = std::cos(p) * a;
        imag_out[i] = std::sin(p) * a;
    }
}

void rect_to_polar(std::span<const double> real, std::span<const double> imag,
                   std::span<double> amplitude_out, std::span<double> phase_out,
                   std::size_t count, double threshold, unsigned jobs) {
    platform::run_in_parts(count, jobs_for(count, jobs), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const Polar polar = polar_of(real[i], imag[i], threshold);
            amplitude_out[i] = polar.amplitude;
            phase_out[i] = polar.phase;
        }
    });
}

}  // namespace transform
