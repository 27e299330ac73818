// The low- and high-pass filter of time-domain data.
#pragma once

#include <cstddef>
#include <span>

namespace transform {

// Fills the count values of response with the filter's gain in the centred
// layout (frequency 0 at index count/2, the Nyquist value at index 0) and
// returns it. sign -1 low-pass, +1 high-pass. The gain is
// sqrt(0.5) * (f / cutoff)^(sign * rolloff / (20 * log10(base))), held at
// 1.0 in the pass band and cut to 0.0 below 1e-05.
std::span<double> filter_response(std::span<double> response, std::size_t count, int sign,
                                  double nyquist, double cutoff, double rolloff, double base);

}  // namespace transform
