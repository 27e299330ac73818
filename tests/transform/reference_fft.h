// The straightforward radix-2 kernel the fast one must match bit for bit:
// the same scaling, permutation, tables and butterflies, one plain loop
// after another, with tables made afresh on every call. It is kept here,
// beside the tests, as their oracle for the exact bits.
#pragma once

#include <cstdint>
#include <span>

namespace transform_test {

// Same contract as transform::fft, without the allocation-failure path.
void reference_fft(std::span<double> re, std::span<double> im, std::int16_t count,
                   std::int16_t direction);

}  // namespace transform_test
