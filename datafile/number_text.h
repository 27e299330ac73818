// The data file's numbers: written as "%lg" writes them, read as "%lg"
// reads them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace datafile {

// Appends the value as "%lg" prints it (six significant digits).
void append_number(std::string& text, double value);
// The same text on its own, for a message.
std::string printed_number(double value);

// One "%lg" read at `position`: blanks and line ends skipped, then any
// number text strtod accepts (signs, exponents, hexadecimal, inf, nan).
// On success stores the value, moves `position` past the number and returns
// true; otherwise returns false and leaves both alone.
bool read_number(std::string_view text, std::size_t& position, double& value);

}  // namespace datafile
