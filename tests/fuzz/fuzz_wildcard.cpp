// The file list's wildcard matcher on any pattern and name (the input split
// at its first NUL byte), against a small matcher of its own that tries
// every way a '*' can be spent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/directory.h"

namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// The length of the character at text[at]: a whole valid UTF-8 sequence,
// otherwise one byte.
std::size_t char_length(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 1;
    unsigned min = 0x80, max = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        min = lead == 0xE0 ? 0xA0 : min;
        max = lead == 0xED ? 0x9F : max;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = lead == 0xF0 ? 0x90 : min;
        max = lead == 0xF4 ? 0x8F : max;
    }
    if (length == 1 || at + length > text.size()) return 1;
    if (byte(at + 1) < min || byte(at + 1) > max) return 1;
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 1;
    }
    return length;
}

// fits[p][n]: pattern from p fits name from n. '*' spends nothing or one
// more character; '?' one character; any other character one equal
// character (ASCII letters folded).
bool fits(std::string_view pattern, std::string_view name) {
    const std::size_t columns = name.size() + 1;
    std::vector<char> table((pattern.size() + 1) * columns, 0);
    auto at = [&](std::size_t p, std::size_t n) -> char& { return table[p * columns + n]; };
    at(pattern.size(), name.size()) = 1;
    for (std::size_t p = pattern.size(); p-- > 0;) {
        for (std::size_t n = name.size() + 1; n-- > 0;) {
            const std::size_t step = n < name.size() ? char_length(name, n) : 0;
            bool result = false;
            if (pattern[p] == '*') {
                result = at(p + 1, n) || (n < name.size() && at(p, n + step));
            } else if (pattern[p] == '?') {
                result = n < name.size() && at(p + 1, n + step);
            } else if (n < name.size()) {
                const std::size_t length = char_length(pattern, p);
                result = length == step && at(p + length, n + length);
                for (std::size_t i = 0; result && i < length; ++i) {
                    result = fold(pattern[p + i]) == fold(name[n + i]);
                }
            }
            at(p, n) = result;
        }
    }
    return at(0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Long enough for every name a directory holds; the table stays small.
    if (size > 600) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view pattern = input.substr(0, split);
    const std::string_view name = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    bool expected = fits(pattern, name);
    if (!expected && pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos) {
        expected = fits(pattern.substr(0, pattern.size() - 2), name);
    }
    if (platform::wildcard_match(pattern, name) != expected) std::abort();
    return 0;
}
