// Test data for the transform tests: a complex signal as two arrays.
#pragma once

#include <cstring>
#include <random>
#include <vector>

namespace transform_test {

struct Signal {
    std::vector<double> re;
    std::vector<double> im;
};

// Values uniform in [-1, 1), the same for the same seed.
inline Signal random_signal(int n, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Signal s{std::vector<double>(n), std::vector<double>(n)};
    for (int i = 0; i < n; ++i) {
        s.re[i] = value(generator);
        s.im[i] = value(generator);
    }
    return s;
}

// The same doubles bit for bit (a NaN equals itself, 0.0 differs from -0.0).
inline bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace transform_test
