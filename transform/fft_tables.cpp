#include "transform/fft_tables.h"

#include <array>
#include <cmath>
#include <new>

#include "transform/two_pi.h"

namespace transform {
namespace detail {
namespace {

constexpr int largest_log2 = 14;  // 16384, the largest power of two in 16 bits

std::unique_ptr<double[]> heap_table(std::size_t size, int) {
    return std::unique_ptr<double[]>(new (std::nothrow) double[size]());
}

TableAllocation allocate_table = heap_table;

// The angles per count, the tables per count and direction (== +1), and
// the one slot of a direction other than -1 and +1.
std::array<std::unique_ptr<FftAngles>, largest_log2 + 1> kept_angles;
std::array<std::array<std::unique_ptr<FftTables>, 2>, largest_log2 + 1> kept_tables;
std::unique_ptr<FftTables> other_direction;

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
std::unique_ptr<FftAngles> make_angles(std::int16_t count) {
    const std::size_t half = static_cast<std::size_t>(count / 2);
    try {
        auto angles = std::make_unique<FftAngles>();
        angles->cosines = allocate_table(half, 1);
        if (!angles->cosines) return nullptr;
        angles->sines = allocate_table(half, 2);
        if (!angles->sines) return nullptr;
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
void fill_pass_twiddles(double* out, const FftAngles& angles, int count, std::int16_t direction) {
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
std::unique_ptr<FftTables> make_tables(const FftAngles& angles, std::int16_t count,
                                       std::int16_t direction) {
    try {
        auto t = std::make_unique<FftTables>();
        t->angles = &angles;
        if (count < smallest_blocked) {
            t->sines.resize(static_cast<std::size_t>(count / 2));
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

}  // namespace

const FftTables* fft_tables(std::int16_t count, std::int16_t direction) {
    const int size = log2_of(count);
    std::unique_ptr<FftAngles>& angles = kept_angles[size];
    if (!angles) angles = make_angles(count);
    if (!angles) return nullptr;
    if (direction != -1 && direction != 1) {
        other_direction = make_tables(*angles, count, direction);
        return other_direction.get();
    }
    std::unique_ptr<FftTables>& tables = kept_tables[size][direction == 1 ? 1 : 0];
    if (!tables) tables = make_tables(*angles, count, direction);
    return tables.get();
}

void forget_tables() {
    other_direction = nullptr;
    for (auto& slot : kept_tables) slot = {};
    for (auto& slot : kept_angles) slot = nullptr;
}

TableAllocation set_table_allocation(TableAllocation allocation) {
    const TableAllocation replaced = allocate_table;
    allocate_table = allocation != nullptr ? allocation : heap_table;
    forget_tables();
    return replaced;
}

}  // namespace detail
}  // namespace transform
