// The FFT's butterfly and its passes for counts of 16 and more, written
// once over a backend V that supplies a block of doubles and its
// arithmetic. fft.cpp compiles them for the portable and the SSE2 backend
// (blocks of four) and the butterfly alone for its plain loops below 16
// points (a block of one), fft_avx2.cpp for AVX2. Only templates on V may
// live here: each file compiles them for its own instruction set, and a
// plain inline function would be merged by the linker into one copy for
// both.
//
// Every butterfly is the radix-2 butterfly of the straightforward kernel,
// operation for operation, so the bits are the same; the passes only
// change the order in which independent butterflies are done:
//   - pass 1 does the 1/N scaling, the bit-reversal permutation and the
//     first two stages in one sweep, block by block, in place;
//   - then, if the number of remaining stages is odd, one radix-2 pass;
//   - then passes of two stages each (h and 2h), so the data is read and
//     written once per two stages.
// A count of 4096 is 64 KB of data, twice the first-level cache of most
// processors; staying in the caller's arrays keeps it at that. The commands
// lay those arrays out so that re[i] and im[i] do not share cache sets
// (transform/data_set.h); the passes work at any placement.
#pragma once

#include <cstdint>

namespace transform::detail {

// One call's worth of work, for a power of two count of at least 16.
struct FftWork {
    double* re;
    double* im;
    int count;
    int stages;          // log2 of count
    bool scale;          // the inverse: divide the input by count first
    double cos_quarter;  // C[count/4] and S[count/4], the second stage's twiddle
    double sin_quarter;
    // Pass 1's block pairs (b, reversed b), b <= reversed b, over the middle
    // stages - 4 bits of the index.
    const std::uint16_t* pairs;
    int pair_count;
    // The twiddles of the later passes, in pass order, each in blocks of
    // four consecutive table entries:
    //   radix-2 pass at h = 4: C, S of l = 0..3 for that stage;
    //   two-stage pass (h, 2h), for each block j = 0, 4, .. h - 4:
    //   C, S of stage h at l = j..j+3, of stage 2h at l = j..j+3 and at
    //   l = j+h..j+h+3 (24 doubles).
    const double* twiddles;
};

// The same passes compiled for AVX2, in fft_avx2.cpp (x86-64 only).
void blocked_passes_avx2(const FftWork& work);

// The twiddle factor of l = 0 is 1, and the straightforward kernel skips
// the multiplication there: tr = re[t], ti = im[t]. With first set, lane 0
// of the block is that element and takes the value itself.
template <class V, bool first>
inline void butterfly(typename V::Block& o_re, typename V::Block& o_im, typename V::Block& t_re,
                      typename V::Block& t_im, typename V::Block c, typename V::Block s) {
    using B = typename V::Block;
    B tr = V::sub(V::mul(t_re, c), V::mul(t_im, s));
    B ti = V::add(V::mul(t_re, s), V::mul(t_im, c));
    if constexpr (first) {
        tr = V::lane0_from(tr, t_re);
        ti = V::lane0_from(ti, t_im);
    }
    t_re = V::sub(o_re, tr);
    t_im = V::sub(o_im, ti);
    o_re = V::add(o_re, tr);
    o_im = V::add(o_im, ti);
}

// The butterfly with twiddle factor 1 in every lane.
template <class V>
inline void plain_butterfly(typename V::Block& o, typename V::Block& t) {
    const typename V::Block tr = t;
    t = V::sub(o, tr);
    o = V::add(o, tr);
}

// Pass 1 on one block. Write the index as (a, b, c): a the top two bits, c
// the bottom two, b the rest. The permutation sends (a, b, c) to (rev c,
// rev b, rev a), so the 16 elements with middle bits b go to exactly the
// 16 places with middle bits rev b, four groups of four neighbours (a',
// rev b, 0..3). Read as four rows a of four neighbours c, place c' of
// group a' takes row rev c', lane rev a': the two stages run across the
// rows, all four groups at once, and a 4 x 4 transposition turns lanes
// back into groups. rows_re/rows_im return the groups a' = 0..3 in turn.
template <class V, bool scale>
inline void first_pass_block(const FftWork w, int b, typename V::Block (&rows_re)[4],
                            typename V::Block (&rows_im)[4]) {
    using B = typename V::Block;
    const int quarter = w.count / 4;
    const double* re = w.re + 4 * b;
    const double* im = w.im + 4 * b;
    B r0 = V::load(re), r1 = V::load(re + quarter), r2 = V::load(re + 2 * quarter),
      r3 = V::load(re + 3 * quarter);
    B i0 = V::load(im), i1 = V::load(im + quarter), i2 = V::load(im + 2 * quarter),
      i3 = V::load(im + 3 * quarter);
    if constexpr (scale) {
        // x / N as x * (1 / N): for N a power of two 1 / N is exact, and both
        // round the same exact value once, subnormals and NaNs included.
        const B inverse = V::broadcast(1.0 / w.count);
        r0 = V::mul(r0, inverse);
        r1 = V::mul(r1, inverse);
        r2 = V::mul(r2, inverse);
        r3 = V::mul(r3, inverse);
        i0 = V::mul(i0, inverse);
        i1 = V::mul(i1, inverse);
        i2 = V::mul(i2, inverse);
        i3 = V::mul(i3, inverse);
    }
    // Places 0, 1, 2, 3 (rev c' = 0, 2, 1, 3) hold rows 0, 2, 1, 3.
    // Stage 1: places (0, 1) and (2, 3), factor 1.
    plain_butterfly<V>(r0, r2);
    plain_butterfly<V>(i0, i2);
    plain_butterfly<V>(r1, r3);
    plain_butterfly<V>(i1, i3);
    // Stage 2: places (0, 2) with factor 1, (1, 3) with C[N/4], S[N/4].
    plain_butterfly<V>(r0, r1);
    plain_butterfly<V>(i0, i1);
    butterfly<V, false>(r2, i2, r3, i3, V::broadcast(w.cos_quarter),
                        V::broadcast(w.sin_quarter));
    // Places 0..3 in r0, r2, r1, r3, lane c holding group rev c; transposed,
    // r0, r2, r1, r3 hold groups rev 0..3, that is 0, 2, 1, 3.
    V::transpose(r0, r2, r1, r3);
    V::transpose(i0, i2, i1, i3);
    rows_re[0] = r0;
    rows_re[1] = r1;
    rows_re[2] = r2;
    rows_re[3] = r3;
    rows_im[0] = i0;
    rows_im[1] = i1;
    rows_im[2] = i2;
    rows_im[3] = i3;
}

template <class V>
inline void store_block(const FftWork w, int b, const typename V::Block (&rows_re)[4],
                            const typename V::Block (&rows_im)[4]) {
    const int quarter = w.count / 4;
    for (int a = 0; a < 4; ++a) {
        V::store(w.re + a * quarter + 4 * b, rows_re[a]);
        V::store(w.im + a * quarter + 4 * b, rows_im[a]);
    }
}

// w is taken by value here and below, so that its pointers stay in
// registers: through a reference they would be read again after every store.
template <class V, bool scale>
inline void first_pass_pair(const FftWork w, int b, int reversed) {
    using B = typename V::Block;
    B re_b[4], im_b[4];
    first_pass_block<V, scale>(w, b, re_b, im_b);
    if (b == reversed) {
        store_block<V>(w, b, re_b, im_b);
        return;
    }
    B re_r[4], im_r[4];
    first_pass_block<V, scale>(w, reversed, re_r, im_r);
    store_block<V>(w, reversed, re_b, im_b);
    store_block<V>(w, b, re_r, im_r);
}

template <class V, bool scale>
void first_pass(const FftWork w) {
    for (int p = 0; p < w.pair_count; ++p) {
        first_pass_pair<V, scale>(w, w.pairs[2 * p], w.pairs[2 * p + 1]);
    }
}

// Stage h = 4 alone: groups of eight, one block of butterflies each.
template <class V>
void radix2_pass(const FftWork w, const double* tw) {
    using B = typename V::Block;
    const B c = V::load(tw), s = V::load(tw + 4);
    for (int g = 0; g < w.count; g += 8) {
        B o_re = V::load(w.re + g), o_im = V::load(w.im + g);
        B t_re = V::load(w.re + g + 4), t_im = V::load(w.im + g + 4);
        butterfly<V, true>(o_re, o_im, t_re, t_im, c, s);
        V::store(w.re + g, o_re);
        V::store(w.im + g, o_im);
        V::store(w.re + g + 4, t_re);
        V::store(w.im + g + 4, t_im);
    }
}

// Stages h and 2h on places j, j+h, j+2h, j+3h (four neighbours each) of
// one group: stage h pairs (0, 1) and (2, 3) at l = j, stage 2h pairs
// (0, 2) at l = j and (1, 3) at l = j+h.
template <class V, bool first>
inline void radix4_step(double* re, double* im, int h, const double* tw) {
    using B = typename V::Block;
    B r0 = V::load(re), r1 = V::load(re + h), r2 = V::load(re + 2 * h), r3 = V::load(re + 3 * h);
    B i0 = V::load(im), i1 = V::load(im + h), i2 = V::load(im + 2 * h), i3 = V::load(im + 3 * h);
    const B c1 = V::load(tw), s1 = V::load(tw + 4);
    butterfly<V, first>(r0, i0, r1, i1, c1, s1);
    butterfly<V, first>(r2, i2, r3, i3, c1, s1);
    const B c2 = V::load(tw + 8), s2 = V::load(tw + 12);
    const B c3 = V::load(tw + 16), s3 = V::load(tw + 20);
    butterfly<V, first>(r0, i0, r2, i2, c2, s2);
    butterfly<V, false>(r1, i1, r3, i3, c3, s3);
    V::store(re, r0);
    V::store(re + h, r1);
    V::store(re + 2 * h, r2);
    V::store(re + 3 * h, r3);
    V::store(im, i0);
    V::store(im + h, i1);
    V::store(im + 2 * h, i2);
    V::store(im + 3 * h, i3);
}

template <class V>
void radix4_pass(double* re, double* im, int count, int h, const double* tw) {
    for (int g = 0; g < count; g += 4 * h) {
        radix4_step<V, true>(re + g, im + g, h, tw);
        for (int j = 4; j < h; j += 4) {
            radix4_step<V, false>(re + g + j, im + g + j, h, tw + 6 * j);
        }
    }
}

// Every stage after pass 1's two.
template <class V>
void later_passes(const FftWork& w) {
    const double* tw = w.twiddles;
    int h = 4;
    if (w.stages % 2 == 1) {
        radix2_pass<V>(w, tw);
        tw += 8;
        h = 8;
    }
    for (; 4 * h <= w.count; h *= 4) {
        radix4_pass<V>(w.re, w.im, w.count, h, tw);
        tw += 6 * h;
    }
}

template <class V>
void blocked_passes(const FftWork& w) {
    if (w.scale) {
        first_pass<V, true>(w);
    } else {
        first_pass<V, false>(w);
    }
    later_passes<V>(w);
}

}  // namespace transform::detail
