// The transform pipeline: every command transforms through transform_data,
// which wraps fft with the frequency layout, the coordinate system and the
// minimum amplitude for a phase that the command passes (its options).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "settings/settings.h"
#include "transform/fft.h"

namespace transform {

// The form of the data around the kernel, as the options give it.
struct ResultForm {
    settings::FreqLayout freq_layout = settings::FreqLayout::centred;
    settings::CoordSystem coord_system = settings::CoordSystem::rectangular;
    double min_phase_amplitude = 0.0;  // phase 0 where the amplitude does not exceed this
    unsigned jobs = 1;                 // threads a large result's amplitude and phase are worked out on
};

// The form the options give.
ResultForm form_of(const settings::Options& options);

// What transform_data did: the number of points that hold the result
// (count / 2 after a forward transform with the positive half only,
// otherwise count), and whether the kernel could not get its tables, in
// which case the data went through the layout and coordinate steps alone,
// or refused the count (which the data files' power-of-two counts never
// are), the same way.
struct Transformed {
    std::size_t count = 0;
    bool kernel_failed = false;
    bool count_refused = false;
};

// Transforms the data set in place.
Transformed transform_data(std::span<double> first, std::span<double> second, std::size_t count,
                           Direction direction, const ResultForm& form);

// A forward transform's result (natural order, rectangular) put into the
// form's layout and coordinates in place: transform_data's steps after the
// kernel. The number of points that hold it.
std::size_t lay_out_spectrum(std::span<double> first, std::span<double> second, std::size_t count,
                             const ResultForm& form);

// The number of points transform_data returns for count and direction.
std::size_t result_count(std::size_t count, Direction direction, settings::FreqLayout freq_layout);

// Exchanges array[i] with array[i + count/2] for i < count/2.
void swap_halves(std::span<double> array, std::size_t count);

// The outputs may be the inputs: each point is read before it is written.
void polar_to_rect(std::span<const double> amplitude, std::span<const double> phase,
                   std::span<double> real_out, std::span<double> imag_out, std::size_t count);

// Amplitude sqrt(re re + im im), without overflow or underflow for finite
// parts; phase in [0, 2 pi), 0.0 where the amplitude does not exceed threshold
// (transform/polar_form.h, in blocks: the phase is atan2 correctly rounded).
// A large count is shared among `jobs` threads, with the same bits.
void rect_to_polar(std::span<const double> real, std::span<const double> imag,
                   std::span<double> amplitude_out, std::span<double> phase_out,
                   std::size_t count, double threshold, unsigned jobs = 1);

}  // namespace transform
