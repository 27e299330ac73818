// The in-place radix-2 FFT over a data set held as two arrays.
//   forward: Z[k] = sum z[n] e^(-2 pi i k n / N), unscaled.
//   inverse: z[n] = (1/N) sum Z[k] e^(+2 pi i k n / N); the inverse includes 1/N.
//
//   std::vector<double> re(8), im(8);
//   re[0] = 1.0;
//   transform::fft(re, im, 8, transform::Direction::forward);  // re[k] = 1, im[k] = 0
//
// count must be a power of two (1 to 2^24); output index k is frequency k.
// A count that is not a power of two, or longer than either array, leaves
// both arrays untouched and is refused (FftOutcome::refused). Up to
// 4096 points every result has the bits of the straightforward radix-2
// kernel; above that the passes are blocked for the caches
// (fft_large_passes.h), which rounds differently but as closely. The
// twiddle tables of each count are made on its first call (the N/2 cosines
// and sines both directions share, then what one direction reads) and
// kept; if they cannot be allocated it leaves both arrays untouched and
// returns FftOutcome::no_tables (the caller tells the user).
// Not for use from two threads at once (the kept tables are shared).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "transform/two_pi.h"

namespace transform {

// The largest count fft takes: 2^24 points.
constexpr std::size_t fft_max_count = std::size_t{1} << 24;

// The sign of the exponent: forward e^(-2 pi i k n / N), inverse e^(+...)
// with the 1/N scaling.
enum class Direction : std::int16_t { forward = -1, inverse = 1 };

constexpr Direction opposite(Direction direction) {
    return direction == Direction::forward ? Direction::inverse : Direction::forward;
}

// What fft did: transformed, found no memory for the count's tables, or
// was given a count (or above 4096 points a direction) it cannot
// transform. Either failure leaves the arrays as they were.
enum class FftOutcome { done, no_tables, refused };

[[nodiscard]] FftOutcome fft(std::span<double> re, std::span<double> im, std::size_t count,
                             Direction direction);

// Test seam: the tables are made from a cosine table (table 1) and a sine
// table (table 2) of `size` zero-filled doubles each, both taken from this
// function, which returns nullptr where the heap refuses. Setting one
// drops the kept tables, so that the next call of every count asks it;
// nullptr puts the heap back. Returns the one it replaces.
using FftTableAllocation = std::unique_ptr<double[]> (*)(std::size_t size, int table);
FftTableAllocation fft_set_table_allocation(FftTableAllocation allocation);

// Test and benchmark seam: drops the kept tables, so that the next call of
// each count makes them afresh, as a program's first call does.
void fft_forget_tables();

// The butterfly code fft runs. automatic takes the widest the processor
// offers; the others are for tests and benchmarks, and one the build or
// the processor lacks is refused (false, the choice unchanged).
enum class FftPath { automatic, portable, sse2, avx2 };
bool fft_use_path(FftPath path);

}  // namespace transform
