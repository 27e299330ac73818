#include "output/scaling.h"

#include <algorithm>
#include <cmath>

namespace output {
namespace {

// The position is kept in floating point until it is clamped, so that a
// value far outside the range (or beyond 16 bits) clamps like any other.
std::int16_t place(double offset, double factor, DeviceRange range) {
    const double low = std::min(range.first, range.last);
    const double high = std::max(range.first, range.last);
    const double position = std::trunc(offset * factor + range.first);
    // A NaN value (a data file may hold one) has no place; it goes to the
    // low end of the range rather than into an undefined conversion.
    if (std::isnan(position)) return range.first;
    return static_cast<std::int16_t>(std::clamp(position, low, high));
}

}  // namespace

std::int16_t scale_value(double x, double lo, double hi, DeviceRange range) {
    const int difference = range.last - range.first;
    const double factor = difference / (hi - lo);
    return place(x - lo, factor, range);
}

std::int16_t scale_index(long long i, long long i0, long long i1, DeviceRange range) {
    const int difference = range.last - range.first;
    const double factor = static_cast<double>(difference) / static_cast<double>(i1 - i0);
    return place(static_cast<double>(i - i0), factor, range);
}

}  // namespace output
