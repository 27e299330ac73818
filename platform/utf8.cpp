/*
 * Converts between code points and UTF-8 bytes, and turns arbitrary bytes into characters fit to
 * show. shown_chars walks a text by measuring with utf8_char_length, decoding with utf8_decode and
 * taking the width from char_cells; printable_name encodes that result again. Decoding checks
 * nothing itself, so the length must be measured first and must not be 0. No state is kept between
 * calls.
 */
#include "platform/utf8.h"

#include "platform/cell_width.h"

namespace platform {
namespace {

// Valid UTF-8 can still carry a control: C2 9B decodes to U+009B, so this test is needed after
// decoding.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string utf8_encode(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

std::size_t utf8_announced_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

std::size_t utf8_char_length(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (at >= text.size()) return 0;
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    const std::size_t length = utf8_announced_length(lead);
    // A byte of 0x80 or more that announces 1 cannot begin a character.
    if (length == 1) return 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    // Must come before the reads below, which would otherwise run past the end of a cut-off text.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

char32_t utf8_decode(std::string_view text, std::size_t at, std::size_t length) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    if (length == 1) return byte(0);
    // The mask keeps the lead's payload: 0x0F for length 3, so E2 82 AC gives 0x2, 0x82, then
    // 0x20AC.
    char32_t c = byte(0) & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
    return c;
}

std::vector<ShownChar> shown_chars(std::string_view text) {
    std::vector<ShownChar> shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8_char_length(text, at);
        const char32_t c = length == 0 ? U'?' : utf8_decode(text, at, length);
        at += length == 0 ? 1 : length;
        const int cells = char_cells(c);
        // A mark at the start would join whatever stands before the text.
        if (is_control(c) || (cells == 0 && shown.empty())) {
            // The width is 1 whatever char_cells gave, since '?' now stands there.
            shown.push_back(ShownChar{U'?', 1});
        } else {
            shown.push_back(ShownChar{c, cells});
        }
    }
    return shown;
}

std::string printable_name(std::string_view name) {
    std::string text;
    text.reserve(name.size());
    for (const ShownChar& c : shown_chars(name)) text += utf8_encode(c.character);
    return text;
}

}  // namespace platform
