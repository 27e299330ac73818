// The correlation peaks at lags 0 and up, sorted by descending value.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace transform {

struct Peak {
    double value = 0.0;     // the correlation at the peak
    int lag = 0;            // in sampling intervals: index - count/2
};

// The local maxima at lags 0 and up, in increasing lag order: strictly
// above the left neighbour and not below the right one. The last index has
// no right neighbour and is never a peak.
std::vector<Peak> find_peaks(std::span<const double> correlation, std::size_t count);

// The exchange sort by descending value; equal values are never exchanged
// with each other. Above 2048 peaks, more than the menus' 4096 points give,
// a stable sort: equal values in the order they came.
void sort_peaks(std::vector<Peak>& peaks);

// (output/peak_table.h writes the table.)

}  // namespace transform
