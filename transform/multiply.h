// Point-by-point product of two data files.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace datafile {
struct TextStream;
}

namespace transform {

// The products are one block whose byte size, count * 8, must fit 16 bits.
constexpr int max_products = 8191;

// The reads data_multiply makes, on any stream. The header's count (a
// plain integer; the minimum and maximum after it are skipped as "%*f"
// skips them), or nothing when it cannot be read.
std::optional<int> read_product_count(datafile::TextStream& stream);
// The same with any whole number, negative or too large for an int (the
// command line's, which names what is wrong with it).
std::optional<long long> read_wide_product_count(datafile::TextStream& stream);
// `count` products of the values that follow the two headers, each read as
// "%lf" reads it. From the first value that does not read on (the end, or
// text that is no number), a file repeats its last value read (0.0 when it
// had none).
std::vector<double> read_products(datafile::TextStream& first, datafile::TextStream& second,
                                  int count);
// The output file: "%d %f %f\n" with count, minimum and maximum, then "%f\n"
// for each product.
std::string product_file_text(const std::vector<double>& products);

}  // namespace transform
