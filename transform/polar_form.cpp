/*
 * Turns rectangular points into amplitude and phase, many at a time. polar_form asks path_to_run
 * for an instruction set and hands the arrays to the polar_points template, instantiated on a
 * backend struct such as Scalar or Sse2. A backend supplies the arithmetic on one block, and its
 * results must agree bit for bit with the other backends', so that the path changes speed alone.
 * polar_point does a single point with the standard library. polar_use_path sets chosen_path, the
 * shared state that polar_form consults on each call.
 */
#include "transform/polar_form.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "transform/polar_kernel.h"

namespace transform {
namespace detail {

// atan(k / 64), k = 0..64, to 106 bits.
const AtanTable atan_of_k64 = {
    {0x0.0p+0,
     0x1.fff555bbb729bp-7, 0x1.ffd55bba97625p-6, 0x1.7fb818430da2ap-5, 0x1.ff55bb72cfdeap-5,
     0x1.3f59f0e7c559dp-4, 0x1.7ee182602f10fp-4, 0x1.be39ebe6f07c3p-4, 0x1.fd5ba9aac2f6ep-4,
     0x1.1e1fafb043727p-3, 0x1.3d6eee8c6626cp-3, 0x1.5c9811e3ec26ap-3, 0x1.7b97b4bce5b02p-3,
     0x1.9a6a8e96c8626p-3, 0x1.b90d7529260a2p-3, 0x1.d77d5df205736p-3, 0x1.f5b75f92c80ddp-3,
     0x1.09dc597d86362p-2, 0x1.18bf5a30bf178p-2, 0x1.278372057ef46p-2, 0x1.362773707ebccp-2,
     0x1.44aa436c2af0ap-2, 0x1.530ad9951cd4ap-2, 0x1.614840309cfe2p-2, 0x1.6f61941e4def1p-2,
     0x1.7d5604b63b3f7p-2, 0x1.8b24d394a1b25p-2, 0x1.98cd5454d6b18p-2, 0x1.a64eec3cc23fdp-2,
     0x1.b3a911da65c6cp-2, 0x1.c0db4c94ec9f0p-2, 0x1.cde53432c1351p-2, 0x1.dac670561bb4fp-2,
     0x1.e77eb7f175a34p-2, 0x1.f40dd0b541418p-2, 0x1.0039c73c1a40cp-1, 0x1.0657e94db30d0p-1,
     0x1.0c6145b5b43dap-1, 0x1.1255d9bfbd2a9p-1, 0x1.1835a88be7c13p-1, 0x1.1e00babdefeb4p-1,
     0x1.23b71e2cc9e6ap-1, 0x1.2958e59308e31p-1, 0x1.2ee628406cbcap-1, 0x1.345f01cce37bbp-1,
     0x1.39c391cd4171ap-1, 0x1.3f13fb89e96f4p-1, 0x1.445065b795b56p-1, 0x1.4978fa3269ee1p-1,
     0x1.4e8de5bb6ec04p-1, 0x1.538f57b89061fp-1, 0x1.587d81f732fbbp-1, 0x1.5d58987169b18p-1,
     0x1.6220d115d7b8ep-1, 0x1.66d663923e087p-1, 0x1.6b798920b3d99p-1, 0x1.700a7c5784634p-1,
     0x1.748978fba8e0fp-1, 0x1.78f6bbd5d315ep-1, 0x1.7d528289fa093p-1, 0x1.819d0b7158a4dp-1,
     0x1.85d69576cc2c5p-1, 0x1.89ff5ff57f1f8p-1, 0x1.8e17aa99cc05ep-1, 0x1.921fb54442d18p-1},
    {0x0.0p+0,
     -0x1.220c39d4dff50p-61, -0x1.5ec431444912cp-60, -0x1.86ef8f794f105p-63, -0x1.c934d86d23f1dp-60,
     0x1.ac4ce285df847p-58, -0x1.cfb654c0c3d98p-58, 0x1.f7b8f29a05987p-58, -0x1.cd37686760c17p-59,
     -0x1.b485914dacf8cp-59, 0x1.61a3b0ce9281bp-57, -0x1.054ab2c010f3dp-58, 0x1.347b0b4f881cap-58,
     0x1.cf601e7b4348ep-59, 0x1.17b10d2e0e5abp-61, 0x1.c648d1534597ep-57, 0x1.8ab6e3cf7afbdp-57,
     0x1.62e47390cb865p-56, 0x1.30ca4748b1bf9p-57, -0x1.077cdd36dfc81p-56, -0x1.963a544b672d8p-57,
     -0x1.5d5e43c55b3bap-56, -0x1.2566480884082p-57, -0x1.a725715711f00p-56, -0x1.c63aae6f6e918p-56,
     0x1.69c885c2b249ap-56, 0x1.b6d0ba3748fa8p-56, 0x1.9e6c988fd0a77p-56, -0x1.24dec1b50b7ffp-56,
     0x1.ae187b1ca5040p-56, -0x1.cc1ce70934c34p-56, -0x1.a2cfa4418f1adp-56, 0x1.a2b7f222f65e2p-56,
     0x1.0e53dc1bf3435p-56, -0x1.a3992dc382a23p-57, -0x1.b32c949c9d593p-55, -0x1.d5b495f6349e6p-56,
     0x1.974fa13b5404fp-58, -0x1.2bdaee1c0ee35p-58, 0x1.c621cec00c301p-55, -0x1.928df287a668fp-58,
     0x1.c421c9f38224ep-57, -0x1.09e73b0c6c087p-56, 0x1.c5d5e9ff0cf8dp-55, 0x1.1021137c71102p-55,
     -0x1.2304331d8bf46p-55, 0x1.ecf8b492644f0p-56, -0x1.f76d0163f79c8p-56, 0x1.2419a87f2a458p-56,
     0x1.4a33dbeb3796cp-55, -0x1.1bb74abda520cp-55, -0x1.5e5c9d8c5a950p-56, 0x1.0028e4bc5e7cap-57,
     -0x1.2b785350ee8c1p-57, -0x1.6ea6febe8bbbap-56, -0x1.a80386188c50ep-55, -0x1.8c34d25aadef6p-56,
     0x1.7b2a6165884a1p-59, 0x1.406a089803740p-55, 0x1.560821e2f3aa9p-55, -0x1.bf76229d3b917p-56,
     0x1.6b66e7fc8b8c3p-57, -0x1.55b9a5e177a1bp-55, -0x1.ec182ab042f61p-56, 0x1.1a62633145c07p-55},
};

namespace {

// sqrt(r r + m m), except where the squares leave the double range while r
// and m are finite: a sum that overflows would give infinity, one that
// underflows 0 or a value short of digits. std::hypot gets those right
// without changing the bits of any ordinary amplitude.
double amplitude_of(double r, double m) {
    // r = 1e200 with m = 0 squares past the range to infinity, and hypot returns 1e200; r = 1e-170
    // squares to 0, and hypot returns 1e-170.
    const double sum = r * r + m * m;
    const bool overflowed = std::isinf(sum) && std::isfinite(r) && std::isfinite(m);
    // min() is the smallest normal double; a sum below it has lost digits. Two zero parts are left
    // out, since their root is exactly 0.
    const bool underflowed = sum < std::numeric_limits<double>::min() && (r != 0.0 || m != 0.0);
    if (overflowed || underflowed) return std::hypot(r, m);
    return std::sqrt(sum);
}

// Veltkamp's split of a into two halves of 26 bits each, for an exact
// product without a fused multiply-add.
constexpr double splitter = 134217729.0;  // 2^27 + 1

// One double at a time, on any processor.
struct Scalar {
    using Block = double;
    using Mask = bool;
    static constexpr std::size_t width = 1;
    static Block load(const double* p) { return *p; }
    static void store(double* p, Block b) { *p = b; }
    static Block broadcast(double x) { return x; }
    static Block add(Block a, Block b) { return a + b; }
    static Block sub(Block a, Block b) { return a - b; }
    static Block mul(Block a, Block b) { return a * b; }
    static Block div(Block a, Block b) { return a / b; }
    static Block sqrt(Block a) { return std::sqrt(a); }
    static Block abs(Block a) { return std::fabs(a); }
    // As the processor's min and max: the second where either is not a number.
    static Block min(Block a, Block b) { return a < b ? a : b; }
    static Block max(Block a, Block b) { return a > b ? a : b; }
    static Mask lt(Block a, Block b) { return a < b; }
    static Mask le(Block a, Block b) { return a <= b; }
    static Mask gt(Block a, Block b) { return a > b; }
    static Mask ge(Block a, Block b) { return a >= b; }
    static Mask eq(Block a, Block b) { return a == b; }
    static Mask both(Mask a, Mask b) { return a && b; }
    static Block select(Mask mask, Block a, Block b) { return mask ? a : b; }
    // One bit for each lane where the mask is false, so 0 means that it holds in the whole block.
    static unsigned lanes_not(Mask mask) { return mask ? 0U : 1U; }
    // The rounding of scaled drops the low bits: a = 1 + 2^-40 gives high 1 and low 2^-40. The
    // brackets must stay as they are, since algebra would reduce high to a. A magnitude of about
    // 2^997 or more overflows in scaled and gives no usable halves.
    static void split(Block a, Block& high, Block& low) {
        const Block scaled = a * splitter;
        high = scaled - (scaled - a);
        low = a - high;
    }
    // p is the rounded product and e its rounding error, so p + e is a * b exactly while nothing
    // overflows or underflows. For a = b = 1 + 2^-30, p is 1 + 2^-29 and e is 2^-60.
    static void two_product(Block a, Block b, Block& p, Block& e) {
        p = a * b;
        Block ah, al, bh, bl;
        split(a, ah, al);
        split(b, bh, bl);
        // The partial products go in from the largest down, which keeps each step exact; another
        // order could round.
        e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
    }
    // n - q d rounded once (q d is within a factor of two of n).
    static Block residual(Block n, Block q, Block d) {
        Block p, e;
        two_product(q, d, p, e);
        // n and p are close enough for n - p to be exact, so taking off e is the one rounding, as
        // in a fused multiply-add.
        return (n - p) - e;
    }
    static void table(const double* high, const double* low, Block shifted, Block& h, Block& l) {
        // The index sits in the lowest seven bits of the double, which memcpy reads without
        // breaking the aliasing rules. Seven bits reach 127 but the table ends at 64, so the
        // caller must keep the index within that; 32 fetches the two parts of atan(0.5).
        std::uint64_t bits;
        std::memcpy(&bits, &shifted, sizeof bits);
        const std::size_t index = bits & 0x7F;
        h = high[index];
        l = low[index];
    }
};

#if defined(__x86_64__)
// SSE2, which every x86-64 processor has: two doubles.
struct Sse2 {
    using Block = __m128d;
    using Mask = __m128d;
    static constexpr std::size_t width = 2;
    static Block load(const double* p) { return _mm_loadu_pd(p); }
    static void store(double* p, Block b) { _mm_storeu_pd(p, b); }
    static Block broadcast(double x) { return _mm_set1_pd(x); }
    static Block add(Block a, Block b) { return _mm_add_pd(a, b); }
    static Block sub(Block a, Block b) { return _mm_sub_pd(a, b); }
    static Block mul(Block a, Block b) { return _mm_mul_pd(a, b); }
    static Block div(Block a, Block b) { return _mm_div_pd(a, b); }
    static Block sqrt(Block a) { return _mm_sqrt_pd(a); }
    static Block abs(Block a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
    static Block min(Block a, Block b) { return _mm_min_pd(a, b); }
    static Block max(Block a, Block b) { return _mm_max_pd(a, b); }
    static Mask lt(Block a, Block b) { return _mm_cmplt_pd(a, b); }
    static Mask le(Block a, Block b) { return _mm_cmple_pd(a, b); }
    static Mask gt(Block a, Block b) { return _mm_cmpgt_pd(a, b); }
    static Mask ge(Block a, Block b) { return _mm_cmpge_pd(a, b); }
    static Mask eq(Block a, Block b) { return _mm_cmpeq_pd(a, b); }
    static Mask both(Mask a, Mask b) { return _mm_and_pd(a, b); }
    // A comparison leaves each lane all ones or all zeros, so the two masked values never overlap
    // and the or picks a or b whole.
    static Block select(Mask mask, Block a, Block b) { return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b)); }
    // movemask gathers the lanes' top bits: a mask true in lane 0 only gives 1, and 1 ^ 3 = 2
    // flags lane 1.
    static unsigned lanes_not(Mask mask) { return static_cast<unsigned>(_mm_movemask_pd(mask)) ^ 3U; }
    static void split(Block a, Block& high, Block& low) {
        const Block scaled = _mm_mul_pd(a, _mm_set1_pd(splitter));
        high = _mm_sub_pd(scaled, _mm_sub_pd(scaled, a));
        low = _mm_sub_pd(a, high);
    }
    static void two_product(Block a, Block b, Block& p, Block& e) {
        p = _mm_mul_pd(a, b);
        Block ah, al, bh, bl;
        split(a, ah, al);
        split(b, bh, bl);
        e = _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_sub_pd(_mm_mul_pd(ah, bh), p), _mm_mul_pd(ah, bl)),
                                  _mm_mul_pd(al, bh)),
                       _mm_mul_pd(al, bl));
    }
    static Block residual(Block n, Block q, Block d) {
        Block p, e;
        two_product(q, d, p, e);
        return _mm_sub_pd(_mm_sub_pd(n, p), e);
    }
    static void table(const double* high, const double* low, Block shifted, Block& h, Block& l) {
        // _mm_store_si128 needs a 16-byte aligned target. SSE2 has no gather, so each lane's index
        // is looked up by itself.
        alignas(16) std::uint64_t bits[2];
        _mm_store_si128(reinterpret_cast<__m128i*>(bits), _mm_castpd_si128(shifted));
        const std::size_t i0 = bits[0] & 0x7F, i1 = bits[1] & 0x7F;
        // _mm_set_pd takes the upper lane first, hence i1 before i0.
        h = _mm_set_pd(high[i1], high[i0]);
        l = _mm_set_pd(low[i1], low[i0]);
    }
};

// The answer is worked out once and kept; a local static is initialised a single time even with
// several threads. Both features are needed because the AVX2 blocks use fused instructions.
bool has_avx2_fma() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
    }();
    return yes;
}
#endif

// Shared by all threads without a lock, so it is to be changed only while no polar_form call is
// running.
FftPath chosen_path = FftPath::automatic;

// A choice made through polar_use_path is taken unchecked, as that function has already turned
// down what the processor cannot run.
FftPath path_to_run() {
    if (chosen_path != FftPath::automatic) return chosen_path;
#if defined(__x86_64__)
    return has_avx2_fma() ? FftPath::avx2 : FftPath::sse2;
#else
    return FftPath::portable;
#endif
}

}  // namespace

PolarPoint polar_point(double r, double m, double threshold) {
    const double amplitude = amplitude_of(r, m);
    // The strict comparison gives phase 0 at an amplitude equal to the threshold, and also when
    // the amplitude is not a number.
    double phase = amplitude > threshold ? std::atan2(m, r) : 0.0;
    // atan2 returns -pi to pi; a negative angle gains a full turn, so r = 0, m = -1 goes from
    // -pi/2 to 3 pi/2.
    if (phase < 0.0) phase = two_pi + phase;
    return {amplitude, phase};
}

}  // namespace detail

// The spans' sizes are not checked against count: each must hold at least that many values.
void polar_form(std::span<const double> real, std::span<const double> imag, std::span<double> amplitude,
                std::span<double> phase, std::size_t count, double threshold) {
    const double* re = real.data();
    const double* im = imag.data();
    double* a = amplitude.data();
    double* p = phase.data();
    switch (detail::path_to_run()) {
#if defined(__x86_64__)
        case FftPath::avx2:
            detail::polar_points_avx2(re, im, a, p, count, threshold);
            return;
        case FftPath::sse2:
            detail::polar_points<detail::Sse2>(re, im, a, p, count, threshold);
            return;
#endif
        default:
            detail::polar_points<detail::Scalar>(re, im, a, p, count, threshold);
            return;
    }
}

// False leaves the earlier choice in force. FftPath::automatic is accepted on any processor and
// hands the decision back to path_to_run.
bool polar_use_path(FftPath path) {
#if defined(__x86_64__)
    if (path == FftPath::avx2 && !detail::has_avx2_fma()) return false;
#else
    // polar_form has no case for these two here and would run the portable blocks instead.
    if (path == FftPath::sse2 || path == FftPath::avx2) return false;
#endif
    detail::chosen_path = path;
    return true;
}

}  // namespace transform
