#include "transform/fft.h"

#include <cmath>
#include <new>
#include <vector>

#include "platform/terminal.h"

namespace transform {
namespace {

int failing_table = 0;  // the test seam: which table allocation fails

// One zero-filled table of count doubles; false when the heap refuses.
bool allocate_table(std::vector<double>& table, std::int16_t count, int which) {
    if (failing_table == which) return false;
    try {
        table.assign(static_cast<std::size_t>(count), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void scale_input(std::span<double> re, std::span<double> im, std::int16_t count) {
    for (std::int16_t i = 0; i < count; ++i) {
        re[i] = re[i] / count;
        im[i] = im[i] / count;
    }
}

// Bit-reversal permutation by a reversed counter j that follows i.
void bit_reverse(std::span<double> re, std::span<double> im, std::int16_t count) {
    std::int16_t j = 0;
    for (std::int16_t i = 0; i < count - 1; ++i) {
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
        std::int16_t k = count / 2;
        while (k <= j) {
            j = static_cast<std::int16_t>(j - k);
            k = static_cast<std::int16_t>(k / 2);
        }
        j = static_cast<std::int16_t>(j + k);
    }
}

std::int16_t stage_count(std::int16_t count) {
    std::int16_t stages = 0;
    for (std::int16_t n = count; n > 1; n = static_cast<std::int16_t>(n / 2)) ++stages;
    return stages;
}

// Every argument k*w is rounded to a double before sin and cos see it.
void fill_tables(std::vector<double>& cosines, std::vector<double>& sines, std::int16_t count,
                 std::int16_t direction) {
    const double w = two_pi / count;
    for (std::int16_t k = 0; k < count; ++k) {
        const double angle = k * w;
        sines[k] = std::sin(angle) * direction;
        cosines[k] = std::cos(angle);
    }
}

void butterflies(std::span<double> re, std::span<double> im, std::int16_t count,
                 const std::vector<double>& cosines, const std::vector<double>& sines) {
    const std::int16_t stages = stage_count(count);
    int half = 1;
    int span = 2;
    for (std::int16_t stage = 0; stage < stages; ++stage) {
        const int stride = count / span;
        int m = 0;
        for (int l = 0; l < half; ++l) {
            for (int o = l; o < count; o += span) {
                const int t = o + half;
                double tr;
                double ti;
                if (l == 0) {
                    // Twiddle factor 1: no multiplication.
                    tr = re[t];
                    ti = im[t];
                } else {
                    tr = re[t] * cosines[m] - im[t] * sines[m];
                    ti = re[t] * sines[m] + im[t] * cosines[m];
                }
                re[t] = re[o] - tr;
                im[t] = im[o] - ti;
                re[o] = re[o] + tr;
                im[o] = im[o] + ti;
            }
            m += stride;
        }
        half *= 2;
        span *= 2;
    }
}

}  // namespace

void fft_fail_table_allocation(int table) { failing_table = table; }

void fft(std::span<double> re, std::span<double> im, std::int16_t count, std::int16_t direction) {
    // Cosine table first, sine table second, released in the same order.
    std::vector<double> cosines;
    std::vector<double> sines;
    if (!allocate_table(cosines, count, 1) || !allocate_table(sines, count, 2)) {
        platform::print("malloc() error in fft function\n");
        return;
    }
    if (direction == 1) scale_input(re, im, count);
    bit_reverse(re, im, count);
    fill_tables(cosines, sines, count, direction);
    butterflies(re, im, count, cosines, sines);
    cosines = std::vector<double>();
    sines = std::vector<double>();
}

}  // namespace transform
