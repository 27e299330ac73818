#include "datafile/number_text.h"

#include <charconv>

#include "datafile/number_stream.h"

namespace datafile {

void append_number(std::string& text, double value) {
    // Precision 6 in the general format gives exactly the digits of "%lg".
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    text.append(buffer, result.ptr);
}

void append_shortest(std::string& text, double value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

void append_digits(std::string& text, double value, Digits digits) {
    if (digits.full) {
        append_shortest(text, value);
        return;
    }
    char buffer[40];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits.significant);
    text.append(buffer, result.ptr);
}

std::string printed_number(double value) {
    std::string text;
    append_number(text, value);
    return text;
}

bool read_number(std::string_view text, std::size_t& position, double& value) {
    if (position > text.size()) return false;
    TextStream stream = stream_over_text(text.substr(position));
    if (!stream_read_number(stream, value)) return false;
    position += stream.consumed;
    return true;
}

}  // namespace datafile
