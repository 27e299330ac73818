#include "transform/fft.h"

#include <algorithm>
#include <array>
#include <bit>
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

// What both directions of a count read: C[k] = cos(k w) and sin(k w) for
// k < N/2 (the butterflies never read further), and the blocked passes'
// block pairs. Forward and inverse differ only in the sign of the sine,
// and direction x sin(k w) is exactly -sin(k w) or sin(k w).
struct Angles {
    std::vector<double> cosines;
    std::vector<double> sines;         // sin(k w), before the direction
    std::vector<std::uint16_t> pairs;  // FftWork::pairs
};

// One count and direction: below 16 points S[k] = direction x sin(k w) for
// the plain loops, from 16 up the twiddles of the later passes (on a
// 32-byte boundary), which hold the same products.
struct Tables {
    const Angles* angles = nullptr;
    std::vector<double> sines;
    std::vector<double> twiddle_store;
    const double* twiddles = nullptr;
};

// Made on a count's first call and kept for every later one: the angles per
// count, the tables per count and direction (== +1).
std::array<std::unique_ptr<Angles>, largest_log2 + 1> kept_angles;
std::array<std::array<std::unique_ptr<Tables>, 2>, largest_log2 + 1> kept_tables;

// One table of `size` doubles (std::bad_alloc when the heap refuses); false
// when the test seam fails it: `which` is 1 for the cosines, 2 the sines.
bool allocate_table(std::vector<double>& table, std::size_t size, int which) {
    if (failing_table == which) return false;
    table.resize(size);
    return true;
}

// count is a power of two.
int log2_of(int count) { return std::countr_zero(static_cast<unsigned>(count)); }

int reverse_bits(int value, int bits) {
    int reversed = 0;
    for (int i = 0; i < bits; ++i) reversed |= ((value >> i) & 1) << (bits - 1 - i);
    return reversed;
}

void make_pairs(std::vector<std::uint16_t>& pairs, int count) {
    const int middle_bits = log2_of(count) - 4;
    for (int b = 0; b < count / 16; ++b) {
        const int reversed = reverse_bits(b, middle_bits);
        if (b > reversed) continue;
        pairs.push_back(static_cast<std::uint16_t>(b));
        pairs.push_back(static_cast<std::uint16_t>(reversed));
    }
}

// The cosine table first, then the sine table; empty when either cannot be
// had. Every argument k w is rounded to a double before sin and cos see it.
std::unique_ptr<Angles> make_angles(std::int16_t count) {
    const std::size_t half = static_cast<std::size_t>(count / 2);
    try {
        auto angles = std::make_unique<Angles>();
        if (!allocate_table(angles->cosines, half, 1) || !allocate_table(angles->sines, half, 2)) {
            return nullptr;
        }
        const double w = two_pi / count;
        for (std::size_t k = 0; k < half; ++k) {
            const double angle = static_cast<double>(k) * w;
            angles->sines[k] = std::sin(angle);
            angles->cosines[k] = std::cos(angle);
        }
        if (count >= smallest_blocked) make_pairs(angles->pairs, count);
        return angles;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The number of twiddles the later passes read, in FftWork::twiddles order.
std::size_t pass_twiddle_count(int count) {
    std::size_t total = 0;
    int h = 4;
    if (log2_of(count) % 2 == 1) {
        total += 8;
        h = 8;
    }
    for (; 4 * h <= count; h *= 4) total += 6 * static_cast<std::size_t>(h);
    return total;
}

// The twiddles of the later passes, copied from the tables in the order
// FftWork::twiddles gives; a stage at half-group size h reads entry l * N / (2h).
void fill_pass_twiddles(double* out, const Angles& angles, int count, std::int16_t direction) {
    auto put = [&](int h, int l) {
        const int step = count / (2 * h);
        const int m = l * step;
        for (int i = 0; i < 4; ++i) *out++ = angles.cosines[m + i * step];
        for (int i = 0; i < 4; ++i) *out++ = angles.sines[m + i * step] * direction;
    };
    int h = 4;
    if (log2_of(count) % 2 == 1) {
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
}

// A direction's tables from the count's angles; empty when the heap refuses.
std::unique_ptr<Tables> make_tables(const Angles& angles, std::int16_t count,
                                    std::int16_t direction) {
    try {
        auto t = std::make_unique<Tables>();
        t->angles = &angles;
        if (count < smallest_blocked) {
            t->sines.resize(angles.sines.size());
            for (std::size_t k = 0; k < t->sines.size(); ++k) t->sines[k] = angles.sines[k] * direction;
            return t;
        }
        const std::size_t size = pass_twiddle_count(count);
        t->twiddle_store.resize(size + 4);
        void* start = t->twiddle_store.data();
        std::size_t room = t->twiddle_store.size() * sizeof(double);
        start = std::align(32, size * sizeof(double), start, room);
        t->twiddles = static_cast<const double*>(start);
        fill_pass_twiddles(static_cast<double*>(start), angles, count, direction);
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
                    const double c = t.angles->cosines[m];
                    const double s = t.sines[m];
                    tr = re[u] * c - im[u] * s;
                    ti = re[u] * s + im[u] * c;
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
    work.cos_quarter = t.angles->cosines[count / 4];
    work.sin_quarter = t.angles->sines[count / 4] * direction;
    work.pairs = t.angles->pairs.data();
    work.pair_count = static_cast<int>(t.angles->pairs.size() / 2);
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

void fft_forget_tables() {
    for (auto& slot : kept_tables) slot = {};
    for (auto& slot : kept_angles) slot = nullptr;
}

void fft(std::span<double> re, std::span<double> im, std::int16_t count, std::int16_t direction) {
    if (!is_power_of_two(count) || re.size() < static_cast<std::size_t>(count) ||
        im.size() < static_cast<std::size_t>(count)) {
        return;
    }
    // Only the two designed directions are kept; a seam-made failure must
    // not be hidden behind tables kept from before.
    const bool keep = (direction == -1 || direction == 1) && failing_table == 0;
    std::unique_ptr<Angles> made_angles;
    std::unique_ptr<Tables> made_tables;
    const Tables* tables = nullptr;
    if (keep) {
        const int size = log2_of(count);
        if (!kept_angles[size]) kept_angles[size] = make_angles(count);
        std::unique_ptr<Tables>& slot = kept_tables[size][direction == 1 ? 1 : 0];
        if (!slot && kept_angles[size]) slot = make_tables(*kept_angles[size], count, direction);
        tables = slot.get();
    } else {
        made_angles = make_angles(count);
        if (made_angles) made_tables = make_tables(*made_angles, count, direction);
        tables = made_tables.get();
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
