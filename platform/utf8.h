// Small UTF-8 helpers shared by the terminal, the video grid, line input and
// every place that shows a name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The UTF-8 bytes of one character.
std::string utf8_encode(char32_t character);

// The length in bytes a lead byte announces: 2 to 4, or 1 for a byte that
// begins no longer sequence (ASCII, a continuation byte, C0, C1, F5 to FF).
std::size_t utf8_announced_length(unsigned char lead);

// The length in bytes of the UTF-8 character at text[at], or 0 when the
// bytes there are not valid UTF-8 (a stray byte, an overlong or cut-off
// sequence, a surrogate).
std::size_t utf8_char_length(std::string_view text, std::size_t at);

// The character of the valid sequence of `length` bytes at text[at], as
// utf8_char_length measured it.
char32_t utf8_decode(std::string_view text, std::size_t at, std::size_t length);

// One character of a text as the screen shows it.
struct ShownChar {
    char32_t character = U'?';
    int cells = 1;  // 0 for a mark drawn over the character before it, 2 for wide
};

// The characters of a text as they may be shown: a control character (C0,
// DEL, C1) and each byte that is not valid UTF-8 become '?', and so does a
// zero-width character with nothing before it to join.
std::vector<ShownChar> shown_chars(std::string_view text);

// A name (a path, a pattern) as it may be printed: its shown_chars, so that
// no byte of it can act on the terminal or the printer. The name itself, as
// used to open the file, keeps its bytes.
std::string printable_name(std::string_view name);

}  // namespace platform
