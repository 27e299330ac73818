// The FFT's twiddle tables, made on a count's first call and kept for every
// later one. Only fft.cpp reads them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace transform::detail {

// Counts below this go through the plain loops; the blocked passes need
// four index bits at each end.
constexpr int smallest_blocked = 16;

// What both directions of a count read: C[k] = cos(k w) and sin(k w) for
// k < N/2 (the butterflies never read further), and the blocked passes'
// block pairs. Forward and inverse differ only in the sign of the sine,
// and direction x sin(k w) is exactly -sin(k w) or sin(k w).
struct FftAngles {
    std::unique_ptr<double[]> cosines;
    std::unique_ptr<double[]> sines;   // sin(k w), before the direction
    std::vector<std::uint16_t> pairs;  // FftWork::pairs
};

// One count and direction: below 16 points S[k] = direction x sin(k w) for
// the plain loops, from 16 up the twiddles of the later passes (on a
// 32-byte boundary), which hold the same products.
struct FftTables {
    const FftAngles* angles = nullptr;
    std::vector<double> sines;
    std::vector<double> twiddle_store;
    const double* twiddles = nullptr;
};

// Counts above this take the large passes (fft_large_passes.h); up to it
// the results keep the bits of the straightforward kernel.
constexpr std::size_t largest_in_cache = 4096;
// The largest count fft takes (fft.h's fft_max_count): 16 Mi points.
constexpr std::size_t largest_count = std::size_t{1} << 24;

// What the large passes read for one count above 4096 and one direction
// (see FftLargeWork): the block length's and the row count's tables, and
// the twiddles of the step between them.
struct FftLargeTables {
    int block_count = 0;  // B
    int row_count = 0;    // M
    const FftTables* block = nullptr;
    const FftAngles* rows = nullptr;
    std::vector<int> row_residue;
    std::vector<double> row_sines;
    std::vector<double> row_steps;
    std::vector<double> coarse;
    std::vector<double> fine;
    int fine_bits = 0;
    // The column buffer, two arrays of M x 8 doubles on a 64-byte boundary.
    std::vector<double> buffer_store;
    double* buffer_re = nullptr;
    double* buffer_im = nullptr;
};

// The tables of a power of two count (1 to 16384) and a direction, or
// nullptr when the heap refuses them. Those of directions -1 and +1 are
// kept; any other direction's are made afresh at every call (no caller
// passes one) and live until the next such call.
const FftTables* fft_tables(std::int16_t count, std::int16_t direction);

// The large passes' tables of a power of two count above 4096 (up to
// largest_count) and a direction of -1 or +1, kept; nullptr when the heap
// refuses them.
const FftLargeTables* fft_large_tables(std::size_t count, std::int16_t direction);

// Where the cosine (table 1) and sine (table 2) tables of `size`
// zero-filled doubles come from; nullptr where the heap refuses. The
// program's seam fft_set_table_allocation reaches it here.
using TableAllocation = std::unique_ptr<double[]> (*)(std::size_t size, int table);
TableAllocation set_table_allocation(TableAllocation allocation);
// Drops every kept table.
void forget_tables();

// count is a power of two. Inline, so that where the passes are set up the
// compiler sees the stage count follow from the count.
inline int log2_of(int count) { return std::countr_zero(static_cast<unsigned>(count)); }

}  // namespace transform::detail
