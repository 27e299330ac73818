// The line editor against a terminal emulator: after the keys, the screen
// shows the line held, the prompt before it untouched, the cursor where the
// next character goes; and drawing the line anew gives the same screen.
#include "platform/line_editor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/emulated_screen.h"

namespace {

using platform::LineEditor;
using testsupport::EmulatedScreen;

// The length 2 is needed: built from the literal alone, a string would stop at the leading zero
// byte and come out empty.
const std::string left("\0K", 2), right("\0M", 2), home("\0G", 2), end("\0O", 2), del("\0S", 2);
const std::string up("\0H", 2);
constexpr char ctrl_a = '\x01', ctrl_e = '\x05', ctrl_u = '\x15', ctrl_w = '\x17';

// A prompt of `start_column` cells ('P') on row `prompt_row`, and the line
// typed after it in the rows down to the screen's foot.
struct Prompt {
    // Rows and columns count from 0, and the editor gets the rows from the prompt's own down to
    // the foot: 6 rows with the prompt on row 1 leave it 5. The initialisers read the parameters,
    // which hide the members of the same names, so they do not depend on members not yet set.
    Prompt(std::size_t capacity, int columns, int rows, int prompt_row, int start_column)
        : screen(rows, columns),
          editor(platform::make_line_editor(capacity, columns, rows - prompt_row, start_column, false)),
          rows(rows),
          prompt_row(prompt_row),
          start_column(start_column) {
        screen.feed(prompt_bytes());
    }

    // The cursor sequence counts rows from 1, hence the + 1. Both the constructor and
    // redraw_agrees use these bytes, so the two screens they build start out alike.
    std::string prompt_bytes() const {
        return "\x1b[" + std::to_string(prompt_row + 1) + ";1H" + std::string(static_cast<std::size_t>(start_column), 'P');
    }

    // Every byte of `keys` is one key code, as the key decoder hands them
    // over (an extended key is "\0" and its scan code).
    bool type(const std::string& keys) {
        // The screen is fed after each key, so it can be checked between two calls. Typing stops
        // at the first key that ends the line, and the bytes behind it never reach the editor.
        for (char key : keys) {
            std::string echo;
            // Without the cast, a byte from 0x80 up could arrive as a negative key code where char
            // is signed.
            const bool ended = platform::line_editor_key(editor, static_cast<unsigned char>(key), echo);
            echo_bytes += echo;
            screen.feed(echo);
            if (ended) return true;
        }
        return false;
    }

    // The line's rows as the screen shows them, the prompt's cells left out.
    std::vector<std::string> line_rows() const {
        // Blanks at the end of a row and empty rows at the end are cut, so a typed trailing blank
        // does not show here: the line "ab " gives {"ab"}, and the cursor column tells the
        // difference. An empty row with text below it is kept, as when a wide character moves down
        // from the prompt's row.
        std::vector<std::string> shown;
        for (int row = prompt_row; row < rows; ++row) {
            std::string text = screen.row_text(row);
            if (row == prompt_row) text.erase(0, static_cast<std::size_t>(start_column));
            while (!text.empty() && text.back() == ' ') text.pop_back();
            shown.push_back(text);
        }
        while (!shown.empty() && shown.back().empty()) shown.pop_back();
        return shown;
    }

    EmulatedScreen screen;
    LineEditor editor;
    int rows;
    int prompt_row;
    int start_column;
    std::string echo_bytes;
};

// The screen drawn from scratch (the prompt, then the redraw) equals the
// one the echo of every key built.
testing::AssertionResult redraw_agrees(Prompt& p) {
    // The fresh screen has the same size, so the texts can be compared whole, including the rows
    // above the prompt, where a stray write would show up.
    EmulatedScreen fresh(p.screen.rows, p.screen.columns);
    fresh.feed(p.prompt_bytes());
    // A redraw changes the layout held in the editor it is given, which the resize test relies on.
    // Working on a copy lets the caller go on typing into its own editor afterwards.
    LineEditor copy = p.editor;
    fresh.feed(platform::line_editor_redraw(copy, p.screen.columns, p.rows - p.prompt_row, p.start_column));
    if (fresh.text() != p.screen.text())
        return testing::AssertionFailure() << "echoed:\n" << p.screen.text() << "drawn anew:\n" << fresh.text();
    // Equal text does not prove an equal cursor, and the next key would draw in the wrong cell if
    // it differed.
    if (fresh.cursor_row() != p.screen.cursor_row() || fresh.cursor_column() != p.screen.cursor_column())
        return testing::AssertionFailure() << "the cursor stands at " << p.screen.cursor_row() << ","
                                           << p.screen.cursor_column() << ", drawn anew at " << fresh.cursor_row()
                                           << "," << fresh.cursor_column();
    return testing::AssertionSuccess();
}

struct EditCase {
    const char* name;
    // Counted in bytes, not characters: at 3, "ab" leaves one byte, so a two-byte character is
    // refused whole.
    std::size_t capacity;
    int columns;
    int start_column;
    std::string keys;
    std::string text;
    std::vector<std::string> rows;  // the line's rows on the screen
    int cursor_row;                 // from the prompt's row
    // Counted from the screen's left edge, prompt included: one letter after a prompt of 5 cells
    // puts it at 6.
    int cursor_column;
};

// Literals are split after a hex escape where the next letter is a hex digit: "\x15" "d" is Ctrl-U
// and then d, while "\x15d" would be read as one number. A new case needs the same care.
const std::vector<EditCase> edit_cases = {
    {"typing shows the text", 79, 80, 0, "abc", "abc", {"abc"}, 0, 3},
    {"backspace erases one cell", 79, 80, 0, "ab\bc", "ac", {"ac"}, 0, 2},
    {"backspace at the start erases nothing", 79, 80, 5, "\b\ba", "a", {"a"}, 0, 6},
    {"ctrl u erases the line", 79, 80, 0, "abc\x15" "d", "d", {"d"}, 0, 1},
    {"ctrl w erases the blanks and the word before them", 79, 80, 0, "ab cd  \x17", "ab ", {"ab"}, 0, 3},
    {"escape and other control keys are no text", 79, 80, 0, "a\x1b\t\x03\x7f" "b", "ab", {"ab"}, 0, 2},
    {"an extended key without a role is no text", 79, 80, 0, "a" + up + "b", "ab", {"ab"}, 0, 2},
    {"a utf-8 character is put together and erased whole", 79, 80, 0, "\xc3\xa9x\b\b", "", {}, 0, 0},
    {"a wide character takes two cells", 79, 80, 0, "\xe4\xb8\xad" "a", "\xe4\xb8\xad" "a", {"\xe4\xb8\xad" "a"}, 0, 3},
    {"a combining mark goes with its base", 79, 80, 0, "e\xcc\x81" "x\b", "e\xcc\x81", {"e\xcc\x81"}, 0, 1},
    {"backspace takes a mark with its base", 79, 80, 0, "ae\xcc\x81\b", "a", {"a"}, 0, 1},
    {"a mark with nothing before it shows over a ?", 79, 80, 3, "\xcc\x81", "\xcc\x81", {"?\xcc\x81"}, 0, 4},
    {"stray bytes are kept and shown as ?", 79, 80, 0, "\xff\xa9", "\xff\xa9", {"??"}, 0, 2},
    {"8-bit controls are dropped in either form", 79, 80, 0, "\xc2\x9b\x9b" "a", "a", {"a"}, 0, 1},
    {"a broken sequence keeps its bytes", 79, 80, 0, "\xe0\xa0" "A", "\xe0\xa0" "A", {"??A"}, 0, 3},
    {"a character never splits at the limit", 3, 80, 0, "ab\xc3\xa9", "ab", {"ab"}, 0, 2},
    {"the rest is dropped until an erase makes room", 3, 80, 0, "abcde\bx", "abx", {"abx"}, 0, 3},
    {"the row end wraps and an erase goes back up", 79, 10, 8, "abc\b\b", "a", {"a"}, 0, 9},
    {"an erase at the right edge", 79, 10, 8, "ab\b", "a", {"a"}, 0, 9},
    {"a wide character that does not fit starts the next row", 79, 10, 9, "\xe4\xb8\xad" "a", "\xe4\xb8\xad" "a",
     {"", "\xe4\xb8\xad" "a"}, 1, 3},
    {"ctrl u over wrapped rows", 79, 4, 2, "abcdef\x15", "", {}, 0, 2},
    // Editing in the middle of the line.
    {"left then a character inserts before the last", 79, 80, 0, "abc" + left + "X", "abXc", {"abXc"}, 0, 3},
    {"home then a character inserts at the start", 79, 80, 2, "abc" + home + "X", "Xabc", {"Xabc"}, 0, 3},
    {"ctrl a and ctrl e are home and end", 79, 80, 0, "abc" + std::string(1, ctrl_a) + "X" + ctrl_e + "Y",
     "XabcY", {"XabcY"}, 0, 5},
    {"end after moves goes past the last", 79, 80, 0, "abc" + home + right + end + "Z", "abcZ", {"abcZ"}, 0, 4},
    {"right at the end stays", 79, 80, 0, "ab" + right + right + "c", "abc", {"abc"}, 0, 3},
    {"left at the start stays", 79, 80, 0, "ab" + home + left + "c", "cab", {"cab"}, 0, 1},
    {"delete erases at the cursor", 79, 80, 0, "abc" + home + del, "bc", {"bc"}, 0, 0},
    {"delete at the end erases nothing", 79, 80, 0, "abc" + del, "abc", {"abc"}, 0, 3},
    {"backspace erases before the cursor", 79, 80, 0, "abcd" + left + left + "\b", "acd", {"acd"}, 0, 1},
    {"ctrl w erases the word before the cursor", 79, 80, 0, "ab cd ef" + left + left + ctrl_w, "ab ef",
     {"ab ef"}, 0, 3},
    {"left steps over a character with its marks", 79, 80, 0, "ae\xcc\x81" "b" + left + left + "X",
     "aXe\xcc\x81" "b", {"aXe\xcc\x81" "b"}, 0, 2},
    {"delete takes a wide character whole", 79, 80, 0, "a\xe4\xb8\xad" "b" + left + left + del, "ab", {"ab"}, 0, 1},
    {"an insert pushes a wide character to the next row", 79, 6, 0, "abcd\xe4\xb8\xad" + home + "X",
     "Xabcd\xe4\xb8\xad", {"Xabcd", "\xe4\xb8\xad"}, 0, 1},
    {"an insert into a full line is dropped", 3, 80, 0, "abc" + home + "X", "abc", {"abc"}, 0, 0},
    // What the screen once got wrong.
    {"ctrl w takes a mark from the screen with the line", 79, 80, 0, "a \xcc\x81" "b" + std::string(1, ctrl_w),
     "a ", {"a"}, 0, 2},
    {"a mark after an erase that went up a row joins the right cell", 79, 4, 0, "abcde\b\b\xcc\x81",
     "abc\xcc\x81", {"abc\xcc\x81"}, 0, 3},
    {"a wide character at the row end, erased, then a character", 200, 80, 0,
     std::string(79, 'x') + "\xe4\xb8\xad\b" + "y", std::string(79, 'x') + "y", {std::string(79, 'x') + "y"}, 1, 0},
};

class LineEditing : public testing::TestWithParam<EditCase> {};

TEST_P(LineEditing, ScreenShowsTheLine) {
    const EditCase& c = GetParam();
    // The prompt stands on the second of 6 rows, which leaves a row above it to reveal an erase
    // that climbs too far.
    Prompt p(c.capacity, c.columns, 6, 1, c.start_column);
    // No case holds Enter, so a true result would mean that some other key ended the line.
    EXPECT_FALSE(p.type(c.keys));
    std::string echo;
    // What finish adds to the echo is not fed to the screen, so the checks below see what the keys
    // alone drew and where they left the cursor.
    EXPECT_EQ(platform::line_editor_finish(p.editor, echo), c.text);
    EXPECT_EQ(p.line_rows(), c.rows) << p.screen.text();
    // An erase that ran past the start of the line would blank some of these cells.
    EXPECT_EQ(p.screen.row_text(1).substr(0, static_cast<std::size_t>(c.start_column)),
              std::string(static_cast<std::size_t>(std::min(c.start_column, c.columns)), 'P'));
    // In the last case 79 letters leave one cell, too few for the wide character, which goes to
    // the next row. Once it is erased, y takes that last cell, and the cursor must stand at row 1,
    // column 0, not past the edge.
    EXPECT_EQ(p.screen.cursor_row() - 1, c.cursor_row);
    EXPECT_EQ(p.screen.cursor_column(), c.cursor_column);
    EXPECT_TRUE(redraw_agrees(p));
}

// Test names may hold letters, digits and underscores, so other characters become '_'. Names must
// also be unique, so two cases may not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Keys, LineEditing, testing::ValuesIn(edit_cases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(LineEditor, EnterEndsTheLineAndKeysAfterItAreNotTaken) {
    Prompt p(79, 80, 4, 0, 0);
    // The k goes in before the o, and Enter is pressed with the cursor in the middle, yet the
    // whole line "ko" must come back.
    EXPECT_TRUE(p.type("o" + left + "k\rmore"));
    std::string echo;
    EXPECT_EQ(platform::line_editor_finish(p.editor, echo), "ko");
    p.screen.feed(echo);
    EXPECT_EQ(p.line_rows(), std::vector<std::string>{"ko"});
    EXPECT_EQ(p.screen.cursor_row(), 0) << "a line end printed next starts the row below";
}

TEST(LineEditor, AFullLineRingsOnceAndTellsThatItWasCut) {
    // Two bytes fit, so c and d are both dropped, but the bell may ring for the first of them and
    // not again.
    LineEditor editor = platform::make_line_editor(2, 80, 1, 0, true);
    std::string echo;
    for (char key : std::string("abcd")) platform::line_editor_key(editor, key, echo);
    EXPECT_EQ(platform::line_editor_finish(editor, echo), "ab");
    EXPECT_EQ(std::count(echo.begin(), echo.end(), '\a'), 1);
    EXPECT_TRUE(editor.cut);

    // The same keys with room to spare: cut must tell a shortened line from a complete one.
    LineEditor roomy = platform::make_line_editor(79, 80, 1, 0, true);
    for (char key : std::string("abcd")) platform::line_editor_key(roomy, key, echo);
    EXPECT_FALSE(roomy.cut);
}

// However large the window, the line's cells are what a line of its
// capacity can fill (a side above 1000 is taken as 1000): memory and the
// cell arithmetic stay bounded, and the line still edits.
TEST(LineEditor, AHugeWindowCostsNoMoreThanTheLineNeeds) {
    // The last side is the largest 32-bit int, so multiplying rows by columns before limiting them
    // would overflow.
    for (int side : {1000, 40000, 65535, 2147483647}) {
        SCOPED_TRACE(side);
        LineEditor editor = platform::make_line_editor(80, side, side, 10, false);
        EXPECT_LE(editor.columns, 1000);
        // Room for two rows of 1000 cells; a line of 80 bytes after a prompt of 10 cells needs no
        // more.
        EXPECT_LE(editor.screen.size(), 2000u);
        std::string echo;
        for (char key : std::string("abc") + left + "d") platform::line_editor_key(editor, key, echo);
        // The redraw is handed the raw window size again, so it has to apply the same limits as
        // make_line_editor.
        echo += platform::line_editor_redraw(editor, side, side, 10);
        EXPECT_EQ(platform::line_editor_finish(editor, echo), "abdc");
    }
    // A tall window of 80 columns: the rows the line can fill, not all.
    LineEditor tall = platform::make_line_editor(79, 80, 60000, 0, false);
    EXPECT_EQ(tall.rows, 3);
}

TEST(LineEditor, ScriptBytesHaveNoEditingKeys) {
    LineEditor editor = platform::make_line_editor(79, 80, 1, 0, false);
    // With the screen off, the text is still collected but nothing may be echoed, as the last
    // check shows.
    editor.on_screen = false;
    std::string echo;
    for (char byte : std::string("a\x1b[Ab\bc\x7f\x15\xc3\xa9"))
        platform::line_editor_byte(editor, static_cast<unsigned char>(byte), echo);
    // Escape, backspace, 0x7f and Ctrl-U are dropped without acting: the b before the backspace
    // stays, and Ctrl-U leaves the line alone. The two-byte character passes whole.
    EXPECT_EQ(platform::line_editor_finish(editor, echo), "a[Abc\xc3\xa9");
    EXPECT_EQ(echo, "");
}

// Bytes of a character cut short by the line end stay, as other stray
// bytes do.
TEST(LineEditor, AnIncompleteCharacterAtTheEndKeepsItsBytes) {
    Prompt p(79, 80, 3, 0, 0);
    p.type("ab\xe4\xb8");
    std::string echo;
    // Two bytes of a three-byte character are pending, and only the line's end settles that the
    // third will not come. The echo of finish is therefore fed before the rows are read.
    EXPECT_EQ(platform::line_editor_finish(p.editor, echo), "ab\xe4\xb8");
    p.screen.feed(echo);
    EXPECT_EQ(p.line_rows(), std::vector<std::string>{"ab??"});
}

// After a resize the line is drawn again at the new width; erasing then
// follows the new layout.
TEST(LineEditor, RedrawLaysTheLineOutAtTheNewWidth) {
    Prompt wide(79, 80, 4, 0, 0);
    wide.type("abcdef");
    EmulatedScreen narrow(4, 4);
    narrow.feed("PP");
    // From here on the editor belongs to the narrow screen: with 2 prompt cells in a width of 4,
    // "ab" fills the first row and "cdef" the second.
    narrow.feed(platform::line_editor_redraw(wide.editor, 4, 4, 2));
    EXPECT_EQ(narrow.text(), "PPab\ncdef\n    \n    \n");
    for (int i = 0; i < 5; ++i) {
        std::string echo;
        // Key 8 is backspace. Four of them clear the second row, and the fifth must climb to the
        // first row to take the b.
        platform::line_editor_key(wide.editor, 8, echo);
        narrow.feed(echo);
    }
    EXPECT_EQ(narrow.text(), "PPa \n    \n    \n    \n");
    EXPECT_EQ(narrow.cursor_row(), 0);
    EXPECT_EQ(narrow.cursor_column(), 3);
}

// A line longer than its rows: the prompt stays, the part around the
// cursor shows, with '<' and '>' where text is hidden; as it is erased the
// whole line comes back into sight.
TEST(LongLines, ThePromptAndTheCursorStayInSight) {
    Prompt p(4095, 20, 6, 2, 5);  // 4 rows: 75 cells for the line
    // All 80 characters differ, and '<' and '>' are left out. A window of 75 cells therefore never
    // shows the same character twice, and a marker cannot be mistaken for text.
    const std::string typed = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!#$%&()*+,-./:;=?@";
    p.type(typed + typed + typed);
    EXPECT_EQ(p.screen.row_text(2).substr(0, 5), "PPPPP");
    EXPECT_EQ(p.screen.cell(2, 5), "<");
    EXPECT_GE(p.screen.cursor_row(), 2);
    EXPECT_TRUE(redraw_agrees(p));
    // 240 erases, each checked, take the line from scrolled to fully visible to empty. The
    // assertions stop at the first bad step, and its number is in the message.
    for (std::size_t erased = 0; erased < 3 * typed.size(); ++erased) {
        p.type("\b");
        ASSERT_EQ(p.screen.row_text(2).substr(0, 5), "PPPPP") << erased;
        ASSERT_GE(p.screen.cursor_row(), 2) << erased;
        ASSERT_TRUE(redraw_agrees(p)) << erased;
        // What stands left of the cursor is the line's end.
        const std::size_t left_now = 3 * typed.size() - erased - 1;
        // After the last erase nothing stands before the cursor, so there is no character to
        // compare.
        if (left_now > 0) {
            const char before = (typed + typed + typed)[left_now - 1];
            const int row = p.screen.cursor_row(), column = p.screen.cursor_column();
            // With the cursor at column 0, the character before it is in the last cell of the row
            // above, column 19 of 20.
            const std::string cell = column > 0 ? p.screen.cell(row, column - 1) : p.screen.cell(row - 1, 19);
            ASSERT_EQ(cell, std::string(1, before)) << erased << "\n" << p.screen.text();
        }
    }
    EXPECT_EQ(p.line_rows(), std::vector<std::string>{});
    EXPECT_EQ(p.screen.cursor_column(), 5);
}

TEST(LongLines, HomeShowsTheStartAndEndTheEnd) {
    Prompt p(4095, 20, 4, 1, 3);  // 3 rows: 57 cells
    std::string typed;
    for (int i = 0; i < 200; ++i) typed += static_cast<char>('a' + i % 26);
    p.type(typed);
    EXPECT_EQ(p.screen.cell(1, 3), "<");
    p.type(home);
    // The start of the line is back in sight, so no '<' takes a cell: 3 prompt cells and 17
    // letters fill the row.
    EXPECT_EQ(p.screen.row_text(1), "PPPabcdefghijklmnopq");
    // The last cell of the bottom row marks the text hidden beyond it.
    EXPECT_EQ(p.screen.cell(3, 19), ">");
    EXPECT_EQ(p.screen.cursor_row(), 1);
    EXPECT_EQ(p.screen.cursor_column(), 3);
    EXPECT_TRUE(redraw_agrees(p));
    p.type("X");
    // The insert pushes the row along by one cell, so the q moves on to the next row.
    EXPECT_EQ(p.screen.row_text(1), "PPPXabcdefghijklmnop");
    p.type(end);
    EXPECT_EQ(p.screen.cell(1, 3), "<");
    EXPECT_EQ(p.screen.cell(p.screen.cursor_row(), p.screen.cursor_column() - 1), std::string(1, typed.back()));
    EXPECT_TRUE(redraw_agrees(p));
    std::string echo;
    // The whole line comes back, although at most 57 cells of it were in sight at a time.
    EXPECT_EQ(platform::line_editor_finish(p.editor, echo), "X" + typed);
}

// A line on the screen's last row alone scrolls sideways within it.
TEST(LongLines, OneRowScrollsSideways) {
    // The prompt is on the last of 3 rows, which leaves 20 cells for 103 characters.
    Prompt p(4095, 30, 3, 2, 10);
    p.type(std::string(100, 'a') + "END");
    EXPECT_EQ(p.screen.row_text(2).substr(0, 11), "PPPPPPPPPP<");
    EXPECT_EQ(p.screen.row_text(2).substr(p.screen.cursor_column() - 3, 3), "END");
    EXPECT_EQ(p.screen.cursor_row(), 2);
    EXPECT_TRUE(redraw_agrees(p));
    p.type(std::string(1, ctrl_u));
    // Clearing the line must remove the '<' marker too and leave the prompt's 10 cells as they
    // were.
    EXPECT_EQ(p.screen.row_text(2), std::string(10, 'P') + std::string(20, ' '));
}

TEST(PlaceAfter, FollowsLineEndsMovesTheWrapAndTheScroll) {
    struct Case {
        std::string text;
        int row;
        int column;
    };
    // Places count from 0 while the sequences count from 1, so 5;9 is row 4, column 8. A full row
    // of 80 leaves the column at 80, because the wrap waits for the next character: the 81st lands
    // on row 1 and leaves the column at 1.
    const Case cases[] = {
        {"", 0, 0},
        {"ab\ncd\n", 2, 0},
        {std::string(80, 'x'), 0, 80},
        {std::string(81, 'x'), 1, 1},
        {"\x1b[5;9Hab", 4, 10},
        {"\x1b[5;9H\x1b[2Aab", 2, 10},
        {std::string(30, '\n') + "ab", 24, 2},  // the screen scrolled
    };
    for (const Case& c : cases) {
        const platform::ScreenPlace place = platform::place_after(c.text, 80, 25);
        // PrintToString writes control bytes as escapes, so a failure message does not move the
        // terminal's cursor.
        EXPECT_EQ(place.row, c.row) << testing::PrintToString(c.text);
        EXPECT_EQ(place.column, c.column) << testing::PrintToString(c.text);
    }
}

// The column alone, on a screen tall enough never to scroll.
TEST(PlaceAfter, TheColumnFollowsTextLineEndsCursorMovesAndTheWrap) {
    struct Case {
        std::string text;
        int columns;
        int column;
    };
    // Styling takes no cells: column 19 plus the 5 letters of TITLE gives 24. A tab goes to the
    // next multiple of 8, so "a", tab, "b" ends at 9. An escape cut off at the end of the text
    // adds nothing.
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
        constexpr int any_height = 1 << 20;
        EXPECT_EQ(platform::place_after(c.text, c.columns, any_height).column, c.column)
            << testing::PrintToString(c.text);
    }
}

}  // namespace
