// The data file's text read without the dialogue.
#include "datafile/data_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The text alone, without the dialogue: a count too large for any array
// gives its padded length and no values, however large it is.
TEST(DataText, ParsesWithoutTheDialogue) {
    datafile::DataText parsed = datafile::parse_data_text("2147483647 0 1\n1\n");
    EXPECT_TRUE(parsed.count_valid);
    EXPECT_EQ(parsed.count, 2147483647);
    EXPECT_EQ(parsed.n, 2147483648LL);
    EXPECT_FALSE(parsed.data);

    parsed = datafile::parse_data_text(" +3 -1 2\n2 -1");
    ASSERT_TRUE(parsed.data);
    EXPECT_EQ(parsed.n, 4);
    EXPECT_EQ(parsed.data->values, (std::vector<double>{2, -1, 0, 0}));
    EXPECT_EQ(parsed.data->header_max, 2);

    for (const char* text : {"", "-4 1 1\n", "+-4\n", "2147483648\n"}) {
        parsed = datafile::parse_data_text(text);
        EXPECT_FALSE(parsed.count_valid) << text;
        EXPECT_FALSE(parsed.data) << text;
    }
}

}  // namespace
