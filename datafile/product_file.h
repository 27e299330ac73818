// The reads and the file of the product of two data files, as the menus'
// multiply makes them: the counts and values read one at a time from each
// input, the product file written with "%f".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace datafile {

struct TextStream;

// The header's count (a plain integer; the minimum and maximum after it
// are skipped as "%*f" skips them), or nothing when it cannot be read.
std::optional<int> read_product_count(TextStream& stream);
// The same with any whole number, negative or too large for an int (held
// at the range of a long long): the command line's, which names what is
// wrong with it.
std::optional<long long> read_wide_product_count(TextStream& stream);

// One input's values after its header, each read as "%lf" reads it. From
// the first value that does not read on (the end, or text that is no
// number), the input repeats its last value read (0.0 when it had none):
// once a read has failed the file counts as ended, since a failed "%lf"
// may have taken the start of a word ("n" of "n5"), and the number after
// it must not come back.
struct ProductValues {
    TextStream& stream;
    double last = 0.0;
    bool ended = false;
};
double next_product_value(ProductValues& values);

// The output file: "%d %f %f\n" with count, minimum and maximum, then "%f\n"
// for each product.
std::string product_file_text(const std::vector<double>& products);

}  // namespace datafile
