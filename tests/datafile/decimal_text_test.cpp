// The short-decimal reader against std::from_chars (and strtod): wherever
// it takes a text, the same bits and the same end; where it does not, the
// text is one it must leave to from_chars.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "datafile/decimal_text.h"

namespace {

std::uint64_t bits(double value) {
    std::uint64_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// Whether the reader took the text; a failure names it when it differs
// from from_chars.
bool agrees_with_from_chars(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    double value = 0.0;
    const char* stop = nullptr;
    if (!datafile::read_short_decimal(first, last, value, stop)) return false;
    double expected = 0.0;
    const std::from_chars_result read = std::from_chars(first, last, expected);
    EXPECT_EQ(read.ec, std::errc()) << text;
    EXPECT_EQ(bits(value), bits(expected)) << text;
    EXPECT_EQ(stop - first, read.ptr - first) << text;
    // strtod reads the same number (from_chars takes no '+' and no "0x").
    const std::string copy(text);
    char* strtod_end = nullptr;
    const double strtod_value = std::strtod(copy.c_str(), &strtod_end);
    if (text.find_first_of("xX") == std::string::npos) {
        EXPECT_EQ(bits(value), bits(strtod_value)) << text;
        EXPECT_EQ(stop - first, strtod_end - copy.c_str()) << text;
    }
    return true;
}

TEST(ShortDecimal, BoundariesReadAsFromChars) {
    const std::vector<std::string> taken = {
        "0", "-0", "0.", "-0.0", ".5", "-.5", "5.", "1", "9", "0.1", "0.3", "0.7", "1.1",
        "419.4303", "0.734519", "-1.25e-05", "1e22", "1e-22", "9007199254740992",
        "9007199254740992e22", "9007199254740992e-22", "900719925474099.2", "0.000000000000000001",
        "1e0", "1E+5",
        "1e-0", "0e5000", "-0e-5000", "1.5e", "1.5e+", "1.5e-", "2e+x", "3.25x", "7,5", "1.2.3", "1 2",
        "0x10", "12e3e4", "1e0022", "0001.5000", "999999.5", "0.00009999995", "9.999995", "1e-5",
        "0.0001", "999999", "1000000", "1.5E-3;",
        // Digits read eight at a time, stopped by every kind of byte.
        "12345678", "123456789", "1234567890123456", "0.12345678", "-0.123456789012", "12/34567890",
        "12:34567890", "0.5\xff\xfe\xfd\xfc\xfb\xfa\xf9", "123\x80" "4567890", "1234567\x8a" "9999",
        std::string("9.25\0" "12345678", 13), "1.e5abcdefgh",
    };
    for (const std::string& text : taken) EXPECT_TRUE(agrees_with_from_chars(text)) << text;
}

TEST(ShortDecimal, LeavesEveryHardTextToFromChars) {
    const std::vector<std::string> left = {
        "", "-", ".", "-.", "e5", "+1", "inf", "-inf", "nan", "infinity", "1e23", "1e-23",
        "9007199254740993", "12345678901234567890", "0.00000000000000000001", "1e10000",
        "17976931348623157e292", "4.9e-324", "2.2250738585072014e-308", "1.7976931348623157e308",
        "4503599627370497.5", "1.7976931348623157", "00000000000000000001", "0.0000000000000000001", "5e-324", "1e-00000",
    };
    for (const std::string& text : left) {
        double value = 42.0;
        const char* stop = nullptr;
        EXPECT_FALSE(datafile::read_short_decimal(text.data(), text.data() + text.size(), value, stop)) << text;
        EXPECT_EQ(value, 42.0) << text;
    }
}

// Digit strings of every length up to 19 with the point anywhere and
// exponents near the edge of the exact powers, and the numbers the
// writers make ("%lg", "%.9g", "%.4f", shortest), in bulk.
TEST(ShortDecimal, RandomTextsReadAsFromChars) {
    std::mt19937_64 random(31);
    std::size_t taken = 0;
    for (int i = 0; i < 300000; ++i) {
        const int length = 1 + static_cast<int>(random() % 19);
        std::string text = random() % 2 ? "-" : "";
        for (int d = 0; d < length; ++d) text += static_cast<char>('0' + random() % 10);
        const std::size_t point = random() % (length + 2);
        if (point <= static_cast<std::size_t>(length)) text.insert(text.size() - length + point, ".");
        if (random() % 2) text += (random() % 2 ? "e" : "E") + std::to_string(static_cast<int>(random() % 61) - 30);
        if (random() % 4 == 0) text += " 1";
        // Any bytes after the number, as a word read past it sees them.
        if (random() % 4 == 0) {
            for (int b = 0; b < 8; ++b) text += static_cast<char>(random() % 256);
        }
        taken += agrees_with_from_chars(text);
    }
    EXPECT_GT(taken, 150000u);  // most of them, so that the fast path is the one checked
    char buffer[64];
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 300000; ++i) {
        const double value = unit(random) * std::exp(unit(random) * 30.0);
        for (const char* format : {"%lg", "%.9g", "%.4f", "%.17g", "%.15g"}) {
            std::snprintf(buffer, sizeof buffer, format, value);
            agrees_with_from_chars(buffer);
        }
        const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
        agrees_with_from_chars(std::string(buffer, written.ptr));
    }
}

}  // namespace
