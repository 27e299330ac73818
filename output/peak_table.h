// The table of a correlation's peaks as the printer stream receives it.
#pragma once

#include <string>
#include <vector>

#include "transform/correlation_peaks.h"

namespace output {

// The four heading lines and the rows, three entries to a line. Values are
// divided by the first (largest) one; when that is 0.0 they are shown as
// they are.
std::string peak_table_text(const std::vector<transform::Peak>& peaks, double interval, int precision);

}  // namespace output
