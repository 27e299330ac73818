#include "transform/fft.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "platform/terminal.h"
#include "transform/fft_passes.h"

namespace transform {
namespace {

// Counts below this go through the plain loops; the passes need four
// index bits at each end.
constexpr int smallest_blocked = 16;
constexpr int largest_log2 = 14;  // 16384, the largest power of two in 16 bits

int failing_table = 0;  // the test seam: which table allocation fails
FftPath chosen_path = FftPath::automatic;

// A count's tables, made on first use and kept for every later call with
// that count and direction.
struct Tables {
    std::vector<double> cosines;  // C[k] = cos(k w), k = 0..N-1
    std::vector<double> sines;    // S[k] = direction sin(k w)
    std::vector<std::uint16_t> pairs;  // FftWork::pairs
    std::vector<double> twiddle_store;  // FftWork::twiddles, from a 32-byte boundary
    const double* twiddles = nullptr;
};

// Slot [log2 N][direction == +1] for the two designed directions.
std::array<std::array<std::unique_ptr<Tables>, 2>, largest_log2 + 1> kept_tables;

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

int log2_of(int count) {
    int stages = 0;
    while ((1 << stages) < count) ++stages;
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

int reverse_bits(int value, int bits) {
    int reversed = 0;
    for (int i = 0; i < bits; ++i) reversed |= ((value >> i) & 1) << (bits - 1 - i);
    return reversed;
}

void make_pairs(Tables& t, int count, int stages) {
    const int middle_bits = stages - 4;
    for (int b = 0; b < count / 16; ++b) {
        const int reversed = reverse_bits(b, middle_bits);
        if (b > reversed) continue;
        t.pairs.push_back(static_cast<std::uint16_t>(b));
        t.pairs.push_back(static_cast<std::uint16_t>(reversed));
    }
}

// The twiddles of the later passes, copied from the tables in the order
// FftWork::twiddles gives; a stage at half-group size h reads entry l * N / (2h).
std::vector<double> pass_twiddles(const Tables& t, int count, int stages) {
    std::vector<double> out;
    auto put = [&](int h, int l) {
        const int m = l * (count / (2 * h));
        for (int i = 0; i < 4; ++i) out.push_back(t.cosines[m + i * (count / (2 * h))]);
        for (int i = 0; i < 4; ++i) out.push_back(t.sines[m + i * (count / (2 * h))]);
    };
    int h = 4;
    if (stages % 2 == 1) {
        put(4, 0);
        h = 8;
    }
    for (; 4 * h <= count; h *= 4) {
        for (int j = 0; j < h; j += 4) {
            put(h, j);
            put(2 * h, j);
            put(2 * h, j + h);
        }
    }
    return out;
}

// The design's two tables first, cosine then sine; then what the passes
// read. Empty when any allocation fails.
std::unique_ptr<Tables> make_tables(std::int16_t count, std::int16_t direction) {
    std::vector<double> cosines;
    std::vector<double> sines;
    if (!allocate_table(cosines, count, 1) || !allocate_table(sines, count, 2)) return nullptr;
    try {
        auto t = std::make_unique<Tables>();
        t->cosines = std::move(cosines);
        t->sines = std::move(sines);
        fill_tables(t->cosines, t->sines, count, direction);
        if (count >= smallest_blocked) {
            const int stages = log2_of(count);
            make_pairs(*t, count, stages);
            const std::vector<double> twiddles = pass_twiddles(*t, count, stages);
            t->twiddle_store.resize(twiddles.size() + 4);
            void* start = t->twiddle_store.data();
            std::size_t room = t->twiddle_store.size() * sizeof(double);
            start = std::align(32, twiddles.size() * sizeof(double), start, room);
            t->twiddles = static_cast<const double*>(start);
            std::copy(twiddles.begin(), twiddles.end(), static_cast<double*>(start));
        }
        return t;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// ---- Backends: a block of four doubles and its arithmetic ----

// Plain C++, for any processor.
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
    static Block div(const Block& a, const Block& b) {
        return {{a.v[0] / b.v[0], a.v[1] / b.v[1], a.v[2] / b.v[2], a.v[3] / b.v[3]}};
    }
    static Block lane0_from(Block a, const Block& b) {
        a.v[0] = b.v[0];
        return a;
    }
    static void transpose(Block& a, Block& b, Block& c, Block& d) {
        const Block r[4] = {a, b, c, d};
        a = {{r[0].v[0], r[1].v[0], r[2].v[0], r[3].v[0]}};
        b = {{r[0].v[1], r[1].v[1], r[2].v[1], r[3].v[1]}};
        c = {{r[0].v[2], r[1].v[2], r[2].v[2], r[3].v[2]}};
        d = {{r[0].v[3], r[1].v[3], r[2].v[3], r[3].v[3]}};
    }
};

#if defined(__x86_64__)
// SSE2, which every x86-64 processor has: a block is two registers.
struct Sse2 {
    struct Block {
        __m128d lo, hi;
    };
    static Block load(const double* p) { return {_mm_loadu_pd(p), _mm_loadu_pd(p + 2)}; }
    static void store(double* p, Block b) {
        _mm_storeu_pd(p, b.lo);
        _mm_storeu_pd(p + 2, b.hi);
    }
    static Block broadcast(double x) { return {_mm_set1_pd(x), _mm_set1_pd(x)}; }
    static Block add(Block a, Block b) { return {_mm_add_pd(a.lo, b.lo), _mm_add_pd(a.hi, b.hi)}; }
    static Block sub(Block a, Block b) { return {_mm_sub_pd(a.lo, b.lo), _mm_sub_pd(a.hi, b.hi)}; }
    static Block mul(Block a, Block b) { return {_mm_mul_pd(a.lo, b.lo), _mm_mul_pd(a.hi, b.hi)}; }
    static Block div(Block a, Block b) { return {_mm_div_pd(a.lo, b.lo), _mm_div_pd(a.hi, b.hi)}; }
    static Block lane0_from(Block a, Block b) { return {_mm_move_sd(a.lo, b.lo), a.hi}; }
    static void transpose(Block& a, Block& b, Block& c, Block& d) {
        const Block r0 = a, r1 = b, r2 = c, r3 = d;
        a = {_mm_unpacklo_pd(r0.lo, r1.lo), _mm_unpacklo_pd(r2.lo, r3.lo)};
        b = {_mm_unpackhi_pd(r0.lo, r1.lo), _mm_unpackhi_pd(r2.lo, r3.lo)};
        c = {_mm_unpacklo_pd(r0.hi, r1.hi), _mm_unpacklo_pd(r2.hi, r3.hi)};
        d = {_mm_unpackhi_pd(r0.hi, r1.hi), _mm_unpackhi_pd(r2.hi, r3.hi)};
    }
};

bool has_avx2() {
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

void run_passes(const FftWork& work) {
    switch (path_to_run()) {
#if defined(__x86_64__)
        case FftPath::avx2:
            fft_passes_avx2(work);
            return;
        case FftPath::sse2:
            fft_passes<Sse2>(work);
            return;
#endif
        default:
            fft_passes<Portable>(work);
            return;
    }
}

// ---- The plain loops, for counts below 16 ----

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

void butterflies(std::span<double> re, std::span<double> im, std::int16_t count, const Tables& t) {
    for (int half = 1; half < count; half *= 2) {
        const int stride = count / (2 * half);
        for (int l = 0; l < half; ++l) {
            const int m = l * stride;
            for (int o = l; o < count; o += 2 * half) {
                const int u = o + half;
                double tr;
                double ti;
                if (l == 0) {
                    // Twiddle factor 1: no multiplication.
                    tr = re[u];
                    ti = im[u];
                } else {
                    tr = re[u] * t.cosines[m] - im[u] * t.sines[m];
                    ti = re[u] * t.sines[m] + im[u] * t.cosines[m];
                }
                re[u] = re[o] - tr;
                im[u] = im[o] - ti;
                re[o] = re[o] + tr;
                im[o] = im[o] + ti;
            }
        }
    }
}

void small_fft(std::span<double> re, std::span<double> im, std::int16_t count,
               std::int16_t direction, const Tables& t) {
    if (direction == 1) scale_input(re, im, count);
    bit_reverse(re, im, count);
    butterflies(re, im, count, t);
}

void blocked_fft(std::span<double> re, std::span<double> im, std::int16_t count,
                 std::int16_t direction, const Tables& t) {
    FftWork work;
    work.re = re.data();
    work.im = im.data();
    work.count = count;
    work.stages = log2_of(count);
    work.scale = direction == 1;
    work.cos_quarter = t.cosines[count / 4];
    work.sin_quarter = t.sines[count / 4];
    work.pairs = t.pairs.data();
    work.pair_count = static_cast<int>(t.pairs.size() / 2);
    work.twiddles = t.twiddles;
    run_passes(work);
}

bool is_power_of_two(int count) { return count > 0 && (count & (count - 1)) == 0; }

}  // namespace

void fft_fail_table_allocation(int table) { failing_table = table; }

bool fft_use_path(FftPath path) {
#if defined(__x86_64__)
    if (path == FftPath::avx2 && !has_avx2()) return false;
#else
    if (path == FftPath::sse2 || path == FftPath::avx2) return false;
#endif
    chosen_path = path;
    return true;
}

void fft(std::span<double> re, std::span<double> im, std::int16_t count, std::int16_t direction) {
    if (!is_power_of_two(count) || re.size() < static_cast<std::size_t>(count) ||
        im.size() < static_cast<std::size_t>(count)) {
        return;
    }
    // Only the two designed directions are kept; a seam-made failure must
    // not be hidden behind tables kept from before.
    const bool keep = (direction == -1 || direction == 1) && failing_table == 0;
    std::unique_ptr<Tables> made;
    const Tables* tables = nullptr;
    if (keep) {
        std::unique_ptr<Tables>& slot = kept_tables[log2_of(count)][direction == 1 ? 1 : 0];
        if (!slot) slot = make_tables(count, direction);
        tables = slot.get();
    } else {
        made = make_tables(count, direction);
        tables = made.get();
    }
    if (tables == nullptr) {
        platform::print("malloc() error in fft function\n");
        return;
    }
    if (count < smallest_blocked) {
        small_fft(re, im, count, direction, *tables);
    } else {
        blocked_fft(re, im, count, direction, *tables);
    }
}

}  // namespace transform
