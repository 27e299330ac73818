// The FFT passes compiled for AVX2; fft.cpp calls them only on a processor
// that has it. Everything from here down is compiled for AVX2, so the
// standard headers come first and only templates on the AVX2 backend
// follow (see fft_passes.h). AVX2 alone brings no fused multiply-add.
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif

#include "transform/fft_large_passes.h"
#include "transform/fft_passes.h"

namespace transform::detail {
namespace {

struct Avx2 {
    using Block = __m256d;
    static Block load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, Block b) { _mm256_storeu_pd(p, b); }
    static Block broadcast(double x) { return _mm256_set1_pd(x); }
    static Block add(Block a, Block b) { return _mm256_add_pd(a, b); }
    static Block sub(Block a, Block b) { return _mm256_sub_pd(a, b); }
    static Block mul(Block a, Block b) { return _mm256_mul_pd(a, b); }
    static Block lane0_from(Block a, Block b) { return _mm256_blend_pd(a, b, 1); }
    static void transpose(Block& a, Block& b, Block& c, Block& d) {
        const Block t0 = _mm256_unpacklo_pd(a, b);  // a0 b0 a2 b2
        const Block t1 = _mm256_unpackhi_pd(a, b);  // a1 b1 a3 b3
        const Block t2 = _mm256_unpacklo_pd(c, d);
        const Block t3 = _mm256_unpackhi_pd(c, d);
        a = _mm256_permute2f128_pd(t0, t2, 0x20);
        b = _mm256_permute2f128_pd(t1, t3, 0x20);
        c = _mm256_permute2f128_pd(t0, t2, 0x31);
        d = _mm256_permute2f128_pd(t1, t3, 0x31);
    }
};

}  // namespace

void blocked_passes_avx2(const FftWork& work) { blocked_passes<Avx2>(work); }

void large_passes_avx2(const FftLargeWork& work) { large_passes<Avx2>(work); }

}  // namespace transform::detail

#if defined(__clang__)
#pragma clang attribute pop
#endif
#endif
