#include "transform/multiply.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "datafile/data_file.h"
#include "datafile/number_stream.h"
#include "datafile/number_text.h"

namespace transform {
namespace {

// One input's values. Once a read has failed the file counts as ended: a
// failed "%lf" may have taken the start of a word ("n" of "n5"), and the
// number after it must not come back.
struct ValueReader {
    datafile::TextStream& stream;
    double last = 0.0;  // stands for every value after the end
    bool ended = false;
};

double next_value(ValueReader& reader) {
    double value = 0.0;
    if (!reader.ended && datafile::stream_scan_double(reader.stream, value)) {
        reader.last = value;
    } else {
        reader.ended = true;
    }
    return reader.last;
}


}  // namespace

std::optional<int> read_product_count(datafile::TextStream& stream) {
    // "%d %*f %*f": the count (a plain integer, as the data-file reader
    // takes it), the minimum and maximum skipped.
    int count = 0;
    if (!datafile::stream_read_count(stream, count)) return std::nullopt;
    double skipped = 0.0;
    if (datafile::stream_scan_double(stream, skipped)) datafile::stream_scan_double(stream, skipped);
    return count;
}

std::optional<long long> read_wide_product_count(datafile::TextStream& stream) {
    long long count = 0;
    if (!datafile::stream_read_wide_count(stream, count)) return std::nullopt;
    double skipped = 0.0;
    if (datafile::stream_scan_double(stream, skipped)) datafile::stream_scan_double(stream, skipped);
    return count;
}

std::vector<double> read_products(datafile::TextStream& first, datafile::TextStream& second,
                                  int count) {
    std::vector<double> products(static_cast<std::size_t>(count));
    ValueReader first_values{first};
    ValueReader second_values{second};
    for (double& product : products) {
        const double a = next_value(first_values);
        product = a * next_value(second_values);
    }
    return products;
}

std::string product_file_text(const std::vector<double>& products) {
    double minimum = 0.0;
    double maximum = 0.0;
    datafile::find_min_max(products, products.size(), minimum, maximum);
    std::string text;
    datafile::append_formatted(text, "%zu %f %f\n", products.size(), minimum, maximum);
    for (double product : products) datafile::append_formatted(text, "%f\n", product);
    return text;
}

}  // namespace transform
