/*
 * Transforms a power-of-two count of complex points in place, held as separate real and imaginary
 * arrays. fft first checks the request, then fetches the twiddle tables for that count and
 * direction, and only then lets code write to the arrays, so a refusal or a failed fetch leaves
 * them unchanged. Size picks the route: plain scalar loops for the smallest counts, blocked passes
 * up to largest_in_cache, and the large passes above it. The blocked and large passes are
 * templates over a backend struct that supplies four-lane arithmetic; path_to_run picks the
 * backend on each call from the processor and the shared chosen_path.
 */
#include "transform/fft.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "transform/fft_large_passes.h"
#include "transform/fft_passes.h"
#include "transform/fft_tables.h"

namespace transform {
namespace detail {

// can_transform tests largest_count while callers see fft_max_count, so a change to either one
// alone must not build.
static_assert(largest_count == fft_max_count);

namespace {

// Written only by fft_use_path, which turns down a path this build or processor lacks, so the
// dispatch switches below do not test again.
FftPath chosen_path = FftPath::automatic;

// ---- Backends: a block of doubles and its arithmetic ----

// One double, for the plain loops.
struct Scalar {
    using Block = double;
    static Block add(Block a, Block b) { return a + b; }
    static Block sub(Block a, Block b) { return a - b; }
    static Block mul(Block a, Block b) { return a * b; }
};

// Four doubles in plain C++, for any processor.
struct Portable {
    struct Block {
        double v[4];
    };
    static Block load(const double* p) { return {{p[0], p[1], p[2], p[3]}}; }
    static void store(double* p, const Block& b) {
        for (int i = 0; i < 4; ++i) p[i] = b.v[i];
    }
    static Block broadcast(double x) { return {{x, x, x, x}}; }
    static Block add(const Block& a, const Block& b) {
        return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
    }
    static Block sub(const Block& a, const Block& b) {
        return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}};
    }
    static Block mul(const Block& a, const Block& b) {
        return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
    }
    // Lane 0 comes from b and lanes 1 to 3 from a: {1, 2, 3, 4} with {9, 8, 7, 6} gives {9, 2, 3,
    // 4}.
    static Block lane0_from(Block a, const Block& b) {
        a.v[0] = b.v[0];
        return a;
    }
    static void transpose(Block& a, Block& b, Block& c, Block& d) {
        // All four inputs are copied first because each output needs a lane of every one of them,
        // and a is overwritten straight away.
        const Block r[4] = {a, b, c, d};
        a = {{r[0].v[0], r[1].v[0], r[2].v[0], r[3].v[0]}};
        b = {{r[0].v[1], r[1].v[1], r[2].v[1], r[3].v[1]}};
        c = {{r[0].v[2], r[1].v[2], r[2].v[2], r[3].v[2]}};
        d = {{r[0].v[3], r[1].v[3], r[2].v[3], r[3].v[3]}};
    }
};

#if defined(__x86_64__)
// SSE2, which every x86-64 processor has: a block of four is two registers.
struct Sse2 {
    // lo holds lanes 0 and 1, hi lanes 2 and 3, matching the order in memory.
    struct Block {
        __m128d lo, hi;
    };
    // Unaligned loads and stores, since a caller's span need only be aligned for a double.
    static Block load(const double* p) { return {_mm_loadu_pd(p), _mm_loadu_pd(p + 2)}; }
    static void store(double* p, Block b) {
        _mm_storeu_pd(p, b.lo);
        _mm_storeu_pd(p + 2, b.hi);
    }
    static Block broadcast(double x) { return {_mm_set1_pd(x), _mm_set1_pd(x)}; }
    static Block add(Block a, Block b) { return {_mm_add_pd(a.lo, b.lo), _mm_add_pd(a.hi, b.hi)}; }
    static Block sub(Block a, Block b) { return {_mm_sub_pd(a.lo, b.lo), _mm_sub_pd(a.hi, b.hi)}; }
    static Block mul(Block a, Block b) { return {_mm_mul_pd(a.lo, b.lo), _mm_mul_pd(a.hi, b.hi)}; }
    static Block lane0_from(Block a, Block b) { return {_mm_move_sd(a.lo, b.lo), a.hi}; }
    static void transpose(Block& a, Block& b, Block& c, Block& d) {
        const Block r0 = a, r1 = b, r2 = c, r3 = d;
        // unpacklo pairs the lower doubles of two registers and unpackhi the upper ones, so a gets
        // lane 0 of r0, r1, r2, r3 and b gets lane 1; the hi halves give lanes 2 and 3 in the same
        // way.
        a = {_mm_unpacklo_pd(r0.lo, r1.lo), _mm_unpacklo_pd(r2.lo, r3.lo)};
        b = {_mm_unpackhi_pd(r0.lo, r1.lo), _mm_unpackhi_pd(r2.lo, r3.lo)};
        c = {_mm_unpacklo_pd(r0.hi, r1.hi), _mm_unpacklo_pd(r2.hi, r3.hi)};
        d = {_mm_unpackhi_pd(r0.hi, r1.hi), _mm_unpackhi_pd(r2.hi, r3.hi)};
    }
};

bool has_avx2() {
    // A function-local static, so the processor is asked on the first call and later calls read
    // the kept answer.
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return yes;
}
#endif

FftPath path_to_run() {
    if (chosen_path != FftPath::automatic) return chosen_path;
#if defined(__x86_64__)
    return has_avx2() ? FftPath::avx2 : FftPath::sse2;
#else
    return FftPath::portable;
#endif
}

// ---- The plain loops, for counts below 16 ----

void scale_input(double* re, double* im, std::int16_t count) {
    // count is a power of two here, so the division only lowers the exponent and is exact unless a
    // result becomes subnormal.
    for (std::int16_t i = 0; i < count; ++i) {
        re[i] = re[i] / count;
        im[i] = im[i] / count;
    }
}

// Bit-reversal permutation by a reversed counter j that follows i.
void bit_reverse(double* re, double* im, std::int16_t count) {
    std::int16_t j = 0;
    // The last index is its own reversal and must stay out of the loop: with j all ones, the carry
    // loop below would bring both j and k to 0 and never end. A count of 1 skips the body for the
    // same reason.
    for (std::int16_t i = 0; i < count - 1; ++i) {
        // Each pair is met twice, once from either side; swapping only when i < j keeps the second
        // meeting from undoing the first.
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
        // Adds one to j from the top bit down, carrying to the right. For count 8 and j = 4, k = 4
        // is cleared, then k = 2 is added, giving j = 2, the reversal of i = 2.
        std::int16_t k = count / 2;
        while (k <= j) {
            j = static_cast<std::int16_t>(j - k);
            k = static_cast<std::int16_t>(k / 2);
        }
        j = static_cast<std::int16_t>(j + k);
    }
}

// Expects bit-reversed input and joins transforms of length half into ones twice as long. The
// tables cover the full circle for count, so stride spreads a stage's angles over them: for count
// 8 and half 2, stride is 2, and l = 1 uses entry 2, a quarter turn, on the pairs (1, 3) and (5,
// 7).
void stages(double* re, double* im, std::int16_t count, const FftTables& t) {
    for (int half = 1; half < count; half *= 2) {
        const int stride = count / (2 * half);
        for (int l = 0; l < half; ++l) {
            const int m = l * stride;
            for (int o = l; o < count; o += 2 * half) {
                const int u = o + half;
                // Entry 0 is the angle zero, a twiddle of 1, so the real and imaginary parts need
                // no products and do not mix.
                if (l == 0) {
                    plain_butterfly<Scalar>(re[o], re[u]);
                    plain_butterfly<Scalar>(im[o], im[u]);
                } else {
                    butterfly<Scalar, false>(re[o], im[o], re[u], im[u], t.angles->cosines[m],
                                             t.sines[m]);
                }
            }
        }
    }
}

void plain_loops(double* re, double* im, std::int16_t count, std::int16_t direction,
                 const FftTables& t) {
    if (direction == 1) scale_input(re, im, count);
    bit_reverse(re, im, count);
    stages(re, im, count, t);
}

// The second stage's twiddle is C[n/4], S[n/4] of the tables of any count
// n: cos and sin of exactly two_pi / 4.
FftWork whole_array_work(double* re, double* im, int count, std::int16_t direction,
                         const FftAngles& angles, int angle_count) {
    FftWork work{};
    work.re = re;
    work.im = im;
    work.count = count;
    work.stages = log2_of(count);
    work.scale = direction == 1;
    work.cos_quarter = angles.cosines[angle_count / 4];
    // The angle tables serve both directions, so the sign of the exponent is put in here:
    // direction -1 negates the sine.
    work.sin_quarter = angles.sines[angle_count / 4] * direction;
    return work;
}

// Out of line, so that the plain loops do not share its inlining budget: the
// passes' steps inlined here are what makes them fast.
[[gnu::noinline]] void blocked_passes(double* re, double* im, std::int16_t count,
                                      std::int16_t direction, const FftTables& t) {
    FftWork work = whole_array_work(re, im, count, direction, *t.angles, count);
    work.pairs = t.angles->pairs.data();
    work.pair_count = static_cast<int>(t.angles->pairs.size() / 2);
    work.twiddles = t.twiddles;
    switch (path_to_run()) {
#if defined(__x86_64__)
        case FftPath::avx2:
            blocked_passes_avx2(work);
            return;
        case FftPath::sse2:
            blocked_passes<Sse2>(work);
            return;
#endif
        // path_to_run has already resolved automatic, so it does not arrive here.
        default:
            blocked_passes<Portable>(work);
            return;
    }
}

void run_passes(double* re, double* im, std::int16_t count, std::int16_t direction,
                const FftTables& t) {
    if (count < smallest_blocked) {
        plain_loops(re, im, count, direction, t);
    } else {
        blocked_passes(re, im, count, direction, t);
    }
}

FftLargeWork large_work(double* re, double* im, std::size_t count, std::int16_t direction,
                        const FftLargeTables& t) {
    FftLargeWork work{};
    const FftTables& block = *t.block;
    work.whole = whole_array_work(re, im, static_cast<int>(count), direction, *block.angles,
                                  t.block_count);
    // Copied once whole is complete, so the block inherits the arrays, the scaling flag and the
    // quarter twiddle; only its length, stage count and twiddles are then replaced. The pointers
    // set below borrow from t, so the work must not outlive the kept tables.
    work.block = work.whole;
    work.block.count = t.block_count;
    work.block.stages = log2_of(t.block_count);
    work.block.twiddles = block.twiddles;
    work.rows = t.row_count;
    work.row_stages = log2_of(t.row_count);
    work.row_residue = t.row_residue.data();
    work.row_cosines = t.rows->cosines.get();
    work.row_sines = t.row_sines.data();
    work.row_steps = t.row_steps.data();
    work.coarse = t.coarse.data();
    work.fine = t.fine.data();
    work.fine_bits = t.fine_bits;
    work.buffer_re = t.buffer_re;
    work.buffer_im = t.buffer_im;
    return work;
}

[[gnu::noinline]] void large_passes(const FftLargeWork& work) {
    switch (path_to_run()) {
#if defined(__x86_64__)
        case FftPath::avx2:
            large_passes_avx2(work);
            return;
        case FftPath::sse2:
            large_passes<Sse2>(work);
            return;
#endif
        default:
            large_passes<Portable>(work);
            return;
    }
}

// Above 4096 points only the two directions are taken; below, any value a
// cast may give goes through the straightforward kernel's arithmetic.
bool can_transform(std::span<double> re, std::span<double> im, std::size_t count, std::int16_t direction) {
    // Clearing the lowest set bit leaves zero only for a power of two: 16 & 15 is 0, but 12 & 11
    // is 8. Zero would pass that test too, hence count > 0.
    const bool power_of_two = count > 0 && (count & (count - 1)) == 0;
    if (!power_of_two || count > largest_count) return false;
    if (count > largest_in_cache && direction != -1 && direction != 1) return false;
    return re.size() >= count && im.size() >= count;
}

// The large passes on a count above 4096; false when the tables cannot be had.
bool transform_large(double* re, double* im, std::size_t count, std::int16_t direction) {
    const FftLargeTables* tables = fft_large_tables(count, direction);
    if (tables == nullptr) return false;
    large_passes(large_work(re, im, count, direction, *tables));
    return true;
}

bool transform_in_cache(double* re, double* im, std::size_t count, std::int16_t direction) {
    // The narrowing loses nothing because fft sends only counts up to largest_in_cache here.
    const auto small = static_cast<std::int16_t>(count);
    const FftTables* tables = fft_tables(small, direction);
    if (tables == nullptr) return false;
    run_passes(re, im, small, direction, *tables);
    return true;
}

}  // namespace
}  // namespace detail

// A refusal returns before chosen_path is written. The choice affects blocked and large passes
// only; counts below smallest_blocked run the scalar loops whatever is set.
bool fft_use_path(FftPath path) {
#if defined(__x86_64__)
    if (path == FftPath::avx2 && !detail::has_avx2()) return false;
#else
    if (path == FftPath::sse2 || path == FftPath::avx2) return false;
#endif
    detail::chosen_path = path;
    return true;
}

FftOutcome fft(std::span<double> re, std::span<double> im, std::size_t count, Direction direction) {
    // The enum's values are the exponent's signs, and the code below multiplies by them, so they
    // must stay -1 and 1.
    const auto sign = static_cast<std::int16_t>(direction);
    if (!detail::can_transform(re, im, count, sign)) return FftOutcome::refused;
    const bool done = count <= detail::largest_in_cache
                          ? detail::transform_in_cache(re.data(), im.data(), count, sign)
                          : detail::transform_large(re.data(), im.data(), count, sign);
    // The request has already been accepted, so false here can only mean that the tables were not
    // available.
    return done ? FftOutcome::done : FftOutcome::no_tables;
}

void fft_forget_tables() { detail::forget_tables(); }

FftTableAllocation fft_set_table_allocation(FftTableAllocation allocation) {
    return detail::set_table_allocation(allocation);
}

}  // namespace transform
