// The data file's numbers: written as "%lg" writes them, read as "%lg"
// reads them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace datafile {

// Appends what printf would print for the format and the values.
template <typename... Values>
void append_formatted(std::string& text, const char* format, Values... values) {
    const int length = std::snprintf(nullptr, 0, format, values...);
    if (length <= 0) return;
    const std::size_t at = text.size();
    text.resize(at + static_cast<std::size_t>(length) + 1);
    std::snprintf(text.data() + at, static_cast<std::size_t>(length) + 1, format, values...);
    text.resize(at + static_cast<std::size_t>(length));
}

// The room one number's text is written into: at 17 digits the text takes
// at most 24 bytes, and the writers store whole words and vectors past its
// end (fewer than 48 bytes in all).
constexpr std::size_t number_room = 64;

// The value as "%.Pg" prints it (P from 1 to 17) at `out`, which has
// number_room bytes; returns the end of the text.
char* write_general_number(char* out, double value, int precision);
// "%lg" (six significant digits) and the shortest round-trip text, the same way.
char* write_number(char* out, double value);
char* write_shortest(char* out, double value);
// The same texts as a processor without AVX2 writes them (the tests hold
// both paths to the same bytes).
char* write_number_portably(char* out, double value);
char* write_shortest_portably(char* out, double value);

// Appends the value as "%lg" prints it (six significant digits).
void append_number(std::string& text, double value);
// The same text on its own, for a message.
std::string printed_number(double value);

// How many significant digits a written number keeps: 1 to 17, or every
// digit needed to read the same double back (the shortest such text).
struct Digits {
    int significant = 6;  // "%lg"
    bool full = false;
};
// Appends the shortest text that reads back to the same double.
void append_shortest(std::string& text, double value);
// Appends the value with the digits asked for: "%lg" at six, "%.Ng" at N,
// the shortest round-trip text for full.
void append_digits(std::string& text, double value, Digits digits);
// The same at `out`, which has number_room bytes; returns the end of the text.
char* write_digits(char* out, double value, Digits digits);
// The most bytes one number takes with these digits.
constexpr std::size_t widest_number(Digits digits) {
    return !digits.full && digits.significant <= 6 ? 13 : 24;
}

// One "%lg" read at `position`: blanks and line ends skipped, then any
// number text strtod accepts (signs, exponents, hexadecimal, inf, nan).
// On success stores the value, moves `position` past the number and returns
// true; otherwise returns false and leaves both alone.
bool read_number(std::string_view text, std::size_t& position, double& value);

}  // namespace datafile
