// The polar form's blocks compiled for AVX2 with fused multiply-add;
// polar_form.cpp calls them only on a processor that has both. As in
// fft_avx2.cpp the standard headers come first and only templates on the
// AVX2 backend follow. The fused multiply-add serves only the exact
// remainder of a product, which the other backends get by splitting, so
// the bits are the same.
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC target("avx2,fma")
#endif

#include "transform/polar_kernel.h"

namespace transform::detail {
namespace {

struct Avx2 {
    using Block = __m256d;
    using Mask = __m256d;
    static constexpr std::size_t width = 4;
    static Block load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, Block b) { _mm256_storeu_pd(p, b); }
    static Block broadcast(double x) { return _mm256_set1_pd(x); }
    static Block add(Block a, Block b) { return _mm256_add_pd(a, b); }
    static Block sub(Block a, Block b) { return _mm256_sub_pd(a, b); }
    static Block mul(Block a, Block b) { return _mm256_mul_pd(a, b); }
    static Block div(Block a, Block b) { return _mm256_div_pd(a, b); }
    static Block sqrt(Block a) { return _mm256_sqrt_pd(a); }
    static Block abs(Block a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
    static Block min(Block a, Block b) { return _mm256_min_pd(a, b); }
    static Block max(Block a, Block b) { return _mm256_max_pd(a, b); }
    static Mask lt(Block a, Block b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static Mask le(Block a, Block b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static Mask gt(Block a, Block b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    static Mask ge(Block a, Block b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    static Mask eq(Block a, Block b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static Mask both(Mask a, Mask b) { return _mm256_and_pd(a, b); }
    static Block select(Mask mask, Block a, Block b) { return _mm256_blendv_pd(b, a, mask); }
    static unsigned lanes_not(Mask mask) { return static_cast<unsigned>(_mm256_movemask_pd(mask)) ^ 15U; }
    static void two_product(Block a, Block b, Block& p, Block& e) {
        p = _mm256_mul_pd(a, b);
        e = _mm256_fmsub_pd(a, b, p);
    }
    static Block residual(Block n, Block q, Block d) { return _mm256_fnmadd_pd(q, d, n); }
    static void table(const double* high, const double* low, Block shifted, Block& h, Block& l) {
        const __m256i index = _mm256_and_si256(_mm256_castpd_si256(shifted), _mm256_set1_epi64x(0x7F));
        h = _mm256_i64gather_pd(high, index, 8);
        l = _mm256_i64gather_pd(low, index, 8);
    }
};

}  // namespace

void polar_points_avx2(const double* re, const double* im, double* amplitude, double* phase, std::size_t count,
                       double threshold) {
    polar_points<Avx2>(re, im, amplitude, phase, count, threshold);
}

}  // namespace transform::detail

#if defined(__clang__)
#pragma clang attribute pop
#endif
#endif
