// The data file's numbers: written as "%lg" writes them, read as "%lg" reads
// them. The C library's own conversions are the oracle.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "datafile/data_file.h"
#include "datafile/number_text.h"

namespace {

// The oracle for writing. The l changes nothing for a double in printf, so this is %g with six
// significant digits, and 64 bytes are ample for it.
std::string printf_lg(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lg", value);
    return buffer;
}

std::string written(double value) {
    std::string text;
    datafile::append_number(text, value);
    return text;
}

// The listed values sit where the notation changes or the number is extreme: 999999.4 is written
// as 999999, but 999999.5 rounds up to 1e+06. Random values follow.
TEST(NumberText, WritesTheDigitsOfPrintfLg) {
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, 1e-5, 1e-4, 9.999995e-5,
                                  123456.0, 1234567.0, 999999.5, 999999.4, 0.5, 2.5, 1e16,
                                  1e300, 4.9e-324, 2.2250738585072014e-308,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN(),
                                  6.28318530717958, 0.000123456789, 100000.5, 0.0001};
    // A fixed seed repeats the same sequence, so a mismatch can be reproduced.
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> uniform(-1000.0, 1000.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 100000; ++i) {
        values.push_back(uniform(random));
        values.push_back(uniform(random) * std::pow(10.0, exponent(random)));
        // Random bits taken as a double reach tiny, huge and non-finite values that the uniform
        // draws would hardly meet.
        std::uint64_t bits = random();
        double any = 0.0;
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
        // Halfway cases of the sixth digit, where rounding differs most easily.
        values.push_back(std::round(uniform(random) * 1e5) / 1e5 + 0.000005);
    }
    int mismatches = 0;
    for (double value : values) {
        // The increment runs only after a mismatch, so all of them are counted, but just the first
        // nine are reported.
        if (written(value) != printf_lg(value) && ++mismatches < 10) {
            ADD_FAILURE() << "value " << printf_lg(value) << " written as " << written(value);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

std::string printf_general(double value, int precision) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    return buffer;
}

std::string written_digits(double value, datafile::Digits digits) {
    std::string text;
    datafile::append_digits(text, value, digits);
    return text;
}

double from_bits(std::uint64_t bits) {
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The places where a fast conversion most easily rounds otherwise than
// printf: halfway points of every digit count, the switch between the fixed
// and the exponent form, powers of ten and the doubles beside them,
// subnormals, the largest double.
std::vector<double> rounding_boundaries() {
    const double max = std::numeric_limits<double>::max();
    std::vector<double> values = {9.999995, 0.0001, 0.00009999995, 0.000099999949999, 1e-5, 999999.5,
                                  999999.4999999, 99999.95, 9999995.0, 1234565.0, 1234575.0, 0.5, 1.5, 2.5,
                                  0.125, 0.375, 4.9e-324, 1e-323, 2.2250738585072009e-308,
                                  2.2250738585072014e-308, max, 1.7976925e308, 9.5, 99.5, 0.95, 1e15 + 0.5,
                                  4503599627370495.5, 9007199254740993.0, 123456789012345678.0};
    for (int exponent = -324; exponent <= 308; ++exponent) {
        const double power = std::pow(10.0, exponent);
        values.push_back(power);
        values.push_back(std::nextafter(power, 0.0));
        values.push_back(std::nextafter(power, max));
        // Halfway below the next power at six digits: 9.999995 x 10^e.
        values.push_back(9.999995 * power);
    }
    // Integers and halves exactly halfway at some number of digits.
    for (std::uint64_t whole = 5; whole < 10000000000000000000u / 10; whole = whole * 10 + 5) {
        values.push_back(static_cast<double>(whole));
        values.push_back(static_cast<double>(whole) + 0.5);
    }
    for (std::uint64_t bits = 1; bits < 64; ++bits) values.push_back(from_bits(bits));  // the smallest subnormals
    const std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i) values.push_back(-values[i]);
    return values;
}

TEST(NumberText, RoundsAtEveryBoundaryAsPrintfDoes) {
    int mismatches = 0;
    for (double value : rounding_boundaries()) {
        if (written(value) != printf_lg(value) && ++mismatches < 10) {
            ADD_FAILURE() << printf_general(value, 17) << " written as " << written(value) << ", printf "
                          << printf_lg(value);
        }
        for (int precision = 1; precision <= 17; ++precision) {
            const std::string text = written_digits(value, {precision, false});
            if (text != printf_general(value, precision) && ++mismatches < 10) {
                ADD_FAILURE() << printf_general(value, 17) << " at " << precision << " digits written as " << text
                              << ", printf " << printf_general(value, precision);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// A million doubles of every kind (any bit pattern, and values of the sizes
// data files hold) against printf, at six digits and at a digit count of
// each; the shortest text reads back to the same double.
TEST(NumberText, MatchesPrintfOnAMillionRandomDoubles) {
    std::mt19937_64 random(20270102);
    std::normal_distribution<double> normal(0.0, 1000.0);
    int mismatches = 0;
    for (int i = 0; i < 1000000; ++i) {
        const std::uint64_t bits = random();
        const double value = i % 2 == 0 ? from_bits(bits) : normal(random);
        if (written(value) != printf_lg(value) && ++mismatches < 10) {
            ADD_FAILURE() << printf_general(value, 17) << " written as " << written(value);
        }
        const int precision = 1 + static_cast<int>(bits % 17);
        if (i % 4 == 1 && written_digits(value, {precision, false}) != printf_general(value, precision) &&
            ++mismatches < 10) {
            ADD_FAILURE() << printf_general(value, 17) << " at " << precision << " digits";
        }
        if (i % 4 == 3 && std::isfinite(value)) {
            const std::string shortest = written_digits(value, {6, true});
            EXPECT_EQ(std::strtod(shortest.c_str(), nullptr), value) << shortest;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

std::string to_chars_shortest(double value) {
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Every value's shortest text is std::to_chars' own and reads back to it;
// the first few that are not are named.
void expect_shortest_as_to_chars(const std::vector<double>& values) {
    int mismatches = 0;
    for (double value : values) {
        const std::string text = written_digits(value, {6, true});
        const double read = std::strtod(text.c_str(), nullptr);
        const bool reads_back = read == value || (std::isnan(read) && std::isnan(value));
        if ((text != to_chars_shortest(value) || !reads_back) && ++mismatches < 10) {
            ADD_FAILURE() << printf_general(value, 17) << " written as " << text << ", to_chars "
                          << to_chars_shortest(value);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The shortest text is std::to_chars' own, byte for byte (exports written
// before stay the same): the boundaries above, the smallest subnormals (one
// digit where the interval allows it), integers past 2^53 written whole,
// powers of two and their neighbours, and a million random doubles.
TEST(NumberText, TheShortestTextIsToCharsByteForByte) {
    std::vector<double> values = rounding_boundaries();
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        const double power = std::ldexp(1.0, exponent);
        values.insert(values.end(), {power, std::nextafter(power, 0.0), std::nextafter(power, 2 * power)});
    }
    for (double big : {1.2345678901234568e+20, 99999999999999984.0, 1e17 + 16, 9007199254740994.0, 1e21, 1e22}) {
        values.push_back(big);
    }
    std::mt19937_64 random(4242);
    for (int i = 0; i < 1000000; ++i) values.push_back(from_bits(random()));
    // Short decimals, whose digits end in runs of zeros of every length:
    // 1 to 17 digits at any exponent, and integers below 2^53 that are a
    // few digits times a power of ten.
    for (int i = 0; i < 200000; ++i) {
        const int length = 1 + static_cast<int>(random() % 17);
        std::string text = std::to_string(1 + random() % 9);
        for (int d = 1; d < length; ++d) text += static_cast<char>('0' + random() % 10);
        text += "e" + std::to_string(static_cast<int>(random() % 630) - 325);
        values.push_back(std::strtod(text.c_str(), nullptr));
    }
    for (std::uint64_t power = 1; power <= 1000000000000000; power *= 10) {
        for (std::uint64_t digits : {1, 7, 25, 999, 123457, 9007199}) {
            if (digits * power < (std::uint64_t{1} << 53)) values.push_back(static_cast<double>(digits * power));
        }
    }
    expect_shortest_as_to_chars(values);
}

// Every placement of the point: each length from 1 to 17 digits with its
// first digit at every power from 10^-9 to 10^22 (fixed, leading zeros,
// the exponent form and integers written whole), both signs, and the
// extremes: the largest and the smallest doubles and negative zero.
TEST(NumberText, TheShortestTextPlacesThePointAsToChars) {
    std::vector<double> values = {std::numeric_limits<double>::max(),   std::numeric_limits<double>::lowest(),
                                  std::numeric_limits<double>::min(),   std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(), -0.0, 0.0};
    std::mt19937_64 random(3117);
    for (int length = 1; length <= 17; ++length) {
        for (int first = -9; first <= 22; ++first) {
            for (int i = 0; i < 200; ++i) {
                std::string text = i % 2 == 0 ? "-" : "";
                text += std::to_string(1 + random() % 9);
                for (int d = 1; d < length; ++d) text += static_cast<char>('0' + random() % 10);
                text += "e" + std::to_string(first - length + 1);
                values.push_back(std::strtod(text.c_str(), nullptr));
            }
        }
    }
    expect_shortest_as_to_chars(values);
}

// The shortest text's one-product path gives up where a bound of the
// rounding interval or the halfway point between two candidates lies too
// near to tell; these doubles put them there: values of few significant
// bits (their scaled values fall on integers and halves), and the doubles
// beside short decimals (their bounds fall next to them).
TEST(NumberText, TheShortestTextIsExactWhereTheBoundsMeetShortDecimals) {
    std::vector<double> values;
    std::mt19937_64 random(777);
    for (int i = 0; i < 300000; ++i) {
        const int bits = 1 + static_cast<int>(random() % 24);
        const std::uint64_t few = (random() & ((std::uint64_t{1} << bits) - 1)) | 1;
        values.push_back(std::ldexp(static_cast<double>(few), static_cast<int>(random() % 2100) - 1100));
    }
    for (int i = 0; i < 100000; ++i) {
        const int length = 1 + static_cast<int>(random() % 4);
        std::string text = std::to_string(1 + random() % 9);
        for (int d = 1; d < length; ++d) text += static_cast<char>('0' + random() % 10);
        text += "e" + std::to_string(static_cast<int>(random() % 620) - 320);
        double value = std::strtod(text.c_str(), nullptr);
        for (int step = 0; step < 3; ++step) value = std::nextafter(value, 0.0);
        for (int step = 0; step < 7; ++step, value = std::nextafter(value, 2 * value)) values.push_back(value);
    }
    expect_shortest_as_to_chars(values);
}

// "%lg" places the point the same way: each count of digits from 1 to 6
// with its first digit at every power from 10^-7 to 10^8 (the fixed form
// from 10^-4 to 10^5, the exponent form beyond), both signs.
TEST(NumberText, PrintfLgPlacesThePointAsPrintf) {
    std::vector<double> values;
    std::mt19937_64 random(5150);
    for (int length = 1; length <= 6; ++length) {
        for (int first = -7; first <= 8; ++first) {
            for (int i = 0; i < 100; ++i) {
                std::string text = i % 2 == 0 ? "-" : "";
                text += std::to_string(1 + random() % 9);
                for (int d = 1; d < length; ++d) text += static_cast<char>('0' + random() % 10);
                text += "e" + std::to_string(first - length + 1);
                values.push_back(std::strtod(text.c_str(), nullptr));
            }
        }
    }
    int mismatches = 0;
    for (double value : values) {
        if (written(value) != printf_lg(value) && ++mismatches < 10) {
            ADD_FAILURE() << printf_general(value, 17) << " written as " << written(value) << ", printf "
                          << printf_lg(value);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Processors without AVX2 take the portable paths: the same bytes on the
// boundaries and a million random doubles.
TEST(NumberText, ThePortablePathsWriteTheSameBytes) {
    std::vector<double> values = rounding_boundaries();
    std::mt19937_64 random(9090);
    std::lognormal_distribution<double> size(0.0, 3.0);
    for (int i = 0; i < 500000; ++i) {
        values.push_back(from_bits(random()));
        values.push_back(size(random));
    }
    const auto text = [](char* (*write)(char*, double), double value) {
        char buffer[datafile::number_room];
        return std::string(buffer, write(buffer, value));
    };
    int mismatches = 0;
    for (double value : values) {
        const std::string lg = text(datafile::write_number_portably, value);
        const std::string shortest = text(datafile::write_shortest_portably, value);
        if ((lg != printf_lg(value) || shortest != to_chars_shortest(value)) && ++mismatches < 10) {
            ADD_FAILURE() << printf_general(value, 17) << " written portably as " << lg << " and " << shortest;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(NumberText, DigitCountsBeyondADoublesAreTheExactExpansion) {
    EXPECT_EQ(written_digits(0.1, {20, false}), "0.10000000000000000555");
    EXPECT_EQ(written_digits(0.1, {0, false}), "0.1");
    EXPECT_EQ(written_digits(0.1, {6, true}), "0.1");
    EXPECT_EQ(written_digits(1.0 / 3.0, {6, true}), "0.3333333333333333");
}

// Every text strtod (and so "%lg") takes is read to the same value, and the
// read stops where strtod stops.
TEST(NumberText, ReadsWhatStrtodReads) {
    // Besides plain numbers these are overflow, underflow, non-finite names, hexadecimal forms and
    // numbers that break off. "1e" reads as 1 and stops before the e; "0xg" reads as 0 and stops
    // before the x.
    const char* texts[] = {"0", "-0", "1", "+1", "-1.5", ".5", "5.", "1e5", "1E+05", "1e-5",
                           "-2.5e-3", "123456.789012", "0.000000", "1.234560",
                           "1e400", "-1e400", "1e-400", "1e-310", "inf", "-INF", "Infinity",
                           "nan", "NAN", "-nan", "0x1p3", "-0x1.8p1", "0X10", "+0x.8",
                           "1e", "1e+", "2.5x", "7,5", "0x", "0xg"};
    for (const char* text : texts) {
        char* stop = nullptr;
        double expected = std::strtod(text, &stop);
        double value = -99.0;
        std::size_t position = 0;
        ASSERT_TRUE(datafile::read_number(text, position, value)) << text;
        EXPECT_EQ(position, static_cast<std::size_t>(stop - text)) << text;
        // A NaN is unequal even to itself, so it is tested by kind and sign.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(value)) << text;
            EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
        } else {
            EXPECT_EQ(value, expected) << text;
            // Zero and minus zero compare equal, so only this check tells them apart.
            EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
        }
    }
}

TEST(NumberText, RefusesWhatIsNoNumber) {
    for (const char* text : {"", "   ", "\n", "x1", "-", "+", "+-1", "-+1", ".", "e5", "--1",
                             "in", "na"}) {
        double value = 42.0;
        std::size_t position = 0;
        EXPECT_FALSE(datafile::read_number(text, position, value)) << '"' << text << '"';
        // A failed read must leave both arguments as they were; even for "   " the position stays
        // 0, although blanks are skipped before a number.
        EXPECT_EQ(value, 42.0);
        EXPECT_EQ(position, 0u);
    }
}

TEST(NumberText, SkipsBlanksAndLineEnds) {
    // Each read starts where the one before stopped. The fourth finds only the last blank and
    // fails.
    std::string text = " \t1\r\n-2.5\n\n\v\f3e1 ";
    std::size_t position = 0;
    double a = 0, b = 0, c = 0, d = 0;
    EXPECT_TRUE(datafile::read_number(text, position, a));
    EXPECT_TRUE(datafile::read_number(text, position, b));
    EXPECT_TRUE(datafile::read_number(text, position, c));
    EXPECT_FALSE(datafile::read_number(text, position, d));
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, -2.5);
    EXPECT_EQ(c, 30.0);
}

TEST(NumberText, WrittenValuesReadBackAsPrintedDigits) {
    std::mt19937_64 random(99);
    std::uniform_real_distribution<double> uniform(-1e6, 1e6);
    for (int i = 0; i < 10000; ++i) {
        double value = uniform(random);
        std::string text = written(value);
        double back = 0.0;
        std::size_t position = 0;
        ASSERT_TRUE(datafile::read_number(text, position, back));
        // Writing keeps six digits, so the value read back is compared with the printed text's
        // value and not with the original double.
        EXPECT_EQ(back, std::strtod(printf_lg(value).c_str(), nullptr));
    }
}

TEST(DataFileText, HeaderCarriesCountMinimumAndMaximum) {
    const double values[] = {1, -3, 2, 2, 5, 0, 5, -3};
    // The first line is count, minimum and maximum; the values follow one to a line in their given
    // order.
    EXPECT_EQ(datafile::data_file_text(values, 8), "8 -3 5\n1\n-3\n2\n2\n5\n0\n5\n-3\n");
    const double one[] = {0.1234567};
    // The header is rounded to six digits like the values: 0.1234567 appears as 0.123457 in all
    // three places.
    EXPECT_EQ(datafile::data_file_text(one, 1), "1 0.123457 0.123457\n0.123457\n");
    // Only the first `count` values are written and counted.
    EXPECT_EQ(datafile::data_file_text(values, 3), "3 -3 2\n1\n-3\n2\n");
}

TEST(FindMinMax, StrictComparisonsOverTheCount) {
    const double values[] = {2, 7, -1, 7, -1, 100};
    double minimum = 0, maximum = 0;
    // A count of 5 leaves out the 100 at the end, so the maximum is 7.
    datafile::find_min_max(values, 5, minimum, maximum);
    EXPECT_EQ(minimum, -1);
    EXPECT_EQ(maximum, 7);
    // The results still hold -1 and 7 here. Getting 2 for both shows that the search starts from
    // the first value and not from what the arguments held.
    datafile::find_min_max(values, 1, minimum, maximum);
    EXPECT_EQ(minimum, 2);
    EXPECT_EQ(maximum, 2);
}

}  // namespace
