// The in-place radix-2 FFT over a data set held as two arrays.
//   direction -1: Z[k] = sum z[n] e^(-2 pi i k n / N), unscaled.
//   direction +1: z[n] = (1/N) sum Z[k] e^(+2 pi i k n / N); the inverse includes 1/N.
//
//   std::vector<double> re(8), im(8);
//   re[0] = 1.0;
//   transform::fft(re, im, 8, -1);   // re[k] = 1, im[k] = 0 for every k
//
// count must be a power of two (1 to 4096); output index k is frequency k.
// If the twiddle tables cannot be allocated it prints
// "malloc() error in fft function\n" and leaves both arrays untouched.
#pragma once

#include <cstdint>
#include <span>

namespace transform {

// The engine's value of 2 pi, used as the literal everywhere in transform/.
constexpr double two_pi = 6.28318530717958;

void fft(std::span<double> re, std::span<double> im, std::int16_t count, std::int16_t direction);

// Test seam: makes the next fft calls fail to allocate a table.
// 0 allocates normally, 1 fails the cosine table, 2 fails the sine table.
void fft_fail_table_allocation(int table);

}  // namespace transform
