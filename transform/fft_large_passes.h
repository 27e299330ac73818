// The FFT's passes for counts above 4096, whose data outgrows the nearer
// caches: as in fft_passes.h, only templates on the backend V live here.
//
// Write N = B x M (B the block length, M the number of blocks, both powers
// of two of at most 4096). After the bit-reversal permutation, block m
// holds x[r + M t] for r = rev(m), t = 0..B-1, in bit-reversed order of t,
// so the first log2 B stages of the radix-2 kernel are B-point transforms
// of whole blocks, each done while the block stays in cache:
//   Y_r[q] = sum_t x[r + M t] w_B^(q t).
// The rest is an M-point transform down each column q of the blocks:
//   X[q + B p] = sum_r w_M^(r p) (w_N^(r q) Y_r[q]),
// whose input stands in bit-reversed order of r (row m holds r = rev(m))
// and whose output p lands in row p, so that X comes out in natural order
// and in place. Eight neighbouring columns (a cache line of each component)
// are copied into a small buffer, multiplied by w_N^(r q) on the way, and
// transformed there, their eight lanes sharing every twiddle factor.
// Three sweeps over the data in all, where the radix-4 passes make one per
// two stages.
#pragma once

#include <cstddef>

#include "transform/fft_passes.h"

namespace transform::detail {

// The columns copied at a time: eight doubles are one 64-byte cache line.
constexpr int column_width = 8;

struct FftLargeWork {
    FftWork whole;  // the whole array, for the first pass (pairs unused)
    FftWork block;  // one block: count B and its later-pass twiddles
    int rows;       // M
    int row_stages;
    const int* row_residue;    // rev(m) over log2 M bits, for each row m
    const double* row_cosines;  // cos(k 2 pi / M), k < M / 2
    const double* row_sines;    // direction x sin(k 2 pi / M)
    // w_N^(r j) for every residue r < M and j < 8: eight real parts, then
    // eight imaginary parts.
    const double* row_steps;
    // w_N^e = coarse[e >> fine_bits] x fine[e mod 2^fine_bits], each a
    // (real, imaginary) pair.
    const double* coarse;
    const double* fine;
    int fine_bits;
    double* buffer_re;  // M rows of eight doubles each
    double* buffer_im;
};

// rev over `bits` bits. A template only so that each instruction set's
// file keeps its own copy.
template <class V>
inline int reversed_index(int value, int bits) {
    int reversed = 0;
    for (int i = 0; i < bits; ++i) reversed |= ((value >> i) & 1) << (bits - 1 - i);
    return reversed;
}

// Pass 1 (scaling, permutation, the first two stages) over a count too
// large for a kept pair table: the pairs are found on the way.
template <class V, bool scale>
void first_pass_reversing(const FftWork w) {
    const int middle_bits = w.stages - 4;
    for (int b = 0; b < w.count / 16; ++b) {
        const int reversed = reversed_index<V>(b, middle_bits);
        if (b <= reversed) first_pass_pair<V, scale>(w, b, reversed);
    }
}

// Columns q0 .. q0+7 of every row into the buffer, times w_N^(r q).
template <class V>
void gather_columns(const FftLargeWork& w, int q0) {
    using B = typename V::Block;
    const std::size_t stride = static_cast<std::size_t>(w.block.count);
    const int fine_mask = (1 << w.fine_bits) - 1;
    for (int m = 0; m < w.rows; ++m) {
        const int r = w.row_residue[m];
        const int e = r * q0;
        const double* c = w.coarse + 2 * (e >> w.fine_bits);
        const double* f = w.fine + 2 * (e & fine_mask);
        const B base_re = V::broadcast(c[0] * f[0] - c[1] * f[1]);
        const B base_im = V::broadcast(c[0] * f[1] + c[1] * f[0]);
        const double* step = w.row_steps + 2 * column_width * r;
        const double* re = w.whole.re + m * stride + q0;
        const double* im = w.whole.im + m * stride + q0;
        for (int k = 0; k < column_width; k += 4) {
            const B s_re = V::load(step + k), s_im = V::load(step + column_width + k);
            const B t_re = V::sub(V::mul(base_re, s_re), V::mul(base_im, s_im));
            const B t_im = V::add(V::mul(base_re, s_im), V::mul(base_im, s_re));
            const B x_re = V::load(re + k), x_im = V::load(im + k);
            V::store(w.buffer_re + column_width * m + k,
                     V::sub(V::mul(x_re, t_re), V::mul(x_im, t_im)));
            V::store(w.buffer_im + column_width * m + k,
                     V::add(V::mul(x_re, t_im), V::mul(x_im, t_re)));
        }
    }
}

template <class V>
void scatter_columns(const FftLargeWork& w, int q0) {
    const std::size_t stride = static_cast<std::size_t>(w.block.count);
    for (int p = 0; p < w.rows; ++p) {
        double* re = w.whole.re + p * stride + q0;
        double* im = w.whole.im + p * stride + q0;
        for (int k = 0; k < column_width; k += 4) {
            V::store(re + k, V::load(w.buffer_re + column_width * p + k));
            V::store(im + k, V::load(w.buffer_im + column_width * p + k));
        }
    }
}

// The column transform's first stage alone, for an odd number of stages:
// rows 2i and 2i+1, factor 1.
template <class V>
void column_radix2(const FftLargeWork& w) {
    using B = typename V::Block;
    for (int row = 0; row < w.rows; row += 2) {
        double* re = w.buffer_re + column_width * row;
        double* im = w.buffer_im + column_width * row;
        for (int k = 0; k < 2 * column_width; k += 4) {
            // k < 8: the real parts' lanes, then the imaginary parts'.
            double* part = k < column_width ? re + k : im + k - column_width;
            B o = V::load(part), t = V::load(part + column_width);
            plain_butterfly<V>(o, t);
            V::store(part, o);
            V::store(part + column_width, t);
        }
    }
}

// Stages h and 2h on rows g+l, g+l+h, g+l+2h, g+l+3h (see radix4_step); at
// l = 0 the factors of stage h and of the pair (0, 2) are 1.
template <class V, bool unit>
inline void column_radix4_step(double* re, double* im, int h, const typename V::Block (&c)[3],
                               const typename V::Block (&s)[3]) {
    using B = typename V::Block;
    const int row = column_width * h;
    for (int k = 0; k < column_width; k += 4) {
        B r0 = V::load(re + k), r1 = V::load(re + row + k), r2 = V::load(re + 2 * row + k),
          r3 = V::load(re + 3 * row + k);
        B i0 = V::load(im + k), i1 = V::load(im + row + k), i2 = V::load(im + 2 * row + k),
          i3 = V::load(im + 3 * row + k);
        if constexpr (unit) {
            plain_butterfly<V>(r0, r1);
            plain_butterfly<V>(i0, i1);
            plain_butterfly<V>(r2, r3);
            plain_butterfly<V>(i2, i3);
            plain_butterfly<V>(r0, r2);
            plain_butterfly<V>(i0, i2);
        } else {
            butterfly<V, false>(r0, i0, r1, i1, c[0], s[0]);
            butterfly<V, false>(r2, i2, r3, i3, c[0], s[0]);
            butterfly<V, false>(r0, i0, r2, i2, c[1], s[1]);
        }
        butterfly<V, false>(r1, i1, r3, i3, c[2], s[2]);
        V::store(re + k, r0);
        V::store(re + row + k, r1);
        V::store(re + 2 * row + k, r2);
        V::store(re + 3 * row + k, r3);
        V::store(im + k, i0);
        V::store(im + row + k, i1);
        V::store(im + 2 * row + k, i2);
        V::store(im + 3 * row + k, i3);
    }
}

template <class V>
void column_radix4_pass(const FftLargeWork& w, int h) {
    using B = typename V::Block;
    // w_(2h)^l and w_(4h)^l, w_(4h)^(l+h) are entries l M/(2h), l M/(4h)
    // and (l+h) M/(4h) of the M-point table.
    const int step = w.rows / (4 * h);
    for (int l = 0; l < h; ++l) {
        const int k1 = 2 * l * step, k2 = l * step, k3 = (l + h) * step;
        const B c[3] = {V::broadcast(w.row_cosines[k1]), V::broadcast(w.row_cosines[k2]),
                        V::broadcast(w.row_cosines[k3])};
        const B s[3] = {V::broadcast(w.row_sines[k1]), V::broadcast(w.row_sines[k2]),
                        V::broadcast(w.row_sines[k3])};
        for (int g = 0; g < w.rows; g += 4 * h) {
            double* re = w.buffer_re + column_width * (g + l);
            double* im = w.buffer_im + column_width * (g + l);
            if (l == 0) {
                column_radix4_step<V, true>(re, im, h, c, s);
            } else {
                column_radix4_step<V, false>(re, im, h, c, s);
            }
        }
    }
}

template <class V>
void column_transform(const FftLargeWork& w) {
    int h = 1;
    if (w.row_stages % 2 == 1) {
        column_radix2<V>(w);
        h = 2;
    }
    for (; 4 * h <= w.rows; h *= 4) column_radix4_pass<V>(w, h);
}

template <class V>
void large_passes(const FftLargeWork& w) {
    if (w.whole.scale) {
        first_pass_reversing<V, true>(w.whole);
    } else {
        first_pass_reversing<V, false>(w.whole);
    }
    FftWork block = w.block;
    for (int m = 0; m < w.rows; ++m) {
        const std::size_t start = static_cast<std::size_t>(m) * static_cast<std::size_t>(block.count);
        block.re = w.whole.re + start;
        block.im = w.whole.im + start;
        later_passes<V>(block);
    }
    for (int q0 = 0; q0 < w.block.count; q0 += column_width) {
        gather_columns<V>(w, q0);
        column_transform<V>(w);
        scatter_columns<V>(w, q0);
    }
}

// The same passes compiled for AVX2, in fft_avx2.cpp (x86-64 only).
void large_passes_avx2(const FftLargeWork& work);

}  // namespace transform::detail
