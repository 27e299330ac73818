/*
 * Reads the header and values of a product's inputs from a TextStream and builds the output file's
 * text in memory. The count is read first, which leaves the stream at the values.
 */
#include "datafile/product_file.h"

#include "datafile/data_file.h"
#include "datafile/number_stream.h"
#include "datafile/number_text.h"

namespace datafile {

std::optional<int> read_product_count(TextStream& stream) {
    // "%d %*f %*f": the count (a plain integer, as the data-file reader
    // takes it), the minimum and maximum skipped.
    int count = 0;
    if (!stream_read_count(stream, count)) return std::nullopt;
    double skipped = 0.0;
    // The maximum is tried only once the minimum was read; the count stands even when either
    // fails.
    if (stream_scan_double(stream, skipped)) stream_scan_double(stream, skipped);
    return count;
}

std::optional<long long> read_wide_product_count(TextStream& stream) {
    long long count = 0;
    if (!stream_read_wide_count(stream, count)) return std::nullopt;
    double skipped = 0.0;
    if (stream_scan_double(stream, skipped)) stream_scan_double(stream, skipped);
    return count;
}

double next_product_value(ProductValues& values) {
    double value = 0.0;
    // Once ended is set the stream is left alone: 2, 5, then a word give 2, 5, 5, 5.
    if (!values.ended && stream_scan_double(values.stream, value)) {
        values.last = value;
    } else {
        values.ended = true;
    }
    return values.last;
}

std::string product_file_text(const std::vector<double>& products) {
    double minimum = 0.0;
    double maximum = 0.0;
    find_min_max(products, products.size(), minimum, maximum);
    std::string text;
    append_formatted(text, "%zu %f %f\n", products.size(), minimum, maximum);
    // Six decimals are kept, so 0.0000001 is written as 0.000000.
    for (double product : products) append_formatted(text, "%f\n", product);
    return text;
}

}  // namespace datafile
