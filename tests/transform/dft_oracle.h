// The independent oracle for the transform tests: a direct DFT in long
// double with the exact value of 2 pi.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace transform_test {

using LongComplex = std::complex<long double>;

constexpr long double exact_two_pi = 6.283185307179586476925286766559005768L;

// direction -1: unscaled forward; +1: inverse with the 1/N factor.
inline std::vector<LongComplex> direct_dft(const std::vector<double>& re,
                                           const std::vector<double>& im, int direction) {
    const std::size_t n = re.size();
    // e^(direction 2 pi i m / n), m = k*j mod n, so every angle is small and exact.
    std::vector<LongComplex> twiddle(n);
    for (std::size_t m = 0; m < n; ++m) {
        const long double angle = direction * exact_two_pi * static_cast<long double>(m) /
                                  static_cast<long double>(n);
        twiddle[m] = LongComplex(std::cos(angle), std::sin(angle));
    }
    std::vector<LongComplex> out(n);
    for (std::size_t k = 0; k < n; ++k) {
        LongComplex sum = 0.0L;
        for (std::size_t j = 0; j < n; ++j) {
            sum += LongComplex(re[j], im[j]) * twiddle[(k * j) % n];
        }
        out[k] = direction == 1 ? sum / static_cast<long double>(n) : sum;
    }
    return out;
}

}  // namespace transform_test

namespace transform_test {

// The same DFT at chosen output indices only, for counts where the whole
// transform would take too long: O(N) long-double work per index.
inline std::vector<LongComplex> direct_dft_at(const std::vector<double>& re,
                                              const std::vector<double>& im, int direction,
                                              const std::vector<std::size_t>& indices) {
    const std::size_t n = re.size();
    std::vector<LongComplex> twiddle(n);
    for (std::size_t m = 0; m < n; ++m) {
        const long double angle = direction * exact_two_pi * static_cast<long double>(m) /
                                  static_cast<long double>(n);
        twiddle[m] = LongComplex(std::cos(angle), std::sin(angle));
    }
    std::vector<LongComplex> out;
    for (std::size_t k : indices) {
        LongComplex sum = 0.0L;
        for (std::size_t j = 0; j < n; ++j) sum += LongComplex(re[j], im[j]) * twiddle[(k * j) % n];
        out.push_back(direction == 1 ? sum / static_cast<long double>(n) : sum);
    }
    return out;
}

}  // namespace transform_test
