// The FFT of any count from 1 to 2^24, on the same two arrays as fft and
// with its conventions:
//   forward: Z[k] = sum z[n] e^(-2 pi i k n / N), unscaled.
//   inverse: z[n] = (1/N) sum Z[k] e^(+2 pi i k n / N).
//
//   std::vector<double> re(1000), im(1000);
//   re[0] = 1.0;
//   transform::fft_any(re, im, 1000, transform::Direction::forward);  // re[k] = 1, im[k] = 0
//
// A power of two is fft's own transform, bit for bit. Any other count is
// factored into 8, 4, 2, 3, 5, 7, 11 and 13 and run as a self-sorting
// (Stockham) mixed-radix transform; a count with a larger prime factor is a
// chirp-z (Bluestein) convolution through a transform of a length
// 2^a 3^b 5^c at least 2N - 1. The
// twiddles of these counts are the cosines and sines of the exact angles,
// rounded once, so they are as accurate as a double allows.
//
// The plan of a count (its twiddles and a work area of the count's size)
// is made on its first call and kept, for the last few counts used;
// FftOutcome::no_tables when its memory cannot be had. A count of 0 or
// above 2^24, or longer than either array, is refused. Either failure
// leaves the arrays untouched. Not for use from two
// threads at once (the kept plans are shared, as fft's tables are).
#pragma once

#include <cstddef>
#include <span>

#include "transform/fft.h"

namespace transform {

[[nodiscard]] FftOutcome fft_any(std::span<double> re, std::span<double> im, std::size_t count,
                                 Direction direction);

// Whether fft_any runs count as a chirp-z convolution (a prime factor above
// 13); for tests and benchmarks.
bool fft_any_uses_chirp(std::size_t count);

// Drops the kept plans (their tables as large as the longest count
// transformed), for a caller that needs no more transforms.
void fft_any_forget_plans();

}  // namespace transform
