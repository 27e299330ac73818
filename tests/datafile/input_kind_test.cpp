// What an input is, told from its content: a table of openings and the
// reading each gets, and the count of values a data file leaves unread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/input_kind.h"
#include "datafile/number_stream.h"

namespace {

using datafile::InputKind;

struct Opening {
    const char* name;
    std::string text;
    InputKind kind;
};

TEST(ContentTest, EachOpeningGetsItsReading) {
    const std::vector<Opening> openings = {
        {"a data file's header and values", "4 -1 2\n-1\n0\n1\n2\n", InputKind::data_file},
        {"a header with blanks and CR LF line ends", "  3\t0.5 2.5 \r\n0.5\r\n1\r\n2.5\r\n", InputKind::data_file},
        {"a header alone (its values zero-filled)", "8 0 0\n", InputKind::data_file},
        {"a header, blank lines, then values", "2 1 2\n\n\n1\n2\n", InputKind::data_file},
        {"a header with a value as nan", "2 nan 1\n1\nnan\n", InputKind::data_file},
        {"one integer a line (seq 1 1000)", "1\n2\n3\n4\n5\n", InputKind::columns},
        {"one number a line", "0.5\n-1.25\n3\n", InputKind::columns},
        {"three integers a line", "1 2 3\n4 5 6\n7 8 9\n", InputKind::columns},
        {"a count that is not whole", "8.0 1 2\n1\n2\n", InputKind::columns},
        // A whole count the reader refuses is still a header, named in the refusal.
        {"a count of 0", "0 1 2\n1\n", InputKind::data_file},
        {"a negative count", "-4 1 2\n1\n", InputKind::data_file},
        {"a count beyond an int", "99999999999999999999999 0 1\n1\n", InputKind::data_file},
        {"two numbers on the first line", "4 1\n1\n2\n", InputKind::columns},
        {"four numbers on the first line", "4 1 2 3\n1\n", InputKind::columns},
        {"a header, then two numbers a line", "4 1 2\n1 2\n3 4\n", InputKind::columns},
        {"a CSV header", "time,volts\n0,1\n1,2\n", InputKind::columns},
        {"comma-separated triples", "4,1,2\n1\n", InputKind::columns},
        {"sox's text format", "; Sample Rate 8000\n; Channels 1\n0 0.5\n", InputKind::columns},
        {"a comment first", "# count min max\n4 1 2\n1\n", InputKind::columns},
        {"a word after the header", "4 1 2\nvalues\n", InputKind::columns},
        {"empty", "", InputKind::columns},
        {"WAV's magic word", "RIFF\x24\x08\x00\x00WAVEfmt ", InputKind::sound},
        {"FLAC's magic word", "fLaC\x00\x00\x00\x22", InputKind::sound},
        {"AIFF's magic word", "FORM\x00\x00\x10\x00" "AIFF", InputKind::sound},
        {"Ogg's magic word", "OggS\x00\x02", InputKind::sound},
        {"a zero byte in text", std::string("4 1 2\n1\0\n", 9), InputKind::sound},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.name);
        datafile::TextStream stream = datafile::stream_over_text(opening.text);
        EXPECT_EQ(datafile::input_kind(stream), opening.kind);
        // Nothing is taken: the reader after it sees every byte.
        EXPECT_EQ(stream.consumed, 0u);
    }
}

// The first line alone decides over a line longer than the window: a
// header that long is no header.
TEST(ContentTest, ALongFirstLineIsNoHeader) {
    const std::string text = "4 1 " + std::string(datafile::stream_window, '2') + "\n1\n";
    datafile::TextStream stream = datafile::stream_over_text(text);
    EXPECT_EQ(datafile::input_kind(stream), InputKind::columns);
}

TEST(ContentTest, NumbersLeftAreCountedToTheEnd) {
    struct Case {
        const char* text;
        std::size_t left;
    };
    for (const Case& c : {Case{"", 0}, Case{"\n\n", 0}, Case{"5\n6\n7\n", 3}, Case{"5 6\n7 end 8\n", 3}}) {
        SCOPED_TRACE(c.text);
        datafile::TextStream stream = datafile::stream_over_text(c.text);
        EXPECT_EQ(datafile::numbers_left(stream), c.left);
    }
}

}  // namespace
