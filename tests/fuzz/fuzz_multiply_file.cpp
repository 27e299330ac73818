// The multiply command's reads on any two texts (the input split at its
// first NUL byte): the products against a plain reading of each file that
// stops at its first failed value, and the product file that would be
// written.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datafile/number_stream.h"
#include "datafile/product_file.h"
#include "transform/multiply.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using Stream = std::unique_ptr<std::FILE, FileCloser>;

// A read stream over the text; fmemopen takes no empty buffer.
Stream open_text(std::string& text) {
    if (text.empty()) return Stream(std::fopen("/dev/null", "r"));
    return Stream(fmemopen(text.data(), text.size(), "r"));
}

// The values after the header as "%lf" reads them one at a time, without
// the repetition rule: the reading stops at the first failure. The count
// is a plain integer, so the range starts right after its digits.
std::vector<double> plain_values(std::string& text) {
    Stream stream = open_text(text);
    int count = 0;
    if (std::fscanf(stream.get(), "%d", &count) < 1) return {};
    std::fscanf(stream.get(), " %*f %*f");
    std::vector<double> values;
    double value = 0.0;
    while (values.size() < static_cast<std::size_t>(transform::max_products) &&
           std::fscanf(stream.get(), "%lf", &value) == 1) {
        values.push_back(value);
    }
    return values;
}

// The i-th value a reader that repeats its last value gives.
double value_at(const std::vector<double>& values, std::size_t i) {
    if (values.empty()) return 0.0;
    return i < values.size() ? values[i] : values.back();
}

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    std::string first_text = input.substr(0, split);
    std::string second_text = split == std::string::npos ? std::string() : input.substr(split + 1);

    datafile::TextStream first = datafile::stream_over_text(first_text);
    datafile::TextStream second = datafile::stream_over_text(second_text);
    const std::optional<int> first_count = datafile::read_product_count(first);
    const std::optional<int> second_count = datafile::read_product_count(second);
    // As data_multiply goes on: equal counts in the range it accepts.
    if (!first_count || !second_count || *first_count != *second_count) return 0;
    const int count = *first_count;
    if (count < 1 || count > transform::max_products) return 0;

    const std::vector<double> products = transform::read_products(first, second, count);
    check(products.size() == static_cast<std::size_t>(count));
    const std::vector<double> a = plain_values(first_text);
    const std::vector<double> b = plain_values(second_text);
    for (std::size_t i = 0; i < products.size(); ++i) {
        check(same(products[i], value_at(a, i) * value_at(b, i)));
    }

    // The product file: a header line and one line per product, the count
    // first, every line ending in a line feed.
    const std::string text = datafile::product_file_text(products);
    check(!text.empty() && text.back() == '\n');
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    check(lines == products.size() + 1);
    check(std::atoi(text.c_str()) == count);
    return 0;
}
