#include "datafile/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "datafile/number_stream.h"

namespace datafile {

namespace {

__extension__ using uint128 = unsigned __int128;

// 10^k as a 128-bit mantissa (the top bit set, the rest cut off) and the
// power of two it is scaled by: 10^k ~ mantissa x 2^binary_exponent, too
// small by less than one part in 2^127.
struct PowerOfTen {
    std::uint64_t high = 0, low = 0;
    int binary_exponent = 0;
};

// Every power a double needs at 1 to 17 digits: from the largest double
// at one digit (10^-307) to the smallest subnormal at 17 (10^340).
constexpr int smallest_power = -310;
constexpr int largest_power = 340;
constexpr int power_count = largest_power - smallest_power + 1;

// A number of `limbs` 64-bit words, the lowest first, just large enough
// for 10^340 and for 2^1280 divided down to 10^-310.
struct Wide {
    static constexpr int limbs = 21;
    std::array<std::uint64_t, limbs> word{};
};

constexpr int bit_length(const Wide& number) {
    for (int i = Wide::limbs - 1; i >= 0; --i) {
        if (number.word[i] != 0) return i * 64 + 64 - std::countl_zero(number.word[i]);
    }
    return 0;
}

constexpr std::uint64_t bits_at(const Wide& number, int from) {
    // The 64 bits from bit `from` up; bits below 0 read as zero.
    std::uint64_t result = 0;
    for (int bit = 0; bit < 64; ++bit) {
        const int at = from + bit;
        if (at >= 0 && at < Wide::limbs * 64 && ((number.word[at / 64] >> (at % 64)) & 1) != 0) {
            result |= std::uint64_t{1} << bit;
        }
    }
    return result;
}

// The top 128 bits of `number`, which stands for number x 2^scale.
constexpr PowerOfTen top_bits(const Wide& number, int scale) {
    const int length = bit_length(number);
    return {bits_at(number, length - 64), bits_at(number, length - 128), length - 128 + scale};
}

constexpr void multiply_by_ten(Wide& number) {
    std::uint64_t carry = 0;
    for (std::uint64_t& word : number.word) {
        const uint128 product = static_cast<uint128>(word) * 10 + carry;
        word = static_cast<std::uint64_t>(product);
        carry = static_cast<std::uint64_t>(product >> 64);
    }
}

constexpr void divide_by_ten(Wide& number) {
    std::uint64_t remainder = 0;
    for (int i = Wide::limbs - 1; i >= 0; --i) {
        const uint128 part = (static_cast<uint128>(remainder) << 64) | number.word[i];
        number.word[i] = static_cast<std::uint64_t>(part / 10);
        remainder = static_cast<std::uint64_t>(part % 10);
    }
}

constexpr std::array<PowerOfTen, power_count> make_powers() {
    std::array<PowerOfTen, power_count> powers{};
    Wide up;
    up.word[0] = 1;
    for (int k = 0; k <= largest_power; ++k) {
        powers[k - smallest_power] = top_bits(up, 0);
        multiply_by_ten(up);
    }
    // floor(2^1280 / 10^j): repeated floor division by ten is exact.
    constexpr int scale = 1280;
    Wide two_to_scale;
    two_to_scale.word[scale / 64] = 1;
    for (int j = 1; j <= -smallest_power; ++j) {
        divide_by_ten(two_to_scale);
        powers[-j - smallest_power] = top_bits(two_to_scale, -scale);
    }
    return powers;
}

constexpr std::array<PowerOfTen, power_count> powers_of_ten = make_powers();

constexpr std::array<std::uint64_t, 19> ten_to = [] {
    std::array<std::uint64_t, 19> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// floor(log10(2^e)) for |e| below 2620.
constexpr int floor_log10_pow2(int e) { return (e * 315653) >> 20; }

// The `Count` digits of `value` (which has no more) at `out`, a pair at a time.
template <int Count>
void write_digits(char* out, std::uint64_t value) {
    if constexpr (Count >= 2) {
        write_digits<Count - 2>(out, value / 100);
        std::memcpy(out + Count - 2, digit_pairs + 2 * (value % 100), 2);
    } else if constexpr (Count == 1) {
        out[0] = static_cast<char>('0' + value);
    }
}

char* write_exponent(char* out, int exponent) {
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    if (magnitude >= 100) {
        *out++ = static_cast<char>('0' + magnitude / 100);
        magnitude %= 100;
    }
    std::memcpy(out, digit_pairs + 2 * magnitude, 2);
    return out + 2;
}

// The rounding of a value to `precision` significant digits: the digits as
// an integer of exactly that many, and the decimal exponent of the first.
struct Rounded {
    std::uint64_t digits = 0;
    int exponent = 0;
};

// Rounds a positive finite value to `precision` (1 to 17) digits, half to
// even on the exact binary value, as printf rounds. False on the rare value
// that lies too near a halfway point to tell here; the caller then asks the
// slower exact conversion.
template <int precision>
[[gnu::always_inline]] inline bool round_to_digits(std::uint64_t mantissa, int exponent, Rounded& rounded) {
    // value = mantissa x 2^exponent with the mantissa's top bit set.
    const int shift = std::countl_zero(mantissa);
    mantissa <<= shift;
    exponent -= shift;
    // The decimal exponent is this or one below it: scaled by 10^k the
    // value has precision digits or one fewer before the point.
    const int upper_exponent = floor_log10_pow2(exponent + 63) + 1;
    const int k = precision - 1 - upper_exponent;
    const PowerOfTen& power = powers_of_ten[k - smallest_power];
    // scaled = value x 10^k x 2^64, a fixed-point number with 64 fraction bits.
    const uint128 top = static_cast<uint128>(mantissa) * power.high +
                        static_cast<std::uint64_t>((static_cast<uint128>(mantissa) * power.low) >> 64);
    const int right = -(exponent + power.binary_exponent + 128);
    const uint128 scaled = top >> right;
    std::uint64_t whole = static_cast<std::uint64_t>(scaled >> 64);
    std::uint64_t fraction = static_cast<std::uint64_t>(scaled);
    // One digit short: take the next from the fraction (chosen without a
    // branch, as either case is as likely).
    const bool short_one = whole < ten_to[precision - 1];
    const uint128 fraction_tenfold = static_cast<uint128>(fraction) * 10;
    whole = short_one ? whole * 10 + static_cast<std::uint64_t>(fraction_tenfold >> 64) : whole;
    fraction = short_one ? static_cast<std::uint64_t>(fraction_tenfold) : fraction;
    int first_exponent = upper_exponent - (short_one ? 1 : 0);
    // The scaled value is short of the true one by less than thirty units
    // of its last place; a halfway point within 64 is left to the exact
    // conversion.
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    constexpr std::uint64_t margin = 64;
    if (fraction - (half - margin) <= 2 * margin) return false;
    const bool up = fraction > half;
    whole += up ? 1 : 0;
    if (whole == ten_to[precision]) {
        whole = ten_to[precision - 1];
        ++first_exponent;
    }
    rounded = {whole, first_exponent};
    return true;
}

// How many of the `precision` digits (zero-padded in their buffer) are
// left when the trailing zeros go: the '0' bytes are found a word at a time.
template <int precision>
int significant_count(const char* digits) {
    for (int at = (precision - 1) / 8 * 8; at >= 0; at -= 8) {
        const int held = precision - at < 8 ? precision - at : 8;
        const std::uint64_t zeros = held == 8 ? 0x3030303030303030 : 0x3030303030303030 >> (8 * (8 - held));
        std::uint64_t word = 0;
        std::memcpy(&word, digits + at, 8);
        word ^= zeros;
        if (word != 0) return at + 8 - std::countl_zero(word) / 8;
    }
    return 1;  // not reached: the first digit is never zero
}

// printf's "%.Pg" of a positive finite value rounded to P digits: the
// fixed form for exponents from -4 to P - 1, else the exponent form, with
// trailing zeros (and a bare point) dropped.
template <int precision>
char* write_general_long(char* out, const Rounded& rounded) {
    // Copies of a fixed width, past what is kept, save calls to memcpy;
    // the buffers have the room.
    constexpr std::size_t width = (precision + 7) / 8 * 8;
    char digits[2 * width + 8] = {};
    write_digits<precision>(digits, rounded.digits);
    const int count = significant_count<precision>(digits);
    const int exponent = rounded.exponent;
    if (exponent >= -4 && exponent < precision) {
        if (exponent < 0) {
            std::memcpy(out, "0.000000", 8);
            out += 1 - exponent;
            std::memcpy(out, digits, width);
            return out + count;
        }
        const int whole_digits = exponent + 1;
        std::memcpy(out, digits, width);
        out += whole_digits;
        if (count > whole_digits) {
            *out = '.';
            std::memcpy(out + 1, digits + whole_digits, width);
            out += 1 + count - whole_digits;
        }
        return out;
    }
    out[0] = digits[0];
    out[1] = '.';
    std::memcpy(out + 2, digits + 1, width);
    out += count > 1 ? count + 1 : 1;
    return write_exponent(out, exponent);
}

// Up to eight digits as the bytes of one word, the first digit lowest,
// the bytes past them zero: kept in a register, never read back from
// memory it was stored to in pieces.
template <int count>
[[gnu::always_inline]] inline std::uint64_t packed_digits(std::uint64_t value) {
    if constexpr (count >= 2) {
        std::uint16_t pair = 0;
        std::memcpy(&pair, digit_pairs + 2 * (value % 100), 2);
        return packed_digits<count - 2>(value / 100) | (std::uint64_t{pair} << (8 * (count - 2)));
    } else if constexpr (count == 1) {
        return '0' + value;
    } else {
        return 0;
    }
}

void store_word(char* out, std::uint64_t word) { std::memcpy(out, &word, 8); }

template <int precision>
char* write_general(char* out, const Rounded& rounded) {
    if constexpr (precision <= 8) {
        const std::uint64_t digits = packed_digits<precision>(rounded.digits);
        const std::uint64_t zeros = precision == 8 ? 0x3030303030303030 : 0x3030303030303030 >> (8 * (8 - precision));
        const int count = 8 - std::countl_zero(digits ^ zeros) / 8;
        const int exponent = rounded.exponent;
        // Whole words are stored past the text's end; the buffer has the room.
        if (exponent >= -4 && exponent < precision) {
            if (exponent < 0) {
                store_word(out, 0x3030303030302e30);  // "0.000000"
                out += 1 - exponent;
                store_word(out, digits);
                return out + count;
            }
            // The point and the fraction are stored in any case, and
            // kept only when the fraction has digits: no branch to guess.
            const int whole_digits = exponent + 1;
            store_word(out, digits);
            out += whole_digits;
            const std::uint64_t rest = whole_digits < 8 ? digits >> (8 * whole_digits) : 0;
            store_word(out, '.' | rest << 8);
            const int fraction = count - whole_digits;
            return out + (fraction > 0 ? fraction + 1 : 0);
        }
        out[0] = static_cast<char>(digits);
        out[1] = '.';
        store_word(out + 2, digits >> 8);
        out += count > 1 ? count + 1 : 1;
        return write_exponent(out, exponent);
    } else {
        return write_general_long<precision>(out, rounded);
    }
}

// printf's "%.Pg" of any double, P a constant.
template <int precision>
char* write_general_at(char* out, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) {
        const char* word = mantissa != 0 ? (negative ? "-nan" : "nan") : (negative ? "-inf" : "inf");
        const std::size_t length = std::strlen(word);
        std::memcpy(out, word, length);
        return out + length;
    }
    *out = '-';
    out += negative ? 1 : 0;
    if (biased == 0 && mantissa == 0) {
        *out++ = '0';
        return out;
    }
    int exponent = -1074;
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    Rounded rounded;
    if (round_to_digits<precision>(mantissa, exponent, rounded)) return write_general<precision>(out, rounded);
    const double magnitude = negative ? -value : value;
    return std::to_chars(out, out + number_room, magnitude, std::chars_format::general, precision).ptr;
}

// The shortest decimal that reads back to the double c x 2^q (c > 0):
// Giulietti's Schubfach. Of the candidates inside the double's rounding
// interval it takes the one of fewest digits, and of those the nearest
// (the even on a tie), as std::to_chars does; one 64 x 126-bit product per
// bound, the powers of ten from the table above.
struct Decimal {
    std::uint64_t digits = 0;  // may end in zeros
    int exponent = 0;          // value = digits x 10^exponent
};

constexpr int floor_log10_three_quarters_pow2(int e) { return (e * 1262611 - 524031) >> 22; }
constexpr int floor_log2_pow10(int e) { return (e * 1741647) >> 19; }

// The product of g (126 bits: g1 x 2^63 + g0) and cp, over 2^127, rounded
// to odd: the last bit set when anything was cut off.
std::uint64_t round_to_odd(std::uint64_t g1, std::uint64_t g0, std::uint64_t cp) {
    const std::uint64_t x1 = static_cast<std::uint64_t>((static_cast<uint128>(g0) * cp) >> 64);
    const uint128 y = static_cast<uint128>(g1) * cp;
    const std::uint64_t z = (static_cast<std::uint64_t>(y) >> 1) + x1;
    const std::uint64_t vbp = static_cast<std::uint64_t>(y >> 64) + (z >> 63);
    constexpr std::uint64_t low_63 = (std::uint64_t{1} << 63) - 1;
    return vbp | (((z & low_63) + low_63) >> 63);
}

Decimal shortest_decimal(int q, std::uint64_t c, int dk) {
    constexpr std::uint64_t smallest_normal_c = std::uint64_t{1} << 52;
    const std::uint64_t out = c & 1;  // an odd c keeps its bounds out of the interval
    const std::uint64_t cb = c << 2;
    const std::uint64_t cbr = cb + 2;
    std::uint64_t cbl = 0;
    int k = 0;
    if (c != smallest_normal_c || q == -1074) {
        cbl = cb - 2;
        k = floor_log10_pow2(q);
    } else {
        // The double below a power of two lies half as far away.
        cbl = cb - 1;
        k = floor_log10_three_quarters_pow2(q);
    }
    const int h = q + floor_log2_pow10(-k) + 2;
    // g = floor(10^-k x 2^(125 - floor(log2 10^-k))) + 1, from the table's top 128 bits.
    const PowerOfTen& power = powers_of_ten[-k - smallest_power];
    const uint128 g = ((static_cast<uint128>(power.high) << 64 | power.low) >> 2) + 1;
    const std::uint64_t g1 = static_cast<std::uint64_t>(g >> 63);
    const std::uint64_t g0 = static_cast<std::uint64_t>(g) & ((std::uint64_t{1} << 63) - 1);
    const std::uint64_t vb = round_to_odd(g1, g0, cb << h);
    const std::uint64_t vbl = round_to_odd(g1, g0, cbl << h);
    const std::uint64_t vbr = round_to_odd(g1, g0, cbr << h);
    const std::uint64_t s = vb >> 2;
    if (s >= 10) {
        // One digit fewer, when a number with it lies inside.
        const std::uint64_t sp10 = 10 * (s / 10);
        const std::uint64_t tp10 = sp10 + 10;
        const bool upin = vbl + out <= sp10 << 2;
        const bool wpin = (tp10 << 2) + out <= vbr;
        if (upin != wpin) return {upin ? sp10 : tp10, k};
    }
    const std::uint64_t t = s + 1;
    const bool uin = vbl + out <= s << 2;
    const bool win = (t << 2) + out <= vbr;
    if (uin != win) return {uin ? s : t, k + dk};
    // Both inside: the nearer, the even on a tie.
    const std::int64_t cmp = static_cast<std::int64_t>(vb - ((s + t) << 1));
    return {cmp < 0 || (cmp == 0 && (s & 1) == 0) ? s : t, k + dk};
}

// `if_one` where `choice` is 1, else `if_zero`, by arithmetic: a choice as
// likely either way that the compiler would otherwise make a branch.
[[gnu::always_inline]] inline std::uint64_t select(std::uint64_t choice, std::uint64_t if_one, std::uint64_t if_zero) {
    return if_zero ^ ((if_zero ^ if_one) & (0 - choice));
}

// The same decimal from one product in the common case: a normal double
// whose neighbours lie equally far either side. The value scaled by
// 10^-k, v = c x 2^q x 10^-k, is made with 64 fraction bits from the
// table's 128-bit power, short of the true value by less than 2 units of
// 2^-64; the half-distance to the neighbours, d = 2^(q-1) x 10^-k (from
// 0.5 to 5), is the power's top word shifted, short by less than 10 units.
// As the interval [v - d, v + d] is less than ten wide, it holds at most
// one multiple of ten, which is then the shortest; else the nearest
// integer to v is (d is at least one half). Where either bound or v's
// fraction lies within 16 units of an integer or of one half, the
// decisions could go either way: false, and the caller takes the exact path.
[[gnu::always_inline]] inline bool shortest_decimal_fast(int q, std::uint64_t c, Decimal& decimal) {
    const int k = floor_log10_pow2(q);
    const PowerOfTen& power = powers_of_ten[-k - smallest_power];
    // 1 to 4, so that v x 2^64 is the product's top 128 bits.
    const int h = q + power.binary_exponent + 128;
    const std::uint64_t x = c << h;
    const uint128 by_low = static_cast<uint128>(x) * power.low;
    const uint128 by_high = static_cast<uint128>(x) * power.high;
    const uint128 v = by_high + static_cast<std::uint64_t>(by_low >> 64);
    const std::uint64_t v_whole = static_cast<std::uint64_t>(v >> 64);
    const std::uint64_t v_fraction = static_cast<std::uint64_t>(v);
    // d = power.high x 2^(h - 1) units of 2^-64, as two words.
    const std::uint64_t d_fraction = power.high << (h - 1);
    const std::uint64_t d_whole = (power.high >> 1) >> (64 - h);
    const std::uint64_t lower_fraction = v_fraction - d_fraction;
    const std::uint64_t lower_whole = v_whole - d_whole - (v_fraction < d_fraction ? 1 : 0);
    const std::uint64_t upper_fraction = v_fraction + d_fraction;
    const std::uint64_t upper_whole = v_whole + d_whole + (upper_fraction < v_fraction ? 1 : 0);
    const std::uint64_t ten_below = upper_whole - upper_whole % 10;
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    constexpr std::uint64_t margin = 16;
    // Bitwise, not logical: the tests are all made and no branch guessed.
    const bool unsure = (lower_fraction + margin < 2 * margin) | (upper_fraction + margin < 2 * margin) |
                        (v_fraction - half + margin < 2 * margin);
    const std::uint64_t ten_inside = ten_below > lower_whole ? 1 : 0;
    const std::uint64_t nearest = v_whole + (v_fraction > half ? 1 : 0);
    decimal = {select(ten_inside, ten_below, nearest), k};
    return !unsure;
}

// How many decimal digits `value` (above 0) has.
int digit_count(std::uint64_t value) {
    // 1233 / 4096 is just above log10(2): a first guess, one short at most.
    const int guess = ((64 - std::countl_zero(value)) * 1233) >> 12;
    return guess + (value >= ten_to[guess] ? 1 : 0);
}

// The decimal as std::to_chars writes the shortest form: fixed or with an
// exponent, whichever is shorter, fixed on a tie.
char* write_decimal(char* out, const Decimal& decimal) {
    // The 17 digits at most as three words of eight, made side by side.
    constexpr std::uint64_t eight = 100000000;
    const std::uint64_t high = decimal.digits / eight;
    char padded[24 + 32] = {};  // room for the fixed-width copies below
    const std::uint64_t top = packed_digits<8>(high / eight);
    const std::uint64_t middle = packed_digits<8>(high % eight);
    const std::uint64_t low = packed_digits<8>(decimal.digits % eight);
    store_word(padded, top);
    store_word(padded + 8, middle);
    store_word(padded + 16, low);
    const int all_digits = digit_count(decimal.digits);
    const char* digits = padded + 24 - all_digits;
    const int exponent = decimal.exponent + all_digits - 1;  // of the first digit
    // The trailing zeros are found in the digits' words (the last digit is
    // a word's highest byte), not divided away beforehand; the first digit
    // is never a zero, so they stop short of it.
    constexpr std::uint64_t zeros = 0x3030303030303030;
    const int trailing_zeros = (low ^ zeros) != 0      ? std::countl_zero(low ^ zeros) / 8
                               : (middle ^ zeros) != 0 ? 8 + std::countl_zero(middle ^ zeros) / 8
                                                       : 16 + std::countl_zero(top ^ zeros) / 8;
    const int count = all_digits - trailing_zeros;
    const int magnitude = exponent < 0 ? -exponent : exponent;
    const int scientific = count + (count > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
    const int fixed = exponent >= 0 ? (count <= exponent + 1 ? exponent + 1 : count + 1) : count + 1 - exponent;
    // Copies of a fixed width past the text's end, as for "%g": the buffer
    // has the room, and no call to memcpy is made.
    constexpr std::size_t width = 24;
    if (fixed > scientific) {
        out[0] = digits[0];
        out[1] = '.';
        std::memcpy(out + 2, digits + 1, width);
        out += count > 1 ? count + 1 : 1;
        return write_exponent(out, exponent);
    }
    if (exponent < 0) {
        // At most "0.00000" before the digits: a longer run of zeros is the
        // exponent form's.
        std::memcpy(out, "0.000000", 8);
        out += 1 - exponent;
        std::memcpy(out, digits, width);
        return out + count;
    }
    if (count <= exponent + 1) {
        // Zeros past the digits would not be the double's own: there
        // to_chars writes the integer the double is, exactly.
        if (count < exponent + 1 && exponent >= 15) return nullptr;
        std::memcpy(out, digits, width);
        std::memcpy(out + count, "0000000000000000", 16);
        return out + exponent + 1;
    }
    std::memcpy(out, digits, width);
    out += exponent + 1;
    *out = '.';
    std::memcpy(out + 1, digits + exponent + 1, width);
    return out + count - exponent;
}

// The shortest text of c x 2^q by the exact conversion, and
// std::to_chars' own for the integers past 2^53 it writes whole.
[[gnu::noinline]] char* write_shortest_exact(char* out, const Decimal& decimal, double magnitude) {
    char* end = write_decimal(out, decimal);
    return end != nullptr ? end : std::to_chars(out, out + number_room, magnitude).ptr;
}

[[gnu::noinline]] char* write_shortest_rare(char* out, int q, std::uint64_t c, bool whole, double magnitude) {
    return write_shortest_exact(out, whole ? Decimal{c >> -q, 0} : shortest_decimal(q, c, 0), magnitude);
}

// Without the vector instructions: the exact path alone.
[[gnu::noinline]] char* write_shortest_plain(char* out, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF || (biased == 0 && fraction == 0)) return std::to_chars(out, out + number_room, value).ptr;
    const bool negative = (bits >> 63) != 0;
    *out = '-';
    out += negative ? 1 : 0;
    const std::uint64_t c = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int q = biased == 0 ? -1074 : biased - 1075;
    const bool whole = q <= 0 && q > -53 && (c & ((std::uint64_t{1} << -q) - 1)) == 0;
    return write_shortest_rare(out, q, c, whole, negative ? -value : value);
}

#if defined(__x86_64__)
// Known before main: the choice costs a test of one byte a number.
const bool has_avx2_and_bmi = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0 &&
           __builtin_cpu_supports("bmi2") != 0;
}();

// The common paths, compiled for AVX2, BMI and BMI2 (three-operand
// vector instructions, byte shuffles, shifts and multiplications that
// leave the flags alone, a count of trailing zero bits in one
// instruction); write_number and write_shortest call them only on a
// processor that has them.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2")
#endif

// The layouts of the fixed form for a first digit's exponent from -4 to
// 14, for 16 and for 17 digits, as byte shuffles of one vector of 16
// digits: all of them, or all but the first of 17, which is stored on its
// own at `first_at`. Bytes 0 to 15 of the text are the vector shuffled by
// `head` with `marks` added ("0." and the zeros below one, or the point),
// bytes 16 to 31 the vector shuffled by `tail`; an index with its top bit
// set gives 0.
struct alignas(128) FixedLayout {
    std::array<std::uint8_t, 16> head{}, marks{}, tail{};
    // The text's length for each count of significant digits (1 to 17),
    // or 0 where the exponent form is shorter.
    std::array<std::uint8_t, 18> length{};
    std::uint8_t first_at = 0;
};
constexpr int first_fixed_exponent = -4;
constexpr int last_fixed_exponent = 14;
constexpr int fixed_exponents = last_fixed_exponent - first_fixed_exponent + 1;

constexpr FixedLayout fixed_layout(int exponent, bool seventeen) {
    FixedLayout layout;
    // Where digit j of the text goes.
    const auto position = [exponent](int j) { return exponent < 0 ? 1 - exponent + j : j + (j > exponent ? 1 : 0); };
    layout.head.fill(0x80);
    layout.tail.fill(0x80);
    const int digits = seventeen ? 17 : 16;
    for (int j = seventeen ? 1 : 0; j < digits; ++j) {
        const int at = position(j);
        const auto from = static_cast<std::uint8_t>(seventeen ? j - 1 : j);
        (at < 16 ? layout.head[at] : layout.tail[at - 16]) = from;
    }
    if (exponent < 0) {
        for (int at = 0; at < 1 - exponent; ++at) layout.marks[at] = at == 1 ? '.' : '0';
    } else {
        layout.marks[exponent + 1] = '.';
    }
    // With 16 digits there is no first digit of its own: its store falls
    // past the text.
    layout.first_at = static_cast<std::uint8_t>(seventeen ? position(0) : 31);
    for (int count = 1; count <= 17; ++count) {
        const int fixed = exponent >= 0 ? (count <= exponent + 1 ? exponent + 1 : count + 1) : count + 1 - exponent;
        const int scientific = count + (count > 1 ? 1 : 0) + 4;
        layout.length[count] = static_cast<std::uint8_t>(fixed <= scientific ? fixed : 0);
    }
    return layout;
}

// Indexed by the exponent's place and then the count of digits: 16 or 17.
constexpr std::array<FixedLayout, 2 * fixed_exponents> fixed_layouts = [] {
    std::array<FixedLayout, 2 * fixed_exponents> layouts{};
    for (int exponent = first_fixed_exponent; exponent <= last_fixed_exponent; ++exponent) {
        for (int seventeen = 0; seventeen < 2; ++seventeen) {
            layouts[2 * (exponent - first_fixed_exponent) + seventeen] = fixed_layout(exponent, seventeen != 0);
        }
    }
    return layouts;
}();

// The exponent form's layout likewise, the same for every exponent: the
// first digit, the point, the rest; then the exponent's own text, from
// a table: "e-05" and the like, its length in the word's top byte.
constexpr std::array<FixedLayout, 2> scientific_layouts = [] {
    std::array<FixedLayout, 2> layouts{};
    for (int seventeen = 0; seventeen < 2; ++seventeen) {
        FixedLayout& layout = layouts[seventeen];
        layout.head.fill(0x80);
        layout.tail.fill(0x80);
        const int digits = 16 + seventeen;
        for (int j = seventeen; j < digits; ++j) {
            const int at = j == 0 ? 0 : j + 1;
            (at < 16 ? layout.head[at] : layout.tail[at - 16]) = static_cast<std::uint8_t>(j - seventeen);
        }
        layout.marks[1] = '.';
        layout.first_at = static_cast<std::uint8_t>(seventeen != 0 ? 0 : 31);
    }
    return layouts;
}();

constexpr int smallest_exponent = -324;
constexpr int largest_exponent = 308;
constexpr std::array<std::uint64_t, largest_exponent - smallest_exponent + 1> exponent_texts = [] {
    std::array<std::uint64_t, largest_exponent - smallest_exponent + 1> texts{};
    for (int exponent = smallest_exponent; exponent <= largest_exponent; ++exponent) {
        const int magnitude = exponent < 0 ? -exponent : exponent;
        std::array<char, 5> text = {'e', exponent < 0 ? '-' : '+'};
        int length = 2;
        if (magnitude >= 100) text[length++] = static_cast<char>('0' + magnitude / 100);
        text[length++] = static_cast<char>('0' + magnitude / 10 % 10);
        text[length++] = static_cast<char>('0' + magnitude % 10);
        std::uint64_t word = static_cast<std::uint64_t>(length) << 56;
        for (int i = 0; i < length; ++i) word |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
        texts[exponent - smallest_exponent] = word;
    }
    return texts;
}();

// The multipliers and the '0's of the digits, read from memory through a
// pointer the compiler cannot see through: it would otherwise build each
// from a scalar, three instructions where a load folded into the
// multiplication is none.
struct alignas(16) DigitConstants {
    std::array<std::uint64_t, 2> fours{}, ten_thousand{};
    std::array<std::uint32_t, 4> hundreds{}, pairs{};
    std::array<std::uint16_t, 8> tens{}, units{};
    std::array<std::uint8_t, 16> zeros{};
};

constexpr DigitConstants digit_constants = [] {
    DigitConstants constants;
    constants.fours.fill(109951163);  // ceil(2^40 / 10^4)
    constants.ten_thousand.fill(10000);
    constants.hundreds.fill(5243);  // x / 100 = x x 5243 / 2^19 below 10^4
    constants.pairs.fill(100 * 65536 - 1);
    constants.tens.fill(6554);  // x / 10 = x x 6554 / 2^16 below 100
    constants.units.fill(10 * 256 - 1);
    constants.zeros.fill('0');
    return constants;
}();

// The 16 digits of high and low (each below 10^8) in one vector, the first
// lowest, made side by side: halves of four digits, then pairs, then
// single digits, each split by a multiplication that divides exactly at
// these sizes; and how many of them at the end are zeros (at most 16).
__m128i sixteen_digits(std::uint64_t high, std::uint64_t low, int& trailing_zeros) {
    const DigitConstants* constants = &digit_constants;
    asm("" : "+r"(constants));
    const auto vector = [](const auto& lanes) { return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.data())); };
    const __m128i eights = _mm_set_epi64x(static_cast<long long>(low), static_cast<long long>(high));
    const __m128i upper_fours = _mm_srli_epi64(_mm_mul_epu32(eights, vector(constants->fours)), 40);
    const __m128i lower_fours = _mm_sub_epi64(eights, _mm_mul_epu32(upper_fours, vector(constants->ten_thousand)));
    const __m128i fours = _mm_or_si128(upper_fours, _mm_slli_epi64(lower_fours, 32));
    // The quotient q in the low half and x - 100 q in the high half are
    // x x 2^16 - q x (100 x 2^16 - 1); the digits likewise.
    const __m128i upper_pairs = _mm_srli_epi16(_mm_mulhi_epu16(fours, vector(constants->hundreds)), 3);
    const __m128i pairs = _mm_sub_epi32(_mm_slli_epi32(fours, 16), _mm_mullo_epi32(upper_pairs, vector(constants->pairs)));
    const __m128i tens = _mm_mulhi_epu16(pairs, vector(constants->tens));
    const __m128i digits = _mm_sub_epi16(_mm_slli_epi16(pairs, 8), _mm_mullo_epi16(tens, vector(constants->units)));
    // The trailing zeros, from the last digit back (the first is never a
    // zero, so sixteen zeros leave one digit of 17).
    const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(digits, _mm_setzero_si128())));
    trailing_zeros = std::countl_zero(~zeros << 16 | 0x8000);
    return _mm_add_epi8(digits, vector(constants->zeros));
}

// Stores the fixed form's 32 bytes: the text and what follows it.
void store_fixed(char* out, __m128i sixteen, char first, const FixedLayout& layout) {
    const auto vector = [](const std::array<std::uint8_t, 16>& bytes) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data()));
    };
    const __m128i head = _mm_or_si128(_mm_shuffle_epi8(sixteen, vector(layout.head)), vector(layout.marks));
    const __m128i tail = _mm_shuffle_epi8(sixteen, vector(layout.tail));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), head);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), tail);
    out[layout.first_at] = first;
}

// A decimal of 16 or 17 digits (from shortest_decimal_fast) as
// std::to_chars writes it: the digits made side by side and shuffled into
// place by the layout of their exponent, in the fixed form without a
// branch to guess. Returns nullptr for the fixed form of an exponent past
// 14 (an integer, which to_chars writes exactly). Stores 32 bytes; the
// buffer has the room.
char* write_long_decimal(char* out, const Decimal& decimal) {
    constexpr std::uint64_t eight = 100000000;
    const int seventeen = decimal.digits >= 10000000000000000 ? 1 : 0;
    const int exponent = decimal.exponent + 15 + seventeen;  // of the first digit
    // The first digit of 17 (or 0) and two words of eight after it.
    const std::uint64_t upper = decimal.digits / eight;
    const std::uint64_t first = upper / eight;
    int trailing_zeros = 0;
    const __m128i digits = sixteen_digits(upper - first * eight, decimal.digits - upper * eight, trailing_zeros);
    const int count = 16 + seventeen - trailing_zeros;
    if (exponent >= first_fixed_exponent && exponent <= last_fixed_exponent) {
        const FixedLayout& layout = fixed_layouts[2 * (exponent - first_fixed_exponent) + seventeen];
        const int length = layout.length[count];
        if (length != 0) {
            store_fixed(out, digits, static_cast<char>('0' + first), layout);
            return out + length;
        }
    } else if (exponent > last_fixed_exponent && exponent + 1 <= count + (count > 1 ? 1 : 0) + 4) {
        return nullptr;
    }
    store_fixed(out, digits, static_cast<char>('0' + first), scientific_layouts[seventeen]);
    const std::uint64_t exponent_text = exponent_texts[exponent - smallest_exponent];
    const int point = count > 1 ? count + 1 : 1;
    store_word(out + point, exponent_text);
    return out + point + static_cast<int>(exponent_text >> 56);
}

// The fixed form of "%lg" (six digits, the first's exponent from -4 to 5)
// likewise: a shuffle of the digits' word with the marks added, and the
// length for each count of significant digits.
struct alignas(32) SixDigitLayout {
    std::array<std::uint8_t, 16> order{}, marks{};
    std::array<std::uint8_t, 8> length{};
};

constexpr std::array<SixDigitLayout, 10> six_digit_layouts = [] {
    std::array<SixDigitLayout, 10> layouts{};
    for (int exponent = -4; exponent <= 5; ++exponent) {
        SixDigitLayout& layout = layouts[exponent + 4];
        layout.order.fill(0x80);
        for (int j = 0; j < 6; ++j) {
            layout.order[exponent < 0 ? 1 - exponent + j : j + (j > exponent ? 1 : 0)] = static_cast<std::uint8_t>(j);
        }
        if (exponent < 0) {
            for (int at = 0; at < 1 - exponent; ++at) layout.marks[at] = at == 1 ? '.' : '0';
        } else {
            layout.marks[exponent + 1] = '.';
        }
        for (int count = 1; count <= 6; ++count) {
            layout.length[count] = static_cast<std::uint8_t>(
                exponent < 0 ? count + 1 - exponent : (count > exponent + 1 ? count + 1 : exponent + 1));
        }
    }
    return layouts;
}();

// "%lg" of a normal double whose first digit's exponent is from -4 to 5,
// with no branch on where the point goes; the rest to the general writer.
char* write_number_avx2(char* out, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7FF;
    // Zero, subnormals, infinities and nans: the general writer.
    if (biased - 1 >= 0x7FE) return write_general_at<6>(out, value);
    char* const start = out;
    *out = '-';
    out += bits >> 63;
    Rounded rounded;
    if (!round_to_digits<6>((bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52,
                            static_cast<int>(biased) - 1075, rounded)) {
        return write_general_at<6>(start, value);
    }
    if (static_cast<unsigned>(rounded.exponent + 4) >= 10) return write_general<6>(out, rounded);
    const std::uint64_t digits = packed_digits<6>(rounded.digits);
    const int count = 8 - std::countl_zero(digits ^ 0x303030303030) / 8;
    const SixDigitLayout& layout = six_digit_layouts[rounded.exponent + 4];
    const auto vector = [](const std::array<std::uint8_t, 16>& bytes) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data()));
    };
    const __m128i text = _mm_or_si128(_mm_shuffle_epi8(_mm_cvtsi64_si128(static_cast<long long>(digits)), vector(layout.order)),
                                      vector(layout.marks));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), text);
    return out + layout.length[count];
}

// The shortest text of a normal double in the fixed form, from one
// product and a shuffle; the rest by the exact path.
char* write_shortest_avx2(char* out, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7FF;
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t c = fraction | (std::uint64_t{1} << 52);
    const int q = static_cast<int>(biased) - 1075;
    // Integers below 2^53 (no bits below the point: -q from 0 to the
    // trailing zero bits) are their own shortest digits; they, zero,
    // subnormals, the powers of two (whose lower neighbour lies nearer),
    // infinities and nans take the exact path. The tests are made bitwise,
    // as values either side of one are equally likely and a branch on each
    // would be guessed wrong.
    const bool whole = static_cast<unsigned>(-q) <= static_cast<unsigned>(std::countr_zero(c));
    if ((biased - 2 > 0x7FC) | (fraction == 0) | whole) return write_shortest_plain(out, value);
    *out = '-';
    out += bits >> 63;
    Decimal decimal;
    if (!shortest_decimal_fast(q, c, decimal)) return write_shortest_rare(out, q, c, false, std::fabs(value));
    char* end = write_long_decimal(out, decimal);
    return end != nullptr ? end : write_shortest_exact(out, decimal, std::fabs(value));
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

}  // namespace

char* write_general_number(char* out, double value, int precision) {
    switch (precision) {
    case 1: return write_general_at<1>(out, value);
    case 2: return write_general_at<2>(out, value);
    case 3: return write_general_at<3>(out, value);
    case 4: return write_general_at<4>(out, value);
    case 5: return write_general_at<5>(out, value);
    case 6: return write_general_at<6>(out, value);
    case 7: return write_general_at<7>(out, value);
    case 8: return write_general_at<8>(out, value);
    case 9: return write_general_at<9>(out, value);
    case 10: return write_general_at<10>(out, value);
    case 11: return write_general_at<11>(out, value);
    case 12: return write_general_at<12>(out, value);
    case 13: return write_general_at<13>(out, value);
    case 14: return write_general_at<14>(out, value);
    case 15: return write_general_at<15>(out, value);
    case 16: return write_general_at<16>(out, value);
    default: return write_general_at<17>(out, value);
    }
}

char* write_number(char* out, double value) {
#if defined(__x86_64__)
    if (has_avx2_and_bmi) return write_number_avx2(out, value);
#endif
    return write_general_at<6>(out, value);
}

char* write_shortest(char* out, double value) {
#if defined(__x86_64__)
    if (has_avx2_and_bmi) return write_shortest_avx2(out, value);
#endif
    return write_shortest_plain(out, value);
}

char* write_number_portably(char* out, double value) { return write_general_at<6>(out, value); }

char* write_shortest_portably(char* out, double value) { return write_shortest_plain(out, value); }

void append_number(std::string& text, double value) {
    char buffer[number_room];
    text.append(buffer, write_number(buffer, value));
}

void append_shortest(std::string& text, double value) {
    char buffer[number_room];
    text.append(buffer, write_shortest(buffer, value));
}

void append_digits(std::string& text, double value, Digits digits) {
    char buffer[number_room];
    if (digits.full) {
        text.append(buffer, write_shortest(buffer, value));
    } else if (digits.significant > 17) {
        // More digits than a double holds: printf's exact expansion.
        append_formatted(text, "%.*g", digits.significant, value);
    } else {
        text.append(buffer, write_general_number(buffer, value, digits.significant < 1 ? 1 : digits.significant));
    }
}

char* write_digits(char* out, double value, Digits digits) {
    if (digits.full) return write_shortest(out, value);
    if (digits.significant == 6) return write_number(out, value);
    // The command line takes 1 to 17 digits; more would not fit number_room.
    const int precision = digits.significant < 1 ? 1 : digits.significant > 17 ? 17 : digits.significant;
    return write_general_number(out, value, precision);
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
    // The stream began at the old position, so consumed counts from there, skipped blanks
    // included.
    position += stream.consumed;
    return true;
}

}  // namespace datafile
