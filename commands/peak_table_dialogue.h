// The offer of a printed table of a correlation's peaks.
#pragma once

#include <cstddef>
#include <span>

namespace commands {

// Offers the table for a correlation with lag 0 at index count/2, asks for
// the sampling interval and prints the table: true when it reached the
// printer. `precision` is the initialization file's number of digits.
bool correlation_peaks(std::span<const double> correlation, std::size_t count, int precision);

}  // namespace commands
