// Numbers read a window at a time from a file. The C library is the oracle:
// strtod on the whole text for the data-file reads, fscanf for the multiply
// command's reads, however long the number and wherever the window ends.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "datafile/number_stream.h"
#include "support/temp_directory.h"

namespace {

bool same_double(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    }
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A file holding the text, open for reading; removed when done.
struct TextFile {
    explicit TextFile(const std::string& text) {
        char pattern[] = "/tmp/korvane-numbers-XXXXXX";
        fd = mkstemp(pattern);
        path = pattern;
        EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::lseek(fd, 0, SEEK_SET);
    }
    ~TextFile() {
        ::close(fd);
        ::unlink(path.c_str());
    }
    int fd = -1;
    std::string path;
};

// Reads numbers from the front of `text` through a file until one fails,
// checking each against strtod at the same place.
void expect_reads_as_strtod(const std::string& text, int at_most = 1000000) {
    TextFile file(text);
    datafile::TextStream stream = datafile::stream_over_descriptor(file.fd);
    std::size_t position = 0;
    for (int reads = 0; reads < at_most; ++reads) {
        char* stop = nullptr;
        const double expected = std::strtod(text.c_str() + position, &stop);
        double value = 0.0;
        const bool read = datafile::stream_read_number(stream, value);
        ASSERT_EQ(read, stop != text.c_str() + position) << "read " << reads;
        if (!read) return;
        position = static_cast<std::size_t>(stop - text.c_str());
        ASSERT_EQ(stream.consumed, position) << "read " << reads;
        ASSERT_TRUE(same_double(value, expected))
            << "read " << reads << ": " << value << " against " << expected;
    }
}

std::string repeated(char c, std::size_t count) { return std::string(count, c); }

TEST(NumberStream, NumbersOfAnyLengthReadAsStrtodReadsThem) {
    // 1 + 2^-53, the halfway point between 1 and the next double, in full.
    const std::string halfway = "1.00000000000000011102230246251565404236316680908203125";
    const std::string megabyte = repeated('0', 1 << 20);
    const std::string cases[] = {
        "1" + megabyte,                       // infinity
        "0." + megabyte + "1",                // underflows to 0
        megabyte + "7.25e-1",                 // leading zeros
        "0." + repeated('0', 300) + "123e300",
        "-" + repeated('9', 1 << 20) + "e-1048000",
        halfway,                              // rounds to even: 1
        halfway + megabyte + "1",             // just above halfway: rounds up
        "1" + repeated('0', 400) + "e-400",   // exactly 1
        repeated('3', 5000) + "." + repeated('3', 5000) + "e-4999",
        "0x1." + repeated('0', 100000) + "1p0",
        "0x" + repeated('f', 3000) + "p-12000",
        "1e" + repeated('9', 100000),
        "1e-" + repeated('9', 100000),
        "4e-324",                             // the smallest denormal
        "2.4703282292062327208828439643411068618252990130716238221279284125033775364e-324",
        "nan(" + repeated('a', 60000) + ")",
        "-nan(" + repeated('_', 65000) + ")",
        "infinity" + megabyte,
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        expect_reads_as_strtod(text + "\n5 x");
    }
}

// Numbers across the window's edges: every read must stop where strtod
// stops, whatever the window held.
TEST(NumberStream, ReadsAcrossTheWindowAsFromOneText) {
    std::mt19937 random(7);
    const char* pieces[] = {"1", "-2.5", "3e4", "0x1.8p1", ".5", "inf", "-nan", "7.", "1e+",
                            "12345678901234567890", "\n", "  ", "\t\r\n", "9e-400", "+0"};
    std::string text;
    while (text.size() < 3 * datafile::stream_window) {
        text += pieces[random() % std::size(pieces)];
        text += random() % 4 == 0 ? "\n" : " ";
    }
    text += "end";
    expect_reads_as_strtod(text);
}

// Many numbers at once read as one at a time: the same values, the same
// count up to the first that does not read, the stream left at the same
// place, with numbers of every form among the short decimals and across
// the window's edges.
TEST(NumberStream, ManyAtOnceReadAsOneAtATime) {
    std::mt19937 random(17);
    const char* pieces[] = {"1", "-2.5", "3e4", "0x1.8p1", ".5", "inf", "-nan", "7.", "0.734519",
                            "12345678901234567890", "  ", "\t\r\n", "9e-400", "+0", "-0.000123",
                            "419.4303", "1.7976931348623157e308"};
    for (int trial = 0; trial < 6; ++trial) {
        std::string text;
        while (text.size() < 3 * datafile::stream_window) {
            // Mostly the short decimals a data file holds, a rarer other form.
            text += random() % 8 == 0 ? std::string(pieces[random() % std::size(pieces)])
                                      : std::to_string(random() % 100000) + "." + std::to_string(random() % 1000);
            text += random() % 4 == 0 ? "\n" : " ";
            // Something that does not read, two windows in, in some trials.
            if (trial % 3 == 1 && text.size() > 2 * datafile::stream_window && text.find("+-1") == std::string::npos)
                text += "+-1 ";
        }
        text += trial % 2 == 0 ? "end" : "";
        TextFile one_file(text), many_file(text);
        datafile::TextStream one = datafile::stream_over_descriptor(one_file.fd);
        datafile::TextStream many = datafile::stream_over_descriptor(many_file.fd);
        const std::size_t wanted = trial == 0 ? 500 : 20000 + random() % 40000;
        std::vector<double> expected;
        for (double value = 0.0; expected.size() < wanted && datafile::stream_read_number(one, value);) {
            expected.push_back(value);
        }
        std::vector<double> got(wanted, 0.0);
        ASSERT_EQ(datafile::stream_read_numbers(many, got), expected.size()) << "trial " << trial;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_TRUE(same_double(got[i], expected[i])) << "trial " << trial << ", number " << i;
        }
        EXPECT_EQ(many.consumed, one.consumed) << "trial " << trial;
        const datafile::TextStream over_text = datafile::stream_over_text(text);
        datafile::TextStream text_stream = over_text;
        std::vector<double> from_text(wanted, 0.0);
        ASSERT_EQ(datafile::stream_read_numbers(text_stream, from_text), expected.size());
        EXPECT_EQ(text_stream.consumed, one.consumed);
    }
}

// The wide count has the same grammar with any number of digits, held at
// the range of a long long, so that a count too large is told from none.
TEST(NumberStream, AWideCountTakesAnyNumberOfDigits) {
    struct Case {
        const char* text;
        bool read;
        long long count;
    };
    const Case cases[] = {
        {"8 1 2", true, 8},
        {"-5\n", true, -5},
        {"2147483648", true, 2147483648LL},
        {"9223372036854775807", true, 9223372036854775807LL},
        {"99999999999999999999999999", true, 9223372036854775807LL},
        {"-99999999999999999999999999", true, -9223372036854775807LL},
        {"8.0", false, 0},
        {"8e0", false, 0},
        {"", false, 0},
        {"+-4", false, 0},
    };
    for (const Case& c : cases) {
        datafile::TextStream stream = datafile::stream_over_text(c.text);
        long long count = -99;
        EXPECT_EQ(datafile::stream_read_wide_count(stream, count), c.read) << '"' << c.text << '"';
        if (c.read) {
            EXPECT_EQ(count, c.count) << c.text;
        }
    }
}

TEST(NumberStream, CountIsAPlainIntegerFollowedByABlankOrTheEnd) {
    struct Case {
        const char* text;
        bool read;
        int count;
    };
    const Case cases[] = {
        {"8", true, 8},       {" 8 1 2", true, 8},  {"+8\n", true, 8},  {"-3 ", true, -3},
        {"0008\t", true, 8},  {"8.0", false, 0},    {"8e0", false, 0},  {"8x", false, 0},
        {"3.000000000000000000e+00", false, 0},     {"", false, 0},     {"+-4", false, 0},
        {"2147483647", true, 2147483647},           {"2147483648", false, 0},
        {"99999999999999999999", false, 0},         {"- 8", false, 0},
    };
    for (const Case& c : cases) {
        datafile::TextStream stream = datafile::stream_over_text(c.text);
        int count = -99;
        EXPECT_EQ(datafile::stream_read_count(stream, count), c.read) << '"' << c.text << '"';
        if (c.read) {
            EXPECT_EQ(count, c.count) << c.text;
        }
    }
}

// "%lf" as fscanf reads it, on many short texts made of the characters that
// matter to a number: the same success, value and place to stop.
TEST(NumberStream, ScansAsFscanfScans) {
    const std::string alphabet = "0123456789..eE+-xXpPaAnNiIfFtTyY( ) \n";
    std::mt19937 random(2024);
    std::vector<std::string> texts = {"100ergs", "1e+x", "0x", "0xg", "0x.p1", "-", "+ 1", "nax",
                                      "infinity", "infinit", "infx", "INF5", "-nan(1)", ".e5",
                                      "0x1p", "1.5.5", "0e", "00x1", "0x1e3", "0X1P+3z", "..5"};
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const std::size_t length = 1 + random() % 10;
        for (std::size_t k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    texts.push_back(repeated('7', 1 << 20) + ".5e-1048570");
    for (std::string& text : texts) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> oracle(
            fmemopen(text.data(), text.size(), "r"), std::fclose);
        ASSERT_TRUE(oracle);
        datafile::TextStream stream = datafile::stream_over_text(text);
        for (int reads = 0; reads < 4; ++reads) {
            double expected = -123.0;
            const bool scanned = std::fscanf(oracle.get(), "%lf", &expected) == 1;
            double value = -123.0;
            ASSERT_EQ(datafile::stream_scan_double(stream, value), scanned) << '"' << text << '"';
            ASSERT_EQ(static_cast<long>(stream.consumed), std::ftell(oracle.get()))
                << '"' << text << "\" read " << reads;
            if (!scanned) break;
            ASSERT_TRUE(same_double(value, expected)) << '"' << text << '"';
        }
    }
}

TEST(NumberStream, AReadErrorEndsTheTextAndIsKept) {
    const testsupport::TempDir dir("korvane-numbers");
    const int fd = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    datafile::TextStream stream = datafile::stream_over_descriptor(fd);
    double value = 0.0;
    EXPECT_FALSE(datafile::stream_read_number(stream, value));
    EXPECT_EQ(stream.error, EISDIR);
    ::close(fd);
}

}  // namespace
