// The multiply command's reads and its output text, on in-memory streams.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "transform/multiply.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using Stream = std::unique_ptr<std::FILE, FileCloser>;

Stream stream_of(std::string& text) { return Stream(fmemopen(text.data(), text.size(), "r")); }

std::vector<double> products_of(std::string first_text, std::string second_text) {
    Stream first = stream_of(first_text);
    Stream second = stream_of(second_text);
    std::optional<int> first_count = transform::read_product_count(first.get());
    std::optional<int> second_count = transform::read_product_count(second.get());
    EXPECT_TRUE(first_count && second_count && *first_count == *second_count);
    return transform::read_products(first.get(), second.get(), first_count.value_or(0));
}

TEST(MultiplyReads, ProductsOfTheValuesWhateverTheHeadersSay) {
    EXPECT_EQ(products_of("3 1 3\n1\n2\n3\n", "3 99 -99\n4\n-5\n6\n"),
              (std::vector<double>{4, -10, 18}));
    // The line structure is not needed, and further values are ignored.
    EXPECT_EQ(products_of("2 0 0 1.5 2 7", "2 0 0\n2\n\n4\n"), (std::vector<double>{3, 8}));
}

TEST(MultiplyReads, AFileThatRunsShortRepeatsItsLastValue) {
    struct Case {
        const char* first;
        const char* second;
        std::vector<double> products;
    };
    const Case cases[] = {
        {"4 0 0\n1\n2\n3\n4\n", "4 0 0\n1\n2\n3\n", {1, 4, 9, 12}},
        {"3 0 0\n2\n3\n4\n", "3 0 0\n", {0, 0, 0}},            // no value at all
        {"3 0 0\n2\n3\n4\n", "3 0 0\n5\nx\n7\n", {10, 15, 20}},  // text that is no number
        // A failed read that took the start of a word ("n" of "n5", "-" of
        // "-x2") is the end all the same: the 5 and the 2 never come back.
        {"4 0 0\n1n5\n2\n3\n", "4 9 9\n1\n2\n3\n4\n", {1, 2, 3, 4}},
        {"3 0 0\n6\n-x2\n", "3 0 0\n1\n1\n1\n", {6, 6, 6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(products_of(c.first, c.second), c.products) << c.first << "|" << c.second;
    }
}

TEST(MultiplyReads, AHeaderWithoutACountReadsAsNone) {
    for (std::string text : {"", "x 1 2\n", "   \n"}) {
        Stream stream(text.empty() ? std::fopen("/dev/null", "r") : stream_of(text).release());
        EXPECT_FALSE(transform::read_product_count(stream.get())) << text;
    }
    std::string only_count = "5\n";
    EXPECT_EQ(transform::read_product_count(stream_of(only_count).get()), 5);
}

TEST(MultiplyOutput, FixedSixDecimalsWithCountMinimumAndMaximum) {
    EXPECT_EQ(transform::product_file_text({4, -10, 18}),
              "3 -10.000000 18.000000\n4.000000\n-10.000000\n18.000000\n");
    EXPECT_EQ(transform::product_file_text({0.0000004}), "1 0.000000 0.000000\n0.000000\n");
}

}  // namespace
