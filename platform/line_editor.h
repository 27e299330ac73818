// The line being typed at a prompt, as the terminal shows it. Typed text is
// inserted at the cursor; Left, Right, Home, End (and Ctrl+A, Ctrl+E) move
// it, Backspace and Delete erase the character before or at it, Ctrl+U the
// whole line, Ctrl+W the word before the cursor; Enter ends the line; every
// other control key stays out of the text.
//
// The line is shown in the rows from where it begins to the bottom of the
// screen and never scrolls the screen, so the prompt above it stays in
// sight. A line too long for those rows shows the part around the cursor,
// with '<' where text before it is hidden and '>' where text after it is.
// After every key the editor sends only the cells that changed, so what the
// terminal shows is always the line it holds.
//
// A pure state machine: key codes in, the stored text and the bytes that
// bring the screen up to date out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A place on the screen: a row and a column counted from 0. A column equal
// to the terminal's width is just past its last cell: the terminal wraps
// before the next character.
struct ScreenPlace {
    int row = 0;
    int column = 0;
};

// One character of the line.
struct LineGlyph {
    std::size_t offset = 0;  // its bytes in the text
    std::size_t bytes = 0;
    std::string shown;       // what the screen shows: the character, or '?'
    int width = 1;           // cells; 0 for a combining mark
};

// One cell of the line's rows on the screen.
struct LineCell {
    std::string shown;        // a character and the marks over it; empty for a blank
    bool right_half = false;  // covered by the wide character to its left
    bool operator==(const LineCell&) const = default;
};

struct LineEditor {
    std::size_t capacity = 0;
    int columns = 80;
    int rows = 1;                 // the rows from the line's first to the screen's last
    int start_column = 0;         // where the line begins on its first row
    bool on_screen = true;        // false: nothing is shown (a keystroke script)
    bool bell = false;            // ring when the line is full
    std::string text;
    std::vector<LineGlyph> glyphs;
    std::size_t cursor = 0;       // the glyphs before the cursor
    std::size_t view_first = 0;   // the first glyph shown
    std::vector<LineCell> screen; // the line's rows as the terminal shows them
    int terminal_cell = 0;        // the cell where the terminal's cursor stands
    bool terminal_wrapping = false;  // it stands past that cell, at the row's end
    std::string partial;          // bytes of a UTF-8 character not yet complete
    bool scan_code_next = false;  // an extended key's 0 came; its scan code follows
    bool full = false;            // a character found no room; more are dropped until an erase
    bool cut = false;             // something typed was dropped for lack of room
};

// A line of at most `capacity` bytes, shown on a terminal `columns` wide in
// the `rows` rows from the one where it begins, from `start_column` on. The
// terminal's cursor stands at the start.
LineEditor make_line_editor(std::size_t capacity, int columns, int rows, int start_column, bool bell);

// One key code as the key decoder gives it (Enter 13, Backspace 8, an
// extended key 0 and its scan code, a byte of text). Appends the bytes that
// show the change; true when the key was Enter.
bool line_editor_key(LineEditor& editor, std::int16_t code, std::string& echo);

// One byte of text with no editing role (a keystroke script's byte):
// control bytes are dropped, UTF-8 characters put together.
void line_editor_byte(LineEditor& editor, unsigned char byte, std::string& echo);

// Ends the line: the bytes of a character left incomplete count as stray
// bytes, and the terminal's cursor goes to the last row the line shows, so
// that a line end printed next starts the row below. Returns the text.
std::string line_editor_finish(LineEditor& editor, std::string& echo);

// The line drawn again on rows blanked by a repaint, perhaps at another
// size; the terminal's cursor stands at the start.
std::string line_editor_redraw(LineEditor& editor, int columns, int rows, int start_column);

// The line's rows as text printed from its start would lay them out (for a
// later repaint of the screen).
std::string line_editor_shown_text(const LineEditor& editor);

// Where text printed from the top left of a cleared screen `rows` high
// leaves the cursor, following line ends, the cursor moves the program
// prints, the wrap at the right edge and the scroll at the bottom.
ScreenPlace place_after(std::string_view text, int columns, int rows);

}  // namespace platform
