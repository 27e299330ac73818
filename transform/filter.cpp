#include "transform/filter.h"

#include <algorithm>
#include <cmath>

#include "transform/pipeline.h"

namespace transform {

std::span<double> filter_response(std::span<double> h, std::size_t count, int sign, double nyquist,
                                  double cutoff, double rolloff, double base) {
    const double s = std::sqrt(0.5);
    const double lb = std::log10(base);
    const std::size_t half = count / 2;
    const double df = nyquist / half;

    // Frequency 0 passes the low-pass and is blocked by the high-pass.
    h[0] = sign == -1 ? 1.0 : 0.0;
    for (std::size_t i = 1; i <= half; ++i) {
        const double f = df * static_cast<double>(i);
        const double d = std::log10(f / cutoff) / lb;  // decades or octaves from the cutoff
        h[i] = std::pow(10.0, rolloff * d * sign / 20.0) * s;
        if (h[i] > 1.0) h[i] = 1.0;
        if (h[i] < 1e-05) h[i] = 0.0;
        // Past the cut (low-pass) or the clamp (high-pass) the rest is settled.
        if (sign == -1 && h[i] == 0.0) {
            std::fill(h.begin() + static_cast<std::ptrdiff_t>(i), h.begin() + static_cast<std::ptrdiff_t>(half) + 1, 0.0);
            break;
        }
        if (sign == 1 && h[i] == 1.0) {
            std::fill(h.begin() + static_cast<std::ptrdiff_t>(i), h.begin() + static_cast<std::ptrdiff_t>(half) + 1, 1.0);
            break;
        }
    }
    // Negative frequencies mirror the positive ones; the Nyquist value has no mirror.
    for (std::size_t j = 1; j < half; ++j) h[half + j] = h[half - j];
    swap_halves(h, count);
    return h;
}

}  // namespace transform
