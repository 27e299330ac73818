// A data set's two components as the commands hand them to the FFT: one
// block, 64-byte aligned, with the second component starting a few cache
// lines past the end of the first. Two arrays a power of two apart (as two
// separate heap arrays of 4096 doubles usually are) put re[i] and im[i] in
// the same cache set, and the largest transforms then run a quarter slower.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <vector>

namespace transform {

struct DataSetRelease {
    void operator()(double* block) const { ::operator delete(block, std::align_val_t{64}); }
};

struct DataSet {
    std::unique_ptr<double[], DataSetRelease> block;
    std::span<double> first;   // count doubles at the start of the block (or of adopted)
    std::span<double> second;  // count doubles, data_set_gap bytes past the cache line after first
    std::vector<double> adopted;  // the first component, where it was taken over from a reader
};

// The space between the components, in bytes: any few cache lines will do.
constexpr std::size_t data_set_gap = 384;

// count doubles of each component: the values of first and second (at
// most count of each), zeros after them and for an empty span. A block the
// heap refuses throws std::bad_alloc.
DataSet make_data_set(std::size_t count, std::span<const double> first = {},
                      std::span<const double> second = {});

// A data set whose first component is `values` itself (count of them, the
// vector grown with zeros where it is shorter), and whose second is count
// zeros placed data_set_gap bytes past first modulo a page, so that
// first[i] and second[i] still fall in different cache sets: a large
// input is then neither copied nor held twice.
DataSet adopt_data_set(std::vector<double>&& values, std::size_t count);

}  // namespace transform
