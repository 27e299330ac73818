#include "transform/pipeline.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/parallel.h"
#include "transform/fft.h"
#include "transform/polar_form.h"

namespace transform {
namespace {

void swap_both(std::span<double> first, std::span<double> second, std::size_t count) {
    swap_halves(first, count);
    swap_halves(second, count);
}

// Below this many points a result's amplitude and phase take one thread.
constexpr std::size_t parallel_points = 65536;

unsigned jobs_for(std::size_t count, unsigned jobs) { return count >= parallel_points ? jobs : 1; }

// The points a block of the polar form takes at a time, in the first-level cache.
constexpr std::size_t polar_chunk = 512;

// The centred layout and the polar form in one pass: each half is swapped
// into its place as it is turned into amplitude and phase, a chunk at a
// time (the low half's chunk first into room of its own, then the high
// half's into the low half's place, then the first into the high half's).
void swap_to_polar(std::span<double> first, std::span<double> second, std::size_t count, double threshold,
                   unsigned jobs) {
    const std::size_t half = count / 2;
    platform::run_in_parts(half, jobs_for(count, jobs), [&](std::size_t begin, std::size_t end) {
        double amplitude[polar_chunk], phase[polar_chunk];
        for (std::size_t i = begin; i < end; i += polar_chunk) {
            const std::size_t n = std::min(polar_chunk, end - i);
            const std::size_t j = i + half;
            polar_form(first.subspan(i, n), second.subspan(i, n), amplitude, phase, n, threshold);
            polar_form(first.subspan(j, n), second.subspan(j, n), first.subspan(i, n), second.subspan(i, n), n,
                       threshold);
            std::copy_n(amplitude, n, first.begin() + static_cast<std::ptrdiff_t>(j));
            std::copy_n(phase, n, second.begin() + static_cast<std::ptrdiff_t>(j));
        }
    });
    // An odd count (one point) has no halves; its point stays where it is.
    if (count % 2 != 0) {
        polar_form(first.subspan(count - 1, 1), second.subspan(count - 1, 1), first.subspan(count - 1, 1),
                   second.subspan(count - 1, 1), 1, threshold);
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
        polar_form(real.subspan(begin, end - begin), imag.subspan(begin, end - begin),
                   amplitude_out.subspan(begin, end - begin), phase_out.subspan(begin, end - begin), end - begin,
                   threshold);
    });
}

}  // namespace transform
