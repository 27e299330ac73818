#include "datafile/number_stream.h"

#include "datafile/decimal_text.h"

#include <unistd.h>

#include <charconv>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace datafile {

namespace {

// More significant digits than any double needs to round right: the exact
// halfway points between two doubles have at most 767. Digits beyond are
// folded into the exponent and one non-zero "sticky" digit, which keeps
// the number on the same side of every halfway point.
constexpr std::size_t kept_digits = 800;
// An exponent beyond this is infinity or zero for any kept mantissa.
constexpr long long exponent_limit = 1000000;

bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(int c) { return c >= '0' && c <= '9'; }
int lower(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
bool is_hex_digit(int c) { return is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'f'); }
bool is_sign(int c) { return c == '+' || c == '-'; }

// A number as its text says it, in bounded room: value = digits x base^shift,
// base 10 or (hexadecimal) 2 with four bits a digit.
struct NumberText {
    bool negative = false;
    bool hexadecimal = false;
    char digits[kept_digits + 1] = {};
    std::size_t digit_count = 0;  // significant digits kept (leading zeros dropped)
    bool sticky = false;          // a non-zero digit beyond the kept ones
    long long shift = 0;
    long long exponent = 0;       // the written exponent, saturated
    bool exponent_negative = false;
};

long long digit_weight(const NumberText& number) { return number.hexadecimal ? 4 : 1; }

void add_mantissa_digit(NumberText& number, int c, bool fraction) {
    if (number.digit_count == 0 && c == '0') {
        if (fraction) number.shift -= digit_weight(number);
        return;
    }
    if (number.digit_count < kept_digits) {
        number.digits[number.digit_count++] = static_cast<char>(c);
        if (fraction) number.shift -= digit_weight(number);
        return;
    }
    number.sticky = number.sticky || c != '0';
    if (!fraction) number.shift += digit_weight(number);
}

void add_exponent_digit(NumberText& number, int c) {
    if (number.exponent < exponent_limit) number.exponent = number.exponent * 10 + (c - '0');
}

// What strtod gives for the whole text the number was read from.
double convert(NumberText& number) {
    if (number.digit_count == 0) return number.negative ? -0.0 : 0.0;
    if (number.sticky) {
        number.digits[number.digit_count++] = '1';
        number.shift -= digit_weight(number);
    }
    long long exponent =
        number.shift + (number.exponent_negative ? -number.exponent : number.exponent);
    if (exponent > exponent_limit) exponent = exponent_limit;
    if (exponent < -exponent_limit) exponent = -exponent_limit;
    char text[kept_digits + 32];
    std::size_t length = 0;
    if (number.negative) text[length++] = '-';
    if (number.hexadecimal) {
        text[length++] = '0';
        text[length++] = 'x';
    }
    std::memcpy(text + length, number.digits, number.digit_count);
    length += number.digit_count;
    text[length++] = number.hexadecimal ? 'p' : 'e';
    std::string written = std::to_string(exponent);
    std::memcpy(text + length, written.c_str(), written.size() + 1);
    return std::strtod(text, nullptr);
}

double infinity(bool negative) {
    const double value = std::numeric_limits<double>::infinity();
    return negative ? -value : value;
}


// True when `word` stands at `offset`, in either case.
bool word_at(TextStream& stream, std::size_t offset, std::string_view word) {
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lower(stream_peek(stream, offset + i)) != word[i]) return false;
    }
    return true;
}

// The length of "(n-characters)" at `offset`, or 0 when none is closed
// within the window.
std::size_t nan_sequence_length(TextStream& stream, std::size_t offset) {
    if (stream_peek(stream, offset) != '(') return 0;
    for (std::size_t at = offset + 1; at < stream_window; ++at) {
        const int c = stream_peek(stream, at);
        if (c == ')') return at + 1 - offset;
        if (!is_digit(c) && !(lower(c) >= 'a' && lower(c) <= 'z') && c != '_') return 0;
    }
    return 0;
}

// strtod's NaN of the text at the front of the stream, which is taken.
double take_nan(TextStream& stream, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(stream_peek(stream, i));
    stream_skip(stream, length);
    return std::strtod(text.c_str(), nullptr);
}

// Digits, a point and digits, as strtod takes them (the caller has seen
// that at least one digit comes).
void take_mantissa(TextStream& stream, NumberText& number) {
    auto digit = [&](int c) { return number.hexadecimal ? is_hex_digit(c) : is_digit(c); };
    for (int c = stream_peek(stream); digit(c); c = stream_peek(stream)) {
        add_mantissa_digit(number, c, false);
        stream_skip(stream, 1);
    }
    if (stream_peek(stream) != '.') return;
    stream_skip(stream, 1);
    for (int c = stream_peek(stream); digit(c); c = stream_peek(stream)) {
        add_mantissa_digit(number, c, true);
        stream_skip(stream, 1);
    }
}

// "e" (or "p"), an optional sign and at least one digit; anything less is
// not part of the number and stays.
void take_exponent(TextStream& stream, NumberText& number) {
    if (lower(stream_peek(stream)) != (number.hexadecimal ? 'p' : 'e')) return;
    const int sign = stream_peek(stream, 1);
    const std::size_t digits_at = is_sign(sign) ? 2 : 1;
    if (!is_digit(stream_peek(stream, digits_at))) return;
    number.exponent_negative = sign == '-';
    stream_skip(stream, digits_at);
    for (int c = stream_peek(stream); is_digit(c); c = stream_peek(stream)) {
        add_exponent_digit(number, c);
        stream_skip(stream, 1);
    }
}

// Fills the window until it holds more than `offset` unread bytes, or
// nothing more comes.
bool fill_window(TextStream& stream, std::size_t offset) {
    while (stream.end - stream.begin <= offset && !stream.drained) {
        char* bytes = stream.buffer.data();
        if (stream.begin > 0) {
            std::memmove(bytes, bytes + stream.begin, stream.end - stream.begin);
            stream.end -= stream.begin;
            stream.begin = 0;
        }
        if (stream.end == stream.buffer.size()) return false;
        const ssize_t got = ::read(stream.fd, bytes + stream.end, stream.buffer.size() - stream.end);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) stream.error = errno;
        if (got <= 0) {
            stream.drained = true;
        } else {
            stream.end += static_cast<std::size_t>(got);
        }
    }
    return stream.end - stream.begin > offset;
}

const char* window_bytes(const TextStream& stream) {
    return stream.fd >= 0 ? stream.buffer.data() : stream.data;
}

void skip_blanks(TextStream& stream) {
    for (;;) {
        const char* bytes = window_bytes(stream);
        std::size_t at = stream.begin;
        while (at < stream.end && is_blank(bytes[at])) ++at;
        stream.consumed += at - stream.begin;
        stream.begin = at;
        // At the window's end: fill it and go on, unless nothing comes.
        if (at < stream.end || stream_peek(stream) < 0) return;
    }
}

// One character of scanf's number: it must be the expected letter, and a
// wrong one is taken all the same, as fscanf takes it.
bool take_letter(TextStream& stream, char expected) {
    const int c = stream_peek(stream);
    if (c >= 0) stream_skip(stream, 1);
    return lower(c) == expected;
}

// scanf's "inf", "infinity" and "nan", after the first letter was seen.
bool scan_word(TextStream& stream, bool negative, double& value) {
    if (lower(stream_peek(stream)) == 'n') {
        stream_skip(stream, 1);
        if (!take_letter(stream, 'a') || !take_letter(stream, 'n')) return false;
        value = std::strtod(negative ? "-nan" : "nan", nullptr);
        return true;
    }
    stream_skip(stream, 1);
    if (!take_letter(stream, 'n') || !take_letter(stream, 'f')) return false;
    if (lower(stream_peek(stream)) == 'i') {
        for (char expected : std::string_view("inity")) {
            if (!take_letter(stream, expected)) return false;
        }
    }
    value = infinity(negative);
    return true;
}

// The bytes a number read from the window wants after it: it is read
// there when the window holds that many or the stream is drained.
constexpr std::size_t lookahead = 64;

// A decimal number at the front of the `held` bytes of text, read by
// std::from_chars, which rounds as strtod does: where it ends, or nullptr
// when it is not such a one or may go on past the bytes (drained: nothing
// comes after them).
const char* decimal_at(const char* text, std::size_t held, bool drained, double& value) {
    const std::size_t body = held > 0 && text[0] == '+' ? 1 : 0;  // from_chars takes no '+'
    const std::size_t digits = body < held && text[body] == '-' ? body + 1 : body;
    if ((body == 1 && digits == 2) || digits >= held) return nullptr;
    if (!is_digit(text[digits]) && text[digits] != '.') return nullptr;
    if (text[digits] == '0' && digits + 1 < held && lower(text[digits + 1]) == 'x') return nullptr;
    double result = 0.0;
    const char* end = nullptr;
    if (!read_short_decimal(text + body, text + held, result, end)) {
        const std::from_chars_result read = std::from_chars(text + body, text + held, result);
        if (read.ec != std::errc()) return nullptr;
        end = read.ptr;
    }
    // A number that runs to the window's end may go on beyond it.
    if (end == text + held && !drained) return nullptr;
    value = result;
    return end;
}

// The common case quickly: a decimal number that ends in the window. False
// when the number is not such a one; the caller then reads it the long way.
bool read_decimal_in_window(TextStream& stream, double& value) {
    if (stream.end - stream.begin < lookahead) (void)stream_peek(stream, lookahead);
    const char* text = window_bytes(stream) + stream.begin;
    const char* end = decimal_at(text, stream.end - stream.begin, stream.drained, value);
    if (end == nullptr) return false;
    stream_skip(stream, static_cast<std::size_t>(end - text));
    return true;
}

// As many of `count` numbers as stand in the window (blanks, then a
// decimal number with `lookahead` bytes after it, or the end), read
// straight from its bytes; how many. The stream is left after the last.
std::size_t read_numbers_in_window(TextStream& stream, double* values, std::size_t count) {
    const char* const bytes = window_bytes(stream);
    std::size_t at = stream.begin;
    const std::size_t end = stream.end;
    std::size_t read = 0;
    while (read < count) {
        std::size_t next = at;
        while (next < end && is_blank(bytes[next])) ++next;
        if (end - next < lookahead && !stream.drained) break;
        const char* stop = decimal_at(bytes + next, end - next, stream.drained, values[read]);
        if (stop == nullptr) break;
        at = static_cast<std::size_t>(stop - bytes);
        ++read;
    }
    stream.consumed += at - stream.begin;
    stream.begin = at;
    return read;
}

}  // namespace

TextStream stream_over_descriptor(int fd) {
    TextStream stream;
    stream.fd = fd;
    stream.buffer.resize(stream_window);
    return stream;
}

TextStream stream_over_text(std::string_view text) {
    TextStream stream;
    stream.data = text.data();
    stream.end = text.size();
    stream.drained = true;
    return stream;
}

int stream_peek(TextStream& stream, std::size_t offset) {
    if (stream.end - stream.begin <= offset && (stream.fd < 0 || !fill_window(stream, offset))) {
        return -1;
    }
    return static_cast<unsigned char>(window_bytes(stream)[stream.begin + offset]);
}

std::string_view stream_held(const TextStream& stream) {
    return {window_bytes(stream) + stream.begin, stream.end - stream.begin};
}

bool stream_fill_more(TextStream& stream) { return stream_peek(stream, stream.end - stream.begin) >= 0; }

void stream_skip(TextStream& stream, std::size_t count) {
    if (count > stream.end - stream.begin) count = stream.end - stream.begin;
    stream.begin += count;
    stream.consumed += count;
}

bool stream_read_number(TextStream& stream, double& value) {
    skip_blanks(stream);
    if (read_decimal_in_window(stream, value)) return true;
    NumberText number;
    std::size_t at = 0;
    int c = stream_peek(stream);
    if (is_sign(c)) {
        number.negative = c == '-';
        at = 1;
        c = stream_peek(stream, 1);
    }
    if (lower(c) == 'i' && word_at(stream, at, "inf")) {
        stream_skip(stream, at + (word_at(stream, at, "infinity") ? 8 : 3));
        value = infinity(number.negative);
        return true;
    }
    if (lower(c) == 'n' && word_at(stream, at, "nan")) {
        value = take_nan(stream, at + 3 + nan_sequence_length(stream, at + 3));
        return true;
    }
    const int after_x = stream_peek(stream, at + 2);
    if (c == '0' && lower(stream_peek(stream, at + 1)) == 'x' &&
        (is_hex_digit(after_x) || (after_x == '.' && is_hex_digit(stream_peek(stream, at + 3))))) {
        number.hexadecimal = true;
        at += 2;
    } else if (!is_digit(c) && !(c == '.' && is_digit(stream_peek(stream, at + 1)))) {
        return false;
    }
    stream_skip(stream, at);
    take_mantissa(stream, number);
    take_exponent(stream, number);
    value = convert(number);
    return true;
}

std::size_t stream_read_numbers(TextStream& stream, std::span<double> values) {
    std::size_t read = 0;
    while (read < values.size()) {
        read += read_numbers_in_window(stream, values.data() + read, values.size() - read);
        if (read == values.size()) break;
        // At the window's end, or a number of another form: the long way.
        if (!stream_read_number(stream, values[read])) break;
        ++read;
    }
    return read;
}

namespace {

// What a count's digits past the largest it may hold do.
enum class TooLarge { stop, saturate };

// A count's sign and digits, then a blank or the end: false where there
// are no digits or something else follows them. Digits past limit end the
// reading there with false (stop, the rest left unread), or are all read
// with the value held at limit (saturate).
bool read_count_text(TextStream& stream, long long limit, TooLarge too_large, long long& count) {
    skip_blanks(stream);
    int c = stream_peek(stream);
    const bool negative = c == '-';
    if (is_sign(c)) {
        stream_skip(stream, 1);
        c = stream_peek(stream);
    }
    if (!is_digit(c)) return false;
    long long value = 0;
    for (; is_digit(c); c = stream_peek(stream)) {
        const int digit = c - '0';
        if (value <= (limit - digit) / 10) {
            value = value * 10 + digit;
        } else if (too_large == TooLarge::stop) {
            return false;
        } else {
            value = limit;
        }
        stream_skip(stream, 1);
    }
    if (c >= 0 && !is_blank(c)) return false;
    count = negative ? -value : value;
    return true;
}

}  // namespace

bool stream_read_count(TextStream& stream, int& count) {
    long long value = 0;
    if (!read_count_text(stream, static_cast<long long>(INT_MAX) + 1, TooLarge::stop, value) || value > INT_MAX)
        return false;
    count = static_cast<int>(value);
    return true;
}

bool stream_read_wide_count(TextStream& stream, long long& count) {
    return read_count_text(stream, LLONG_MAX, TooLarge::saturate, count);
}

bool stream_scan_double(TextStream& stream, double& value) {
    skip_blanks(stream);
    NumberText number;
    int c = stream_peek(stream);
    const bool signed_text = is_sign(c);
    if (signed_text) {
        number.negative = c == '-';
        stream_skip(stream, 1);
        c = stream_peek(stream);
    }
    if (c < 0) return false;
    if (lower(c) == 'n' || lower(c) == 'i') return scan_word(stream, number.negative, value);

    // The characters fscanf keeps: how many, and the last one.
    std::size_t taken = signed_text ? 1 : 0;
    int last = 0;
    bool got_digit = false, got_dot = false, got_e = false, mantissa_digit = false;
    if (c == '0') {
        add_mantissa_digit(number, c, false);
        mantissa_digit = true;
        stream_skip(stream, 1);
        ++taken;
        c = stream_peek(stream);
        if (lower(c) == 'x') {
            number.hexadecimal = true;
            mantissa_digit = false;
            stream_skip(stream, 1);
            ++taken;
            c = stream_peek(stream);
        } else {
            got_digit = true;
        }
    }
    const int exponent_letter = number.hexadecimal ? 'p' : 'e';
    bool exponent_digit = false;
    for (; c >= 0; c = stream_peek(stream)) {
        if (is_digit(c) && got_e) {
            add_exponent_digit(number, c);
            exponent_digit = true;
        } else if (is_digit(c) || (!got_e && number.hexadecimal && is_hex_digit(c))) {
            add_mantissa_digit(number, c, got_dot);
            got_digit = mantissa_digit = true;
        } else if (got_e && last == exponent_letter && is_sign(c)) {
            number.exponent_negative = c == '-';
        } else if (got_digit && !got_e && lower(c) == exponent_letter) {
            got_e = got_dot = true;
            c = exponent_letter;
        } else if (!got_dot && c == '.') {
            got_dot = true;
        } else {
            break;
        }
        last = c;
        ++taken;
        stream_skip(stream, 1);
    }
    const std::size_t sign_length = signed_text ? 1 : 0;
    if (taken == sign_length || (number.hexadecimal && taken == 2 + sign_length)) return false;
    // strtod takes what was kept: no digit before the point is no number
    // (a hexadecimal "0x" alone is the zero before it), and an exponent
    // letter without digits is not part of it.
    if (!mantissa_digit && !number.hexadecimal) return false;
    if (!exponent_digit) number.exponent = 0;
    value = convert(number);
    return true;
}

}  // namespace datafile
