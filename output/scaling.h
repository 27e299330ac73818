// Mapping a point's index and value onto device coordinates.
#pragma once

#include <cstdint>

namespace output {

// The device coordinates of the low (first) and high (last) end of a range;
// first may be the larger, as on the screen where rows grow downward.
struct DeviceRange {
    std::int16_t first = 0;
    std::int16_t last = 0;
};

// Requires lo != hi. Truncates toward zero and clamps into the range.
std::int16_t scale_value(double x, double lo, double hi, DeviceRange range);
// Requires i0 != i1.
std::int16_t scale_index(long long i, long long i0, long long i1, DeviceRange range);

}  // namespace output
