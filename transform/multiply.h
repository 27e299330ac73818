// Point-by-point product of two data files.
#pragma once

#include <vector>

namespace datafile {
struct TextStream;
}

namespace transform {

// The products are one block whose byte size, count * 8, must fit 16 bits.
constexpr int max_products = 8191;

// `count` products of the values that follow the two headers (read by
// datafile/product_file.h: past its end an input repeats its last value).
std::vector<double> read_products(datafile::TextStream& first, datafile::TextStream& second, int count);

}  // namespace transform
