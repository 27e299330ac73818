#include "transform/fft_any.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "transform/fft.h"

namespace transform {
namespace {

constexpr long double exact_two_pi = 6.283185307179586476925286766559005768L;

// The radices the mixed-radix passes have butterflies for; a count with any
// other prime factor goes through the chirp-z convolution.
constexpr std::array<int, 5> odd_radices = {3, 5, 7, 11, 13};

bool is_power_of_two(std::size_t n) { return n > 0 && (n & (n - 1)) == 0; }

// e^(-2 pi i k / n) for 0 <= k < n, from the exact angle.
std::pair<double, double> root(std::uint64_t k, std::uint64_t n) {
    const long double angle = -exact_two_pi * static_cast<long double>(k) / static_cast<long double>(n);
    return {static_cast<double>(std::cos(angle)), static_cast<double>(std::sin(angle))};
}

// ---- The mixed-radix passes ----

// One pass of a Stockham transform: a sub-length of radix * m points at a
// stride of s. It reads x[q + s (p + t m)] and writes
// y[q + s (radix p + u)] = (the radix-point DFT of the t values)[u] * w^(p u).
struct Pass {
    int radix = 0;
    std::size_t m = 0;
    std::size_t s = 0;
    std::vector<double> twiddle_re;  // w^(p u) at (u - 1) m + p, u >= 1
    std::vector<double> twiddle_im;
};

struct MixedPlan {
    std::vector<Pass> passes;
    std::vector<double> work_re;
    std::vector<double> work_im;
};

// cos and sin of 2 pi k / R, k < R, for the odd butterflies.
struct RadixRoots {
    double c[13];
    double s[13];
};

RadixRoots make_radix_roots(int radix) {
    RadixRoots roots{};
    for (int k = 0; k < radix; ++k) {
        const long double angle = exact_two_pi * k / radix;
        roots.c[k] = static_cast<double>(std::cos(angle));
        roots.s[k] = static_cast<double>(std::sin(angle));
    }
    return roots;
}

const RadixRoots& radix_roots(int radix) {
    static const std::array<RadixRoots, 14> all = [] {
        std::array<RadixRoots, 14> table{};
        for (int r : odd_radices) table[static_cast<std::size_t>(r)] = make_radix_roots(r);
        return table;
    }();
    return all[static_cast<std::size_t>(radix)];
}

#define KORVANE_INLINE [[gnu::always_inline]] inline

// The vector helpers below are always inlined, so the note that a vector
// argument's ABI differs without AVX concerns no call that is made.
#pragma GCC diagnostic ignored "-Wpsabi"

// Four doubles at a time, in the compiler's vector type: the same
// additions and products as on one double, lane by lane, so the same bits.
typedef double Lanes __attribute__((vector_size(32)));

template <class T>
KORVANE_INLINE T splat(double x) {
    if constexpr (std::is_same_v<T, double>) {
        return x;
    } else {
        return T{x, x, x, x};
    }
}

template <class T>
KORVANE_INLINE T load(const double* p) {
    if constexpr (std::is_same_v<T, double>) {
        return *p;
    } else {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
}

template <class T>
KORVANE_INLINE void store(double* p, T v) {
    if constexpr (std::is_same_v<T, double>) {
        *p = v;
    } else {
        std::memcpy(p, &v, sizeof v);
    }
}

// b[u] = sum a[t] e^(-2 pi i t u / R).
template <int R, class T>
KORVANE_INLINE void butterfly(const T* ar, const T* ai, T* br, T* bi, const RadixRoots& roots) {
    if constexpr (R == 2) {
        br[0] = ar[0] + ar[1];
        bi[0] = ai[0] + ai[1];
        br[1] = ar[0] - ar[1];
        bi[1] = ai[0] - ai[1];
    } else if constexpr (R == 4) {
        const T s02r = ar[0] + ar[2], s02i = ai[0] + ai[2];
        const T d02r = ar[0] - ar[2], d02i = ai[0] - ai[2];
        const T s13r = ar[1] + ar[3], s13i = ai[1] + ai[3];
        const T d13r = ar[1] - ar[3], d13i = ai[1] - ai[3];
        br[0] = s02r + s13r;
        bi[0] = s02i + s13i;
        br[2] = s02r - s13r;
        bi[2] = s02i - s13i;
        br[1] = d02r + d13i;
        bi[1] = d02i - d13r;
        br[3] = d02r - d13i;
        bi[3] = d02i + d13r;
    } else if constexpr (R == 8) {
        // Two four-point transforms of the even and the odd points, joined
        // by the eighth roots of unity.
        const T e_r[4] = {ar[0], ar[2], ar[4], ar[6]}, e_i[4] = {ai[0], ai[2], ai[4], ai[6]};
        const T o_r[4] = {ar[1], ar[3], ar[5], ar[7]}, o_i[4] = {ai[1], ai[3], ai[5], ai[7]};
        T er[4], ei[4], orr[4], oi[4];
        butterfly<4, T>(e_r, e_i, er, ei, roots);
        butterfly<4, T>(o_r, o_i, orr, oi, roots);
        const T c = splat<T>(0.70710678118654752440), minus_c = splat<T>(-0.70710678118654752440);
        // o[1] e^(-i pi/4), o[2] (-i), o[3] e^(-3 i pi/4)
        const T t1r = c * (orr[1] + oi[1]), t1i = c * (oi[1] - orr[1]);
        const T t2r = oi[2], t2i = -orr[2];
        const T t3r = c * (oi[3] - orr[3]), t3i = minus_c * (orr[3] + oi[3]);
        br[0] = er[0] + orr[0];
        bi[0] = ei[0] + oi[0];
        br[4] = er[0] - orr[0];
        bi[4] = ei[0] - oi[0];
        br[1] = er[1] + t1r;
        bi[1] = ei[1] + t1i;
        br[5] = er[1] - t1r;
        bi[5] = ei[1] - t1i;
        br[2] = er[2] + t2r;
        bi[2] = ei[2] + t2i;
        br[6] = er[2] - t2r;
        bi[6] = ei[2] - t2i;
        br[3] = er[3] + t3r;
        bi[3] = ei[3] + t3i;
        br[7] = er[3] - t3r;
        bi[7] = ei[3] - t3i;
    } else {
        // Odd R: the pairs t and R - t share a cosine and a sine of
        // opposite sign, which halves the products.
        constexpr int h = (R - 1) / 2;
        T sr[h + 1], si[h + 1], dr[h + 1], di[h + 1];
        T sum_r = ar[0], sum_i = ai[0];
#pragma GCC unroll 16
        for (int t = 1; t <= h; ++t) {
            sr[t] = ar[t] + ar[R - t];
            si[t] = ai[t] + ai[R - t];
            dr[t] = ar[t] - ar[R - t];
            di[t] = ai[t] - ai[R - t];
            sum_r += sr[t];
            sum_i += si[t];
        }
        br[0] = sum_r;
        bi[0] = sum_i;
#pragma GCC unroll 16
        for (int u = 1; u <= h; ++u) {
            T cr = ar[0], ci = ai[0], qr = splat<T>(0.0), qi = splat<T>(0.0);
#pragma GCC unroll 16
            for (int t = 1; t <= h; ++t) {
                const int k = (t * u) % R;
                const T c = splat<T>(roots.c[k]), s = splat<T>(roots.s[k]);
                cr += sr[t] * c;
                ci += si[t] * c;
                qr += dr[t] * s;
                qi += di[t] * s;
            }
            // b[u] = c - i q, b[R - u] = c + i q.
            br[u] = cr + qi;
            bi[u] = ci - qr;
            br[R - u] = cr - qi;
            bi[R - u] = ci + qr;
        }
    }
}

// The R values at from + t * stride, t < R.
template <int R, class T>
KORVANE_INLINE void gather(const double* from_r, const double* from_i, std::size_t stride, T* ar, T* ai) {
#pragma GCC unroll 16
    for (int t = 0; t < R; ++t) {
        ar[t] = load<T>(from_r + static_cast<std::size_t>(t) * stride);
        ai[t] = load<T>(from_i + static_cast<std::size_t>(t) * stride);
    }
}

// The first pass, with a stride of 1: one butterfly per twiddle, so the
// loop runs over the twiddles, four at a time; each of the four results
// goes to its own place R apart.
template <int R>
KORVANE_INLINE void run_first_pass(const Pass& pass, const double* __restrict xr, const double* __restrict xi,
                                   double* __restrict yr, double* __restrict yi, const RadixRoots& roots) {
    const std::size_t m = pass.m;
    const double* twr = pass.twiddle_re.data();
    const double* twi = pass.twiddle_im.data();
    std::size_t p = 0;
    for (; p + 4 <= m; p += 4) {
        Lanes ar[R], ai[R], br[R], bi[R];
        gather<R>(xr + p, xi + p, m, ar, ai);
        butterfly<R>(ar, ai, br, bi, roots);
#pragma GCC unroll 16
        for (int u = 1; u < R; ++u) {
            const Lanes wr = load<Lanes>(twr + static_cast<std::size_t>(u - 1) * m + p);
            const Lanes wi = load<Lanes>(twi + static_cast<std::size_t>(u - 1) * m + p);
            const Lanes r = br[u] * wr - bi[u] * wi;
            bi[u] = br[u] * wi + bi[u] * wr;
            br[u] = r;
        }
        for (int lane = 0; lane < 4; ++lane) {
#pragma GCC unroll 16
            for (int u = 0; u < R; ++u) {
                yr[R * (p + static_cast<std::size_t>(lane)) + static_cast<std::size_t>(u)] = br[u][lane];
                yi[R * (p + static_cast<std::size_t>(lane)) + static_cast<std::size_t>(u)] = bi[u][lane];
            }
        }
    }
    for (; p < m; ++p) {
        double ar[R], ai[R], br[R], bi[R];
        gather<R>(xr + p, xi + p, m, ar, ai);
        butterfly<R>(ar, ai, br, bi, roots);
        yr[R * p] = br[0];
        yi[R * p] = bi[0];
#pragma GCC unroll 16
        for (int u = 1; u < R; ++u) {
            const double wr = twr[static_cast<std::size_t>(u - 1) * m + p];
            const double wi = twi[static_cast<std::size_t>(u - 1) * m + p];
            yr[R * p + static_cast<std::size_t>(u)] = br[u] * wr - bi[u] * wi;
            yi[R * p + static_cast<std::size_t>(u)] = br[u] * wi + bi[u] * wr;
        }
    }
}

// One run of butterflies at q that share the twiddles w (none: all 1), T
// wide; outputs s apart.
template <int R, class T>
KORVANE_INLINE void butterflies_at(const double* in_r, const double* in_i, std::size_t in_stride, double* out_r,
                                   double* out_i, std::size_t s, const T* wr, const T* wi, const RadixRoots& roots) {
    T ar[R], ai[R], br[R], bi[R];
    gather<R>(in_r, in_i, in_stride, ar, ai);
    butterfly<R>(ar, ai, br, bi, roots);
    store(out_r, br[0]);
    store(out_i, bi[0]);
#pragma GCC unroll 16
    for (int u = 1; u < R; ++u) {
        const std::size_t at = static_cast<std::size_t>(u) * s;
        if (wr == nullptr) {
            store(out_r + at, br[u]);
            store(out_i + at, bi[u]);
        } else {
            store(out_r + at, br[u] * wr[u] - bi[u] * wi[u]);
            store(out_i + at, br[u] * wi[u] + bi[u] * wr[u]);
        }
    }
}

// A pass after the first: for each twiddle, a run of s butterflies that
// share it, four at a time (the last pass's twiddle is 1).
template <int R>
KORVANE_INLINE void run_later_pass(const Pass& pass, const double* __restrict xr, const double* __restrict xi,
                                   double* __restrict yr, double* __restrict yi, const RadixRoots& roots) {
    const std::size_t m = pass.m, s = pass.s;
    const double* twr = pass.twiddle_re.data();
    const double* twi = pass.twiddle_im.data();
    for (std::size_t p = 0; p < m; ++p) {
        double wr[R] = {}, wi[R] = {};
        Lanes lanes_r[R] = {}, lanes_i[R] = {};
#pragma GCC unroll 16
        for (int u = 1; u < R && m > 1; ++u) {
            wr[u] = twr[static_cast<std::size_t>(u - 1) * m + p];
            wi[u] = twi[static_cast<std::size_t>(u - 1) * m + p];
            lanes_r[u] = splat<Lanes>(wr[u]);
            lanes_i[u] = splat<Lanes>(wi[u]);
        }
        const double* in_r = xr + s * p;
        const double* in_i = xi + s * p;
        double* out_r = yr + s * R * p;
        double* out_i = yi + s * R * p;
        const bool last = m == 1;
        std::size_t q = 0;
        for (; q + 4 <= s; q += 4) {
            butterflies_at<R, Lanes>(in_r + q, in_i + q, s * m, out_r + q, out_i + q, s, last ? nullptr : lanes_r,
                                     lanes_i, roots);
        }
        for (; q < s; ++q) {
            butterflies_at<R, double>(in_r + q, in_i + q, s * m, out_r + q, out_i + q, s, last ? nullptr : wr, wi,
                                      roots);
        }
    }
}

template <int R>
KORVANE_INLINE void run_pass(const Pass& pass, const double* xr, const double* xi, double* yr,
                             double* yi) {
    const RadixRoots& roots = radix_roots(R % 2 == 1 ? R : 3);
    if (pass.s == 1 && pass.m > 1) {
        run_first_pass<R>(pass, xr, xi, yr, yi, roots);
    } else {
        run_later_pass<R>(pass, xr, xi, yr, yi, roots);
    }
}

// Clones for AVX2 and for any x86-64: the same additions and products in
// the same order, so the same bits, only more of them at a time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KORVANE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KORVANE_CLONES
#endif

KORVANE_CLONES void dispatch_pass(const Pass& pass, const double* xr, const double* xi, double* yr,
                                  double* yi) {
    switch (pass.radix) {
        case 2: run_pass<2>(pass, xr, xi, yr, yi); break;
        case 3: run_pass<3>(pass, xr, xi, yr, yi); break;
        case 4: run_pass<4>(pass, xr, xi, yr, yi); break;
        case 5: run_pass<5>(pass, xr, xi, yr, yi); break;
        case 8: run_pass<8>(pass, xr, xi, yr, yi); break;
        case 7: run_pass<7>(pass, xr, xi, yr, yi); break;
        case 11: run_pass<11>(pass, xr, xi, yr, yi); break;
        case 13: run_pass<13>(pass, xr, xi, yr, yi); break;
        default: break;
    }
}

// The radices of n: the eights, a four or a two, then the odd ones, so
// that every pass after the first has a stride that is a multiple of four
// wherever n is (the passes then run four butterflies at a time); empty
// when a prime factor above 13 is left.
std::vector<int> radices_of(std::size_t n) {
    std::vector<int> radices;
    while (n % 8 == 0) {
        radices.push_back(8);
        n /= 8;
    }
    if (n % 4 == 0) {
        radices.push_back(4);
        n /= 4;
    }
    if (n % 2 == 0) {
        radices.push_back(2);
        n /= 2;
    }
    for (int r : odd_radices) {
        while (n % static_cast<std::size_t>(r) == 0) {
            radices.push_back(r);
            n /= static_cast<std::size_t>(r);
        }
    }
    if (n != 1) radices.clear();
    return radices;
}

MixedPlan make_mixed_plan(std::size_t n) {
    MixedPlan plan;
    std::size_t sub = n, s = 1;
    for (int radix : radices_of(n)) {
        Pass pass;
        pass.radix = radix;
        pass.m = sub / static_cast<std::size_t>(radix);
        pass.s = s;
        if (pass.m > 1) {
            const std::size_t size = static_cast<std::size_t>(radix - 1) * pass.m;
            pass.twiddle_re.resize(size);
            pass.twiddle_im.resize(size);
            for (int u = 1; u < radix; ++u) {
                for (std::size_t p = 0; p < pass.m; ++p) {
                    const auto [c, si] = root((p * static_cast<std::size_t>(u)) % sub, sub);
                    pass.twiddle_re[static_cast<std::size_t>(u - 1) * pass.m + p] = c;
                    pass.twiddle_im[static_cast<std::size_t>(u - 1) * pass.m + p] = si;
                }
            }
        }
        plan.passes.push_back(std::move(pass));
        sub /= static_cast<std::size_t>(radix);
        s *= static_cast<std::size_t>(radix);
    }
    plan.work_re.resize(n);
    plan.work_im.resize(n);
    return plan;
}

// The forward transform of n points in place, through the plan's work area.
void mixed_forward(MixedPlan& plan, double* re, double* im, std::size_t n) {
    double* from_r = re;
    double* from_i = im;
    double* to_r = plan.work_re.data();
    double* to_i = plan.work_im.data();
    for (const Pass& pass : plan.passes) {
        dispatch_pass(pass, from_r, from_i, to_r, to_i);
        std::swap(from_r, to_r);
        std::swap(from_i, to_i);
    }
    if (from_r != re) {
        std::copy(from_r, from_r + n, re);
        std::copy(from_i, from_i + n, im);
    }
}

// ---- The chirp-z convolution ----

// X[k] = w[k] sum a[j] conj(w[k - j]), a[j] = x[j] w[j], w[k] = e^(-pi i k^2 / n):
// a cyclic convolution of a padded length of at least 2n - 1, done by
// three transforms of it (the kernel's made once).
struct ChirpPlan {
    std::size_t padded = 0;
    std::vector<double> chirp_re, chirp_im;    // w[k], k < n
    std::vector<double> kernel_re, kernel_im;  // the transform of conj(w), wrapped
    std::vector<double> work_re, work_im;
    std::unique_ptr<MixedPlan> inner;  // where the padded length is not a power of two
};

// The smallest 2^a 3^b 5^c at least n: the convolution's length, as
// short as the mixed-radix passes take it.
std::size_t smooth_at_least(std::size_t n) {
    std::size_t best = std::bit_ceil(n);
    for (std::size_t five = 1; five < best; five *= 5) {
        for (std::size_t three = five; three < best; three *= 3) {
            std::size_t m = three;
            while (m < n) m *= 2;
            best = std::min(best, m);
        }
    }
    return best;
}

// The padded work area's forward transform, or with `swapped` its
// unscaled inverse (the forward transform with the parts swapped): the
// kernel carries the 1/M instead.
bool padded_transform(ChirpPlan& plan, bool swapped) {
    std::vector<double>& re = swapped ? plan.work_im : plan.work_re;
    std::vector<double>& im = swapped ? plan.work_re : plan.work_im;
    if (plan.inner == nullptr) return fft(re, im, plan.padded, Direction::forward) == FftOutcome::done;
    mixed_forward(*plan.inner, re.data(), im.data(), plan.padded);
    return true;
}

bool make_chirp_plan(std::size_t n, ChirpPlan& plan) {
    const std::size_t padded = smooth_at_least(2 * n - 1);
    if (!is_power_of_two(padded)) plan.inner = std::make_unique<MixedPlan>(make_mixed_plan(padded));
    plan.padded = padded;
    plan.chirp_re.resize(n);
    plan.chirp_im.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        // k^2 mod 2n keeps the angle small and exact.
        const std::uint64_t square = (static_cast<std::uint64_t>(k) * k) % (2 * n);
        const auto [c, s] = root(square, 2 * n);
        plan.chirp_re[k] = c;
        plan.chirp_im[k] = s;
    }
    plan.work_re.assign(padded, 0.0);
    plan.work_im.assign(padded, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        plan.work_re[k] = plan.chirp_re[k];
        plan.work_im[k] = -plan.chirp_im[k];
        if (k > 0) {
            plan.work_re[padded - k] = plan.chirp_re[k];
            plan.work_im[padded - k] = -plan.chirp_im[k];
        }
    }
    if (!padded_transform(plan, false)) return false;
    plan.kernel_re = plan.work_re;
    plan.kernel_im = plan.work_im;
    const auto m = static_cast<double>(padded);
    for (std::size_t k = 0; k < padded; ++k) {
        plan.kernel_re[k] /= m;
        plan.kernel_im[k] /= m;
    }
    return true;
}

bool chirp_forward(ChirpPlan& plan, double* re, double* im, std::size_t n) {
    double* wr = plan.work_re.data();
    double* wi = plan.work_im.data();
    const double* cr = plan.chirp_re.data();
    const double* ci = plan.chirp_im.data();
    for (std::size_t k = 0; k < n; ++k) {
        wr[k] = re[k] * cr[k] - im[k] * ci[k];
        wi[k] = re[k] * ci[k] + im[k] * cr[k];
    }
    std::fill(wr + n, wr + plan.padded, 0.0);
    std::fill(wi + n, wi + plan.padded, 0.0);
    if (!padded_transform(plan, false)) return false;
    const double* kr = plan.kernel_re.data();
    const double* ki = plan.kernel_im.data();
    for (std::size_t k = 0; k < plan.padded; ++k) {
        const double r = wr[k] * kr[k] - wi[k] * ki[k];
        wi[k] = wr[k] * ki[k] + wi[k] * kr[k];
        wr[k] = r;
    }
    if (!padded_transform(plan, true)) return false;
    for (std::size_t k = 0; k < n; ++k) {
        re[k] = wr[k] * cr[k] - wi[k] * ci[k];
        im[k] = wr[k] * ci[k] + wi[k] * cr[k];
    }
    return true;
}

// ---- The kept plans ----

struct Plan {
    std::size_t count = 0;
    std::unique_ptr<MixedPlan> mixed;
    std::unique_ptr<ChirpPlan> chirp;
};

// The most recently used first.
constexpr std::size_t kept_plans = 4;
std::vector<Plan>& plans() {
    static std::vector<Plan> kept;
    return kept;
}

Plan* plan_for(std::size_t n) {
    std::vector<Plan>& kept = plans();
    const auto found = std::find_if(kept.begin(), kept.end(), [n](const Plan& p) { return p.count == n; });
    if (found != kept.end()) {
        std::rotate(kept.begin(), found, found + 1);
        return &kept.front();
    }
    try {
        Plan plan;
        plan.count = n;
        if (radices_of(n).empty()) {
            plan.chirp = std::make_unique<ChirpPlan>();
            if (!make_chirp_plan(n, *plan.chirp)) return nullptr;
        } else {
            plan.mixed = std::make_unique<MixedPlan>(make_mixed_plan(n));
        }
        if (kept.size() == kept_plans) kept.pop_back();
        kept.insert(kept.begin(), std::move(plan));
        return &kept.front();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool forward(Plan& plan, double* re, double* im, std::size_t n) {
    if (plan.mixed != nullptr) {
        mixed_forward(*plan.mixed, re, im, n);
        return true;
    }
    return chirp_forward(*plan.chirp, re, im, n);
}

}  // namespace

FftOutcome fft_any(std::span<double> re, std::span<double> im, std::size_t count, Direction direction) {
    if (count == 0 || count > fft_max_count || re.size() < count || im.size() < count) {
        return FftOutcome::refused;
    }
    if (is_power_of_two(count)) return fft(re, im, count, direction);
    Plan* plan = plan_for(count);
    if (plan == nullptr) return FftOutcome::no_tables;
    if (direction == Direction::forward) {
        return forward(*plan, re.data(), im.data(), count) ? FftOutcome::done : FftOutcome::no_tables;
    }
    // The inverse is the forward transform with the parts swapped, then
    // 1/N, as a product (one rounding more than a quotient, and far quicker).
    if (!forward(*plan, im.data(), re.data(), count)) return FftOutcome::no_tables;
    const double scale = 1.0 / static_cast<double>(count);
    for (std::size_t k = 0; k < count; ++k) {
        re[k] *= scale;
        im[k] *= scale;
    }
    return FftOutcome::done;
}

bool fft_any_uses_chirp(std::size_t count) {
    return count > 0 && !is_power_of_two(count) && radices_of(count).empty();
}

void fft_any_forget_plans() { plans().clear(); }

}  // namespace transform
