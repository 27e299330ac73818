/*
 * Builds the cosine, sine and twiddle tables for a power-of-two count when they are first asked
 * for, and hands out raw pointers to the kept ones after that. fft_tables finds or makes the
 * count's angles, then derives a direction's signed tables from them; fft_large_tables splits a
 * larger count into two smaller ones and gets their tables through fft_tables. The slots are
 * shared by the whole file and filled without a lock, so calls must not overlap. Pointers handed
 * out for directions -1 and +1 last until forget_tables, which set_table_allocation also runs.
 */
#include "transform/fft_tables.h"

#include <array>
#include <cmath>
#include <new>

#include "transform/two_pi.h"

namespace transform {
namespace detail {
namespace {

constexpr int largest_log2 = 14;  // 16384, the largest power of two in 16 bits

// The trailing () zero-fills the array, and nothrow turns a refusal into a null pointer, which
// make_angles tests for. The table number is ignored here.
std::unique_ptr<double[]> heap_table(std::size_t size, int) {
    return std::unique_ptr<double[]>(new (std::nothrow) double[size]());
}

TableAllocation allocate_table = heap_table;

// The angles per count, the tables per count and direction (== +1), and
// the one slot of a direction other than -1 and +1.
std::array<std::unique_ptr<FftAngles>, largest_log2 + 1> kept_angles;
// Each kept set points at the angles of the same index, so those must outlive it.
std::array<std::array<std::unique_ptr<FftTables>, 2>, largest_log2 + 1> kept_tables;
std::unique_ptr<FftTables> other_direction;

// Mirrors the low `bits` bits: 3 in four bits, 0011, becomes 1100, which is 12. With no bits the
// result is 0.
int reverse_bits(int value, int bits) {
    int reversed = 0;
    for (int i = 0; i < bits; ++i) reversed |= ((value >> i) & 1) << (bits - 1 - i);
    return reversed;
}

// Lists each swap of a block with its bit-reversed partner once, from its lower member; a block
// that is its own mirror is paired with itself. Count 64 has blocks 0 to 3 and gives (0,0), (1,2),
// (3,3).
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
    // The total must match what fill_pass_twiddles writes, as it sizes the store. Count 32 has
    // five stages: 8 for the odd stage, then 6 * 8 = 48 at h = 8, so 56.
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
    // Writes four cosines, then four signed sines. The index stays below count / 2, where the
    // tables end: for count 64, put(8, 4) has step 4 and reads entries 16, 20, 24 and 28.
    auto put = [&](int h, int l) {
        const int step = count / (2 * h);
        const int m = l * step;
        for (int i = 0; i < 4; ++i) *out++ = angles.cosines[m + i * step];
        for (int i = 0; i < 4; ++i) *out++ = angles.sines[m + i * step] * direction;
    };
    int h = 4;
    // A turn of the loop below covers the stages h and 2h, so an odd number of stages leaves one
    // over, which is written first.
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
        // Four spare doubles are 32 bytes, enough for std::align to move the start up to the
        // boundary. The store must not be resized afterwards, since twiddles points into it.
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

constexpr int largest_large_log2 = 24;

std::array<std::array<std::unique_ptr<FftLargeTables>, 2>, largest_large_log2 + 1> kept_large;

// (cos, direction x sin) of e 2 pi / count for e = 0 .. size-1, times `scale`.
void put_roots(std::vector<double>& out, std::size_t count, std::size_t size, std::size_t scale,
               std::int16_t direction) {
    const double w = two_pi / static_cast<double>(count);
    out.resize(2 * size);
    for (std::size_t e = 0; e < size; ++e) {
        const double angle = static_cast<double>(e * scale) * w;
        out[2 * e] = std::cos(angle);
        out[2 * e + 1] = std::sin(angle) * direction;
    }
}

// Splits count into block_count * row_count, the block taking the extra stage when their number is
// odd: 8192 = 2^13 becomes 128 * 64. At 2^24 both are 4096, so the casts to 16 bits lose nothing.
// Heap exceptions pass through to fft_large_tables.
std::unique_ptr<FftLargeTables> make_large_tables(std::size_t count, std::int16_t direction) {
    const int stages = std::countr_zero(count);
    const int row_stages = stages / 2;
    auto t = std::make_unique<FftLargeTables>();
    t->block_count = 1 << (stages - row_stages);
    t->row_count = 1 << row_stages;
    t->block = fft_tables(static_cast<std::int16_t>(t->block_count), direction);
    const FftTables* rows = fft_tables(static_cast<std::int16_t>(t->row_count), direction);
    if (t->block == nullptr || rows == nullptr) return nullptr;
    // Only the angles are taken, which carry no direction; the signed sines are therefore made
    // separately below.
    t->rows = rows->angles;
    const std::size_t row_count = static_cast<std::size_t>(t->row_count);
    t->row_residue.resize(row_count);
    for (int m = 0; m < t->row_count; ++m) t->row_residue[m] = reverse_bits(m, row_stages);
    t->row_sines.resize(row_count / 2);
    for (std::size_t k = 0; k < row_count / 2; ++k) t->row_sines[k] = t->rows->sines[k] * direction;
    // w_N^(r j), r < M, j < 8: eight real parts, then eight imaginary parts.
    constexpr std::size_t width = 8;
    t->row_steps.resize(2 * width * row_count);
    const double w = two_pi / static_cast<double>(count);
    for (std::size_t r = 0; r < row_count; ++r) {
        for (std::size_t j = 0; j < width; ++j) {
            const double angle = static_cast<double>(r * j) * w;
            // Row r starts at 16 r: for r = 3 and j = 2 the cosine of 6 w goes to entry 50 and the
            // sine to 58.
            t->row_steps[2 * width * r + j] = std::cos(angle);
            t->row_steps[2 * width * r + width + j] = std::sin(angle) * direction;
        }
    }
    // Two short tables stand in for one of count entries, as a root's exponent splits into high
    // and low bits. For 8192, fine_bits is 7, giving 128 fine and 64 coarse roots; exponent 1000
    // is 7 * 128 + 104.
    t->fine_bits = (stages + 1) / 2;
    const std::size_t fine_size = std::size_t{1} << t->fine_bits;
    put_roots(t->fine, count, fine_size, 1, direction);
    put_roots(t->coarse, count, count / fine_size, fine_size, direction);
    const std::size_t buffer = width * row_count;
    t->buffer_store.resize(2 * buffer + 8);
    void* start = t->buffer_store.data();
    std::size_t room = t->buffer_store.size() * sizeof(double);
    start = std::align(64, 2 * buffer * sizeof(double), start, room);
    t->buffer_re = static_cast<double*>(start);
    // The first half is a multiple of 64 bytes long, so the second array starts on the same
    // boundary.
    t->buffer_im = t->buffer_re + buffer;
    return t;
}

}  // namespace

const FftLargeTables* fft_large_tables(std::size_t count, std::int16_t direction) {
    const auto size = static_cast<std::size_t>(std::countr_zero(count));
    // A count of 0 has 64 trailing zero bits and so ends here as well.
    if (size >= kept_large.size()) return nullptr;
    std::unique_ptr<FftLargeTables>& tables = kept_large[size][direction == 1 ? 1 : 0];
    if (!tables) {
        try {
            tables = make_large_tables(count, direction);
        } catch (const std::bad_alloc&) {
            tables = nullptr;
        }
    }
    return tables.get();
}

const FftTables* fft_tables(std::int16_t count, std::int16_t direction) {
    const int size = log2_of(count);
    std::unique_ptr<FftAngles>& angles = kept_angles[size];
    // A failed attempt leaves the slot empty, so the next call tries again. The count must be a
    // power of two up to 16384, because its logarithm indexes the array unchecked.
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
    // Holders of pointers go before what they point at: the large tables refer to both kept_tables
    // and kept_angles.
    for (auto& slot : kept_large) slot = {};
    other_direction = nullptr;
    for (auto& slot : kept_tables) slot = {};
    for (auto& slot : kept_angles) slot = nullptr;
}

TableAllocation set_table_allocation(TableAllocation allocation) {
    const TableAllocation replaced = allocate_table;
    // Null brings back the heap. Dropping the tables makes later calls use the new source, and
    // ends the life of every pointer handed out before.
    allocate_table = allocation != nullptr ? allocation : heap_table;
    forget_tables();
    return replaced;
}

}  // namespace detail
}  // namespace transform
