#include "platform/line_editor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using platform::LineEditor;

struct Typed {
    std::string text;
    std::string echo;
    bool ended = false;
};

// Feeds every byte of `keys` as one key code, as the key decoder hands
// them over (an extended key is "\0" and its scan code).
Typed type_keys(LineEditor& editor, const std::string& keys) {
    Typed typed;
    for (char key : keys) {
        if (platform::line_editor_key(editor, static_cast<unsigned char>(key), typed.echo)) {
            typed.ended = true;
            break;
        }
    }
    typed.text = platform::line_editor_finish(editor, typed.echo);
    return typed;
}

struct EditCase {
    const char* name;
    std::size_t capacity;
    int columns;
    int start_column;
    std::string keys;
    std::string text;
    std::string echo;
};

const std::string extended_up("\0H", 2);

const std::vector<EditCase> edit_cases = {
    {"typing echoes", 79, 80, 0, "abc", "abc", "abc"},
    {"backspace erases one cell", 79, 80, 0, "ab\bc", "ac", "ab\b \bc"},
    {"backspace at the start erases nothing", 79, 80, 5, "\b\ba", "a", "a"},
    {"ctrl u erases the line", 79, 80, 0, "abc\x15" "d", "d", "abc\b\b\b   \b\b\bd"},
    {"ctrl w erases the blanks and the word before them", 79, 80, 0, "ab cd  \x17", "ab ",
     "ab cd  \b\b\b\b    \b\b\b\b"},
    {"a long erase moves by column", 79, 80, 2, "abcdefgh\x15", "", "abcdefgh\x1b[3G        \x1b[3G"},
    {"escape and other control keys are no text", 79, 80, 0, "a\x1b\x01\t\x03\x7f" "b", "ab", "ab"},
    {"an extended key is no text", 79, 80, 0, "a" + extended_up + "b", "ab", "ab"},
    {"a utf-8 character is put together and erased whole", 79, 80, 0, "\xc3\xa9x\b\b", "",
     "\xc3\xa9x\b \b\b \b"},
    {"a wide character takes two cells", 79, 80, 0, "\xe4\xb8\xad\b", "", "\xe4\xb8\xad\b\b  \b\b"},
    {"a combining mark goes with its base", 79, 80, 0, "e\xcc\x81\b", "", "e\xcc\x81\b \b"},
    {"stray bytes are kept and shown as ?", 79, 80, 0, "\xff\xa9", "\xff\xa9", "??"},
    {"8-bit controls are dropped in either form", 79, 80, 0, "\xc2\x9b\x9b" "a", "a", "a"},
    {"a broken sequence keeps its bytes", 79, 80, 0, "\xe0\xa0" "A", "\xe0\xa0" "A", "??A"},
    {"a character never splits at the limit", 3, 80, 0, "ab\xc3\xa9", "ab", "ab"},
    {"the rest is dropped until an erase makes room", 3, 80, 0, "abcde\bx", "abx", "abc\b \bx"},
    {"the row end wraps and an erase goes back up", 79, 10, 8, "abc\b\b", "a",
     "abc\b \b\x1b[1A\x1b[10G \x1b[10G"},
    {"an erase at the right edge", 79, 10, 8, "ab\b", "a", "ab\x1b[10G \x1b[10G"},
    {"a wide character that does not fit starts the next row", 79, 10, 9, "\xe4\xb8\xad\b", "",
     "\xe4\xb8\xad\b\b  \b\b"},
    {"ctrl u over wrapped rows", 79, 4, 2, "abcdef\x15", "", "abcdef\x1b[1A\x1b[3G      \x1b[1A\x1b[3G"},
};

class LineEditing : public testing::TestWithParam<EditCase> {};

TEST_P(LineEditing, TextAndEcho) {
    const EditCase& c = GetParam();
    LineEditor editor = platform::make_line_editor(c.capacity, c.columns, c.start_column, false);
    Typed typed = type_keys(editor, c.keys);
    EXPECT_EQ(typed.text, c.text);
    EXPECT_EQ(typed.echo, c.echo);
    EXPECT_FALSE(typed.ended);
}

INSTANTIATE_TEST_SUITE_P(Keys, LineEditing, testing::ValuesIn(edit_cases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(LineEditor, EnterEndsTheLineAndKeysAfterItAreNotTaken) {
    LineEditor editor = platform::make_line_editor(79, 80, 0, false);
    Typed typed = type_keys(editor, "ok\rmore");
    EXPECT_TRUE(typed.ended);
    EXPECT_EQ(typed.text, "ok");
    EXPECT_EQ(typed.echo, "ok");
}

TEST(LineEditor, AFullLineRingsOnceAndTellsThatItWasCut) {
    LineEditor editor = platform::make_line_editor(2, 80, 0, true);
    Typed typed = type_keys(editor, "abcd");
    EXPECT_EQ(typed.text, "ab");
    EXPECT_EQ(typed.echo, "ab\a");
    EXPECT_TRUE(editor.cut);

    LineEditor roomy = platform::make_line_editor(79, 80, 0, true);
    type_keys(roomy, "abcd");
    EXPECT_FALSE(roomy.cut);
}

TEST(LineEditor, ScriptBytesHaveNoEditingKeys) {
    LineEditor editor = platform::make_line_editor(79, 80, 0, false);
    std::string echo;
    for (char byte : std::string("a\x1b[Ab\bc\x7f\x15\xc3\xa9"))
        platform::line_editor_byte(editor, static_cast<unsigned char>(byte), echo);
    EXPECT_EQ(platform::line_editor_finish(editor, echo), "a[Abc\xc3\xa9");
}

// Bytes of a character cut short by the line end stay, as other stray
// bytes do.
TEST(LineEditor, AnIncompleteCharacterAtTheEndKeepsItsBytes) {
    LineEditor editor = platform::make_line_editor(79, 80, 0, false);
    Typed typed = type_keys(editor, "ab\xe4\xb8");
    EXPECT_EQ(typed.text, "ab\xe4\xb8");
    EXPECT_EQ(typed.echo, "ab??");
}

// After a resize the line is drawn again at the new width; erasing then
// follows the new layout.
TEST(LineEditor, RedrawLaysTheLineOutAtTheNewWidth) {
    LineEditor editor = platform::make_line_editor(79, 80, 0, false);
    type_keys(editor, "abcdef");
    EXPECT_EQ(platform::line_editor_redraw(editor, 4, 2), "abcdef");
    std::string echo;
    platform::line_editor_key(editor, 8, echo);  // f stands in the last cell of the second row
    EXPECT_EQ(echo, "\x1b[4G \x1b[4G");
    echo.clear();
    platform::line_editor_key(editor, 8, echo);
    platform::line_editor_key(editor, 8, echo);
    platform::line_editor_key(editor, 8, echo);  // c: first cell of the second row
    platform::line_editor_key(editor, 8, echo);  // b: back up to the first row
    EXPECT_EQ(echo, "\b \b\b \b\b \b\x1b[1A\x1b[4G \x1b[4G");
    EXPECT_EQ(platform::line_editor_finish(editor, echo), "a");
}

TEST(ColumnAfter, FollowsTextLineEndsCursorMovesAndTheWrap) {
    struct Case {
        std::string text;
        int columns;
        int column;
    };
    const Case cases[] = {
        {"", 80, 0},
        {"Enter a value: ", 80, 15},
        {"Enter filename for HPGL file\n", 80, 0},
        {"\x1b[1;20H\x1b[4mTITLE\x1b[0m", 80, 24},
        {"\x1b[H\x1b[2Jab", 80, 2},
        {std::string(80, 'x'), 80, 80},
        {std::string(81, 'x'), 80, 1},
        {"a\tb", 80, 9},
        {"abcd\x1b[2D", 80, 2},
        {"ab\r", 80, 0},
        {"\xe4\xb8\xad", 80, 2},
        {std::string(79, 'x') + "\xe4\xb8\xad", 80, 2},  // does not fit: the next row
        {"\xff\xfe", 80, 2},
        {"abc\x1b", 80, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::column_after(c.text, c.columns), c.column) << testing::PrintToString(c.text);
    }
}

}  // namespace
