#include "datafile/decimal_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace datafile {

namespace {

// Every power of ten a double holds exactly.
constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int largest_exact_power = 22;
constexpr std::uint64_t largest_exact_integer = std::uint64_t{1} << 53;
// Digits that always fit a 64-bit integer.
constexpr int most_digits = 19;

constexpr std::uint64_t powers_of_ten[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits at the front of `word` (the eight bytes from `at`, the first
// lowest) taken at once: their count, and their value added to `mantissa`.
[[gnu::always_inline]] inline int take_digit_word(std::uint64_t word, const char*& at, std::uint64_t& mantissa) {
    word ^= 0x3030303030303030;  // a digit's byte is now its value, below 10
    // The first byte of 10 or more: adding 0x76 sets its top bit (a carry
    // it makes reaches only bytes after it).
    const std::uint64_t not_digits = ((word + 0x7676767676767676) | word) & 0x8080808080808080;
    const int count = not_digits == 0 ? 8 : std::countr_zero(not_digits) / 8;
    if (count == 0) return 0;
    // The digits moved to the top, zeros (leading zero digits) before them.
    word <<= 8 * (8 - count);
    word = word * 10 + (word >> 8);
    word = (((word & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
            (((word >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >> 32;
    mantissa = mantissa * powers_of_ten[count] + word;
    at += count;
    return count;
}

// Decimal digits from `at`, added to `mantissa`; their count. The text
// [first, last) is all that may be read.
[[gnu::always_inline]] inline int take_digits(const char*& at, const char* first, const char* last,
                                              std::uint64_t& mantissa) {
    const char* start = at;
    // A word at a time while eight bytes remain and the digits fill it.
    std::uint64_t word = 0;
    while (last - at >= 8) {
        std::memcpy(&word, at, 8);
        const int count = take_digit_word(word, at, mantissa);
        if (at - start > most_digits) return most_digits + 1;
        if (count < 8) return static_cast<int>(at - start);
    }
    if (at < last && last - first >= 8) {
        // The last eight bytes of the text, shifted so that the word begins
        // at `at`; the zero bytes shifted in are no digits.
        std::memcpy(&word, last - 8, 8);
        word >>= 8 * (8 - (last - at));
        take_digit_word(word, at, mantissa);
        return at - start > most_digits ? most_digits + 1 : static_cast<int>(at - start);
    }
    while (at < last && is_digit(*at)) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*at - '0');
        ++at;
        if (at - start > most_digits) return most_digits + 1;
    }
    return static_cast<int>(at - start);
}

}  // namespace

bool read_short_decimal(const char* first, const char* last, double& value, const char*& stop) {
    const char* at = first;
    const bool negative = at < last && *at == '-';
    if (negative) ++at;
    std::uint64_t mantissa = 0;
    int digits = take_digits(at, first, last, mantissa);
    int fraction = 0;
    if (at < last && *at == '.') {
        ++at;
        fraction = take_digits(at, first, last, mantissa);
        digits += fraction;
    }
    if (digits == 0 || digits > most_digits) return false;
    int exponent = 0;
    // An exponent letter with no digits after it is not part of the number.
    if (at < last && (*at == 'e' || *at == 'E')) {
        const char* digits_at = at + 1;
        const bool exponent_negative = digits_at < last && *digits_at == '-';
        if (digits_at < last && (*digits_at == '-' || *digits_at == '+')) ++digits_at;
        if (digits_at < last && is_digit(*digits_at)) {
            std::uint64_t written = 0;
            const int exponent_digits = take_digits(digits_at, first, last, written);
            if (exponent_digits > 4) return false;
            exponent = exponent_negative ? -static_cast<int>(written) : static_cast<int>(written);
            at = digits_at;
        }
    }
    exponent -= fraction;
    if (mantissa > largest_exact_integer) return false;
    double result = 0.0;
    if (mantissa != 0) {
        if (exponent < -largest_exact_power || exponent > largest_exact_power) return false;
        const double exact = static_cast<double>(mantissa);
        result = exponent < 0 ? exact / exact_powers[-exponent] : exact * exact_powers[exponent];
    }
    value = negative ? -result : result;
    stop = at;
    return true;
}

}  // namespace datafile
