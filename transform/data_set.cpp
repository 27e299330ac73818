/*
 * Lays the two components out in one owned heap block and points two spans into it. Moving the
 * returned set keeps the spans valid, since the block itself stays put.
 */
#include "transform/data_set.h"

#include <algorithm>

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
    // Rounding up to whole lines keeps the second component aligned too: for 10 points, 2 lines
    // give 16 doubles, and the gap of 48 more puts it at 64.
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

}  // namespace transform
