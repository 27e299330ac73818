// Characters as the terminal shows them: lengths, cells, and the '?' that
// stands for what must not reach the screen.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/cell_width.h"

namespace {

TEST(Utf8, CharacterLengths) {
    EXPECT_EQ(platform::utf8_char_length("a", 0), 1u);
    EXPECT_EQ(platform::utf8_char_length("\xC3\xA9", 0), 2u);
    EXPECT_EQ(platform::utf8_char_length("\xE2\x82\xAC", 0), 3u);
    EXPECT_EQ(platform::utf8_char_length("\xF0\x9F\x98\x80", 0), 4u);
    EXPECT_EQ(platform::utf8_char_length("\xC3", 0), 0u);          // cut off
    EXPECT_EQ(platform::utf8_char_length("\xC0\x80", 0), 0u);      // overlong
    EXPECT_EQ(platform::utf8_char_length("\xED\xA0\x80", 0), 0u);  // surrogate
    EXPECT_EQ(platform::utf8_char_length("\xF4\x90\x80\x80", 0), 0u);
    EXPECT_EQ(platform::utf8_char_length("\x82", 0), 0u);
    EXPECT_EQ(platform::utf8_char_length("a", 1), 0u);
}

// What each lead byte announces, at the edges of the ranges; a byte that
// begins no longer sequence stands alone.
TEST(Utf8, AnnouncedLengthsAndDecoding) {
    const std::pair<unsigned, std::size_t> leads[] = {
        {0x00, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 1}, {0xC1, 1}, {0xC2, 2}, {0xDF, 2},
        {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF4, 4}, {0xF5, 1}, {0xFF, 1},
    };
    for (const auto& [lead, length] : leads) {
        EXPECT_EQ(platform::utf8_announced_length(static_cast<unsigned char>(lead)), length) << lead;
    }
    EXPECT_EQ(platform::utf8_decode("a\xC3\xA9", 1, 2), U'\u00e9');
    EXPECT_EQ(platform::utf8_decode("\xE2\x82\xAC", 0, 3), U'\u20ac');
    EXPECT_EQ(platform::utf8_decode("\xF4\x8F\xBF\xBF", 0, 4), U'\U0010ffff');
}

// The widths the Unicode Standard gives these characters (East Asian Width,
// general category), as a terminal lays them out.
TEST(CellWidth, ByUnicodeProperties) {
    struct Case {
        char32_t c;
        int cells;
        const char* what;
    };
    const Case cases[] = {
        {U'a', 1, "ASCII letter"},
        {U'~', 1, "ASCII tilde"},
        {0xE9, 1, "e acute, precomposed"},
        {0x3A9, 1, "Greek omega"},
        {0x301, 0, "combining acute accent"},
        {0x20DD, 0, "combining enclosing circle"},
        {0x200B, 0, "zero width space"},
        {0x200D, 0, "zero width joiner"},
        {0xFE0F, 0, "variation selector 16"},
        {0xAD, 1, "soft hyphen"},
        {0x600, 1, "Arabic number sign, stands before a number"},
        {0x1160, 0, "Hangul medial vowel filler"},
        {0x6E2C, 2, "CJK ideograph"},
        {0x3000, 2, "ideographic space"},
        {0x3042, 2, "hiragana a"},
        {0xAC00, 2, "Hangul syllable ga"},
        {0xFF21, 2, "fullwidth A"},
        {0xFF71, 1, "halfwidth katakana a"},
        {0x302A, 0, "ideographic tone mark, a combining mark in a wide block"},
        {0x3099, 0, "combining kana voiced mark"},
        {0x231A, 2, "watch emoji"},
        {0x1F600, 2, "grinning face"},
        {0x1F970, 2, "smiling face with hearts"},
        {0x1F3FD, 2, "skin tone modifier"},
        {0x20000, 2, "CJK extension B"},
        {0x2FFFD, 2, "unassigned, reserved wide in plane 2"},
        {0x378, 1, "unassigned Greek"},
        {0xE000, 1, "private use"},
        {0x10FFFF, 1, "last code point"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::char_cells(c.c), c.cells) << c.what;
}

TEST(PrintableName, ControlsAndInvalidBytesBecomeQuestionMarks) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"plain.dat", "plain.dat"},
        {"\x1b]0;PWNED\x07\x1b[2Jevil.dat", "?]0;PWNED??[2Jevil.dat"},
        {"del\x7f", "del?"},
        {"tab\tnew\nline\r", "tab?new?line?"},
        {"\xC2\x9B" "31m", "?31m"},             // C1 control (CSI) as UTF-8
        {"\xC2\x85" "x", "?x"},                 // next line
        {"bad\xFF\xFE", "bad??"},
        {"cut\xE6\xB8", "cut??"},               // a cut-off sequence: each byte
        {"\xC0\xAF", "??"},                     // overlong '/'
        {"\xED\xA0\x80", "???"},                // a surrogate
        {"\xCC\x81start", "?start"},            // a mark with nothing to join
        {"cafe\xCC\x81", "cafe\xCC\x81"},       // a mark on its letter stays
        {"\xE6\xB8\xAC\xE5\xAE\x9A", "\xE6\xB8\xAC\xE5\xAE\x9A"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::printable_name(c.name), c.shown) << testing::PrintToString(c.name);
    }
}

TEST(ShownChars, CarryTheirCells) {
    const auto shown = platform::shown_chars("a\xE6\xB8\xAC" "e\xCC\x81\x1b");
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].cells, 1);
    EXPECT_EQ(shown[1].character, U'\u6E2C');
    EXPECT_EQ(shown[1].cells, 2);
    EXPECT_EQ(shown[3].character, U'\u0301');
    EXPECT_EQ(shown[3].cells, 0);
    EXPECT_EQ(shown[4].character, U'?');
    EXPECT_EQ(shown[4].cells, 1);
}

}  // namespace
