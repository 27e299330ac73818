/*
 * Builds the storage behind two equal-length component spans, either copying both into one block
 * or taking over a vector for the first and allocating only the second. The spans own nothing and
 * stay valid only while their DataSet keeps those buffers.
 */
#include "transform/data_set.h"

#include <algorithm>
#include <cstdint>

namespace transform {
namespace {

constexpr std::size_t line_doubles = 64 / sizeof(double);

// The values there are, then zeros.
void fill_component(std::span<double> component, std::span<const double> values) {
    const std::size_t copied = std::min(values.size(), component.size());
    std::copy_n(values.begin(), copied, component.begin());
    std::fill(component.begin() + static_cast<std::ptrdiff_t>(copied), component.end(), 0.0);
}

}  // namespace

DataSet make_data_set(std::size_t count, std::span<const double> first,
                      std::span<const double> second) {
    const std::size_t n = count;
    const std::size_t lines = (n + line_doubles - 1) / line_doubles;
    // Ten values round up to 2 lines, 16 doubles, and the gap adds 48, so second starts at double
    // 64, again on a line boundary.
    const std::size_t second_at = lines * line_doubles + data_set_gap / sizeof(double);
    DataSet set;
    void* block = ::operator new((second_at + n) * sizeof(double), std::align_val_t{64});
    set.block.reset(static_cast<double*>(block));
    set.first = {set.block.get(), n};
    set.second = {set.block.get() + second_at, n};
    fill_component(set.first, first);
    fill_component(set.second, second);
    return set;
}

DataSet adopt_data_set(std::vector<double>&& values, std::size_t count) {
    constexpr std::size_t page = 4096;
    DataSet set;
    set.adopted = std::move(values);
    // Resizing can move the buffer, so it must precede the span and the address taken from it
    // below.
    set.adopted.resize(count, 0.0);
    set.first = {set.adopted.data(), count};
    // The second component's start: the first's place in its page plus the gap.
    void* block = ::operator new((count + page / sizeof(double)) * sizeof(double), std::align_val_t{64});
    set.block.reset(static_cast<double*>(block));
    const auto first_at = reinterpret_cast<std::uintptr_t>(set.adopted.data());
    const auto block_at = reinterpret_cast<std::uintptr_t>(block);
    // Unsigned wraparound is harmless because 4096 divides the range. With first 16 bytes into its
    // page and block 64, 336 bytes give offset 42; the offset never exceeds 511, so the spare page
    // suffices.
    const std::size_t offset = (first_at + data_set_gap - block_at) % page / sizeof(double);
    set.second = {set.block.get() + offset, count};
    std::fill(set.second.begin(), set.second.end(), 0.0);
    return set;
}

}  // namespace transform
