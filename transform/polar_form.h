// Amplitude and phase of the points of a result, in blocks: the widest
// block code the processor offers (AVX2 with fused multiply-add, SSE2, or
// one double at a time), chosen at run time, every one the same bits.
// The amplitude has the bits of sqrt(r r + m m) (std::hypot where the
// squares leave the double range); the phase is atan2(m, r) correctly
// rounded where that can be told quickly, std::atan2's elsewhere (a few
// points in a thousand), in [0, 2 pi).
#pragma once

#include <cstddef>
#include <span>

#include "transform/fft.h"

namespace transform {

// Amplitude sqrt(re re + im im) and phase atan2(im, re) in [0, 2 pi), 0.0
// where the amplitude does not exceed threshold, of count points. The
// outputs may be the inputs.
void polar_form(std::span<const double> real, std::span<const double> imag, std::span<double> amplitude,
                std::span<double> phase, std::size_t count, double threshold);

// The block code polar_form runs (avx2: AVX2 with fused multiply-add), as
// fft_use_path chooses the FFT's: for tests and benchmarks; one the build
// or the processor lacks is refused (false, the choice unchanged).
bool polar_use_path(FftPath path);

}  // namespace transform
