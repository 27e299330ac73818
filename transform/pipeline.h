// The transform pipeline: every command transforms through transform_data,
// which wraps fft with the frequency layout, the coordinate system and the
// minimum amplitude for a phase that the command passes (its options).
#pragma once

#include <cstdint>
#include <span>

namespace transform {

// The form of the data around the kernel, as the options give it.
struct ResultForm {
    std::int16_t freq_layout = 1;      // 1 both halves, frequency 0 in the middle; 2 positive half
    std::int16_t coord_system = 1;     // 1 real/imaginary, 2 amplitude/phase, 3 power
    double min_phase_amplitude = 0.0;  // phase 0 where the amplitude does not exceed this
};

// Transforms the data set in place (direction -1 forward, +1 inverse) and
// returns the number of points that hold the result: count / 2 after a
// forward transform with freq_layout 2, otherwise count.
std::int16_t transform_data(std::span<double> first, std::span<double> second,
                            std::int16_t count, std::int16_t direction, const ResultForm& form);

// The number of points transform_data returns for count and direction.
std::int16_t result_count(std::int16_t count, std::int16_t direction, std::int16_t freq_layout);

// Exchanges array[i] with array[i + count/2] for i < count/2.
void swap_halves(std::span<double> array, std::int16_t count);

// The outputs may be the inputs: each point is read before it is written.
void polar_to_rect(std::span<const double> amplitude, std::span<const double> phase,
                   std::span<double> real_out, std::span<double> imag_out, std::int16_t count);

// Amplitude sqrt(re re + im im), without overflow or underflow for finite
// parts; phase in [0, 2 pi), 0.0 where the amplitude does not exceed threshold.
void rect_to_polar(std::span<const double> real, std::span<const double> imag,
                   std::span<double> amplitude_out, std::span<double> phase_out,
                   std::int16_t count, double threshold);

}  // namespace transform
