// The polar form of a block of points, written once over a backend V that
// supplies a block of doubles and its arithmetic (as fft_passes.h does):
// polar_form.cpp compiles it for one double and for SSE2, polar_avx2.cpp
// for AVX2 with fused multiply-add. Only templates on V may live here.
//
// The amplitude is sqrt(r r + m m), the very operations of the scalar form,
// so its bits are the same. The phase is atan2(m, r) correctly rounded: the
// ratio of the smaller part to the larger is kept as a pair of doubles
// (high and low), reduced by the nearest k/64 to
//   atan(t) = atan(k/64) + atan(u),  u = (t - k/64) / (1 + t k/64),
// |u| <= 1/128, where atan(k/64) comes from a table of pairs and atan(u)
// from its series to u^11; the quarter turns are added as pairs too. The
// error of the pair is below 2^-64 of the result; where the result plus or
// minus 2^-62 of it would round to two different doubles the point is not
// trusted. A point that is not trusted (that test, a part that is zero,
// tiny, huge, infinite or not a number, an amplitude whose squares leave the
// double range) is done by the scalar form, std::atan2 and std::hypot, so
// that every special case is the C library's. Every backend's operations
// are exact or correctly rounded alike, so every backend gives the same
// bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "transform/two_pi.h"

namespace transform::detail {

// atan(k/64) for k = 0..64, each the double nearest and the double nearest
// the rest.
struct AtanTable {
    double high[65];
    double low[65];
};
extern const AtanTable atan_of_k64;

// The scalar form of one point (the C library's functions): its amplitude
// and its phase, in [0, 2 pi), 0 where the amplitude does not exceed
// threshold.
struct PolarPoint {
    double amplitude;
    double phase;
};
PolarPoint polar_point(double r, double m, double threshold);

// polar_points on AVX2 with fused multiply-add, in polar_avx2.cpp (x86-64
// only; called only on a processor that has both).
void polar_points_avx2(const double* re, const double* im, double* amplitude, double* phase, std::size_t count,
                       double threshold);

namespace polar_constants {
constexpr double pi_high = 0x1.921fb54442d18p+1;
constexpr double pi_low = 0x1.1a62633145c07p-53;
constexpr double half_pi_high = 0x1.921fb54442d18p+0;
constexpr double half_pi_low = 0x1.1a62633145c07p-54;
// Parts from here to there are worked out in blocks; the bounds keep every
// product and quotient of the pair arithmetic (the splitting of a product
// into two halves too) normal and finite.
constexpr double smallest_part = 0x1p-900;
constexpr double largest_part = 0x1p+960;
constexpr double smallest_ratio = 0x1p-900;
constexpr double smallest_normal = 0x1p-1022;
constexpr double largest_double = 0x1.fffffffffffffp+1023;
// The bound on the pair's error, relative to the result, with room.
constexpr double error_bound = 0x1p-62;
// 2^52: added to x in [0, 64], it rounds x to an integer held in the low
// bits of the sum.
constexpr double integer_shift = 0x1p+52;
// atan(u) = u + u q(u^2), q = -z/3 + z^2/5 - ...
constexpr double c3 = -1.0 / 3.0;
constexpr double c5 = 1.0 / 5.0;
constexpr double c7 = -1.0 / 7.0;
constexpr double c9 = 1.0 / 9.0;
constexpr double c11 = -1.0 / 11.0;
}  // namespace polar_constants

// A value as the sum of two doubles.
template <class V>
struct Pair {
    typename V::Block high;
    typename V::Block low;
};

// a + b exactly.
template <class V>
inline Pair<V> two_sum(typename V::Block a, typename V::Block b) {
    const typename V::Block s = V::add(a, b);
    const typename V::Block bb = V::sub(s, a);
    const typename V::Block err = V::add(V::sub(a, V::sub(s, bb)), V::sub(b, bb));
    return {s, err};
}

// The amplitude and phase of a block, and which lanes to do again with the
// scalar form (a bit a lane).
template <class V>
struct PolarBlock {
    typename V::Block amplitude;
    typename V::Block phase;
    unsigned redo;
};

template <class V>
inline PolarBlock<V> polar_block(typename V::Block r, typename V::Block m, typename V::Block threshold) {
    namespace k = polar_constants;
    using B = typename V::Block;
    using M = typename V::Mask;
    const B zero = V::broadcast(0.0);
    const B one = V::broadcast(1.0);

    const B sum = V::add(V::mul(r, r), V::mul(m, m));
    const B amplitude = V::sqrt(sum);
    M trusted = V::both(V::le(sum, V::broadcast(k::largest_double)), V::ge(sum, V::broadcast(k::smallest_normal)));

    const B ar = V::abs(r);
    const B am = V::abs(m);
    const B small = V::broadcast(k::smallest_part);
    const B large = V::broadcast(k::largest_part);
    trusted = V::both(trusted, V::both(V::both(V::ge(ar, small), V::le(ar, large)),
                                       V::both(V::ge(am, small), V::le(am, large))));
    // t = smaller / larger, as th + tl.
    const M swapped = V::gt(am, ar);
    const B num = V::select(swapped, ar, am);
    const B den = V::select(swapped, am, ar);
    const B inverse = V::div(one, den);
    const B th = V::mul(num, inverse);
    const B tl = V::mul(V::residual(num, th, den), inverse);
    trusted = V::both(trusted, V::ge(th, V::broadcast(k::smallest_ratio)));

    // The nearest k/64 (th outside [0, 1], or not a number, reads the table
    // at 0 or 64; such a lane is not trusted).
    const B clamped = V::min(V::max(th, zero), one);
    const B shifted = V::add(V::mul(clamped, V::broadcast(64.0)), V::broadcast(k::integer_shift));
    const B c = V::mul(V::sub(shifted, V::broadcast(k::integer_shift)), V::broadcast(1.0 / 64.0));
    B a_high, a_low;
    V::table(atan_of_k64.high, atan_of_k64.low, shifted, a_high, a_low);

    // u = (t - c) / (1 + t c), as uh + ul.
    const Pair<V> n = two_sum<V>(V::sub(th, c), tl);
    B p, e;
    V::two_product(th, c, p, e);
    const Pair<V> d0 = two_sum<V>(one, p);
    const B dh = d0.high;
    const B dl = V::add(d0.low, V::add(e, V::mul(tl, c)));
    const B inverse_d = V::div(one, dh);
    const B uh = V::mul(n.high, inverse_d);
    const B ul = V::mul(V::sub(V::add(V::residual(n.high, uh, dh), n.low), V::mul(uh, dl)), inverse_d);

    // atan(u) = u + u q(u^2).
    const B z = V::mul(uh, uh);
    B q = V::broadcast(k::c11);
    q = V::add(V::broadcast(k::c9), V::mul(z, q));
    q = V::add(V::broadcast(k::c7), V::mul(z, q));
    q = V::add(V::broadcast(k::c5), V::mul(z, q));
    q = V::add(V::broadcast(k::c3), V::mul(z, q));
    q = V::mul(z, q);
    const B tail = V::add(ul, V::mul(uh, q));

    // atan(t) = atan(c) + atan(u).
    Pair<V> s = two_sum<V>(a_high, uh);
    s.low = V::add(s.low, V::add(a_low, tail));

    // The larger part the imaginary: pi/2 - atan(t).
    Pair<V> f = two_sum<V>(V::broadcast(k::half_pi_high), V::sub(zero, s.high));
    f.low = V::add(f.low, V::sub(V::broadcast(k::half_pi_low), s.low));
    s.high = V::select(swapped, f.high, s.high);
    s.low = V::select(swapped, f.low, s.low);
    // A negative real part: pi minus that.
    const M left = V::lt(r, zero);
    f = two_sum<V>(V::broadcast(k::pi_high), V::sub(zero, s.high));
    f.low = V::add(f.low, V::sub(V::broadcast(k::pi_low), s.low));
    s.high = V::select(left, f.high, s.high);
    s.low = V::select(left, f.low, s.low);

    // Rounded to one double, trusted where both ends of the error round alike.
    const B bound = V::mul(V::abs(s.high), V::broadcast(k::error_bound));
    const B below = V::add(s.high, V::sub(s.low, bound));
    const B above = V::add(s.high, V::add(s.low, bound));
    trusted = V::both(trusted, V::eq(below, above));
    // A negative imaginary part: the angle below the axis, then in [0, 2 pi).
    const M down = V::lt(m, zero);
    B phase = V::select(down, V::add(V::broadcast(two_pi), V::sub(zero, below)), below);
    phase = V::select(V::gt(amplitude, threshold), phase, zero);
    return {amplitude, phase, V::lanes_not(trusted)};
}

// Amplitude and phase of count points; the outputs may be the inputs (each
// block is read before it is written).
template <class V>
void polar_points(const double* re, const double* im, double* amplitude, double* phase, std::size_t count,
                  double threshold) {
    const typename V::Block limit = V::broadcast(threshold);
    std::size_t i = 0;
    for (; i + V::width <= count; i += V::width) {
        const typename V::Block r = V::load(re + i);
        const typename V::Block m = V::load(im + i);
        const PolarBlock<V> out = polar_block<V>(r, m, limit);
        if (out.redo != 0) {
            double rs[V::width], ms[V::width], as[V::width], ps[V::width];
            V::store(rs, r);
            V::store(ms, m);
            V::store(as, out.amplitude);
            V::store(ps, out.phase);
            for (std::size_t lane = 0; lane < V::width; ++lane) {
                if ((out.redo >> lane & 1U) == 0) continue;
                const PolarPoint point = polar_point(rs[lane], ms[lane], threshold);
                as[lane] = point.amplitude;
                ps[lane] = point.phase;
            }
            for (std::size_t lane = 0; lane < V::width; ++lane) {
                amplitude[i + lane] = as[lane];
                phase[i + lane] = ps[lane];
            }
        } else {
            V::store(amplitude + i, out.amplitude);
            V::store(phase + i, out.phase);
        }
    }
    // The last few points as a block of their own, so that a point's bits
    // never depend on where a part of the array begins.
    if (i < count) {
        double rs[V::width], ms[V::width], as[V::width], ps[V::width];
        for (std::size_t lane = 0; lane < V::width; ++lane) {
            rs[lane] = i + lane < count ? re[i + lane] : 1.0;
            ms[lane] = i + lane < count ? im[i + lane] : 1.0;
        }
        polar_points<V>(rs, ms, as, ps, V::width, threshold);
        for (std::size_t lane = 0; i + lane < count; ++lane) {
            amplitude[i + lane] = as[lane];
            phase[i + lane] = ps[lane];
        }
    }
}

}  // namespace transform::detail
