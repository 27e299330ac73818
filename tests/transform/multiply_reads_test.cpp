// The multiply command's reads and its output text, on in-memory streams.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "datafile/number_stream.h"
#include "datafile/product_file.h"
#include "transform/multiply.h"

namespace {

std::optional<int> count_of(const std::string& text) {
    datafile::TextStream stream = datafile::stream_over_text(text);
    return datafile::read_product_count(stream);
}

std::vector<double> products_of(const std::string& first_text, const std::string& second_text) {
    datafile::TextStream first = datafile::stream_over_text(first_text);
    datafile::TextStream second = datafile::stream_over_text(second_text);
    std::optional<int> first_count = datafile::read_product_count(first);
    std::optional<int> second_count = datafile::read_product_count(second);
    EXPECT_TRUE(first_count && second_count && *first_count == *second_count);
    return transform::read_products(first, second, first_count.value_or(0));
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

// The count is a plain integer, as for the data-file reader: a file
// without the header line has none.
TEST(MultiplyReads, AHeaderWithoutACountReadsAsNone) {
    for (const char* text : {"", "x 1 2\n", "   \n", "3.000000e+00\n1\n", "8e0 0 0\n", "8x\n"}) {
        EXPECT_FALSE(count_of(text)) << text;
    }
    EXPECT_EQ(count_of("5\n"), 5);
    EXPECT_EQ(count_of(" 8 0 0\n"), 8);
}

// The header's range is skipped as "%*f" skips it, so a value list that
// starts in the wrong place starts there for fscanf too.
TEST(MultiplyReads, TheRangeIsSkippedAsFscanfSkipsIt) {
    EXPECT_EQ(products_of("2 0 x 3 4\n", "2 0 0 1 1\n"), (std::vector<double>{0, 0}));
    EXPECT_EQ(products_of("2 1e+ 2 5 7\n", "2 0 0 1 1\n"), (std::vector<double>{5, 7}));
}

TEST(MultiplyOutput, FixedSixDecimalsWithCountMinimumAndMaximum) {
    EXPECT_EQ(datafile::product_file_text({4, -10, 18}),
              "3 -10.000000 18.000000\n4.000000\n-10.000000\n18.000000\n");
    EXPECT_EQ(datafile::product_file_text({0.0000004}), "1 0.000000 0.000000\n0.000000\n");
}

}  // namespace
