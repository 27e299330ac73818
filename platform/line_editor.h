// The line being typed at a prompt, as the terminal shows it. Typed text is
// echoed as it is stored; Backspace, Ctrl+U and Ctrl+W erase on the screen
// too, across wrapped rows and wide characters; Enter ends the line; every
// other control key stays out of the text. A pure state machine: key codes
// in, the stored text and the bytes that echo it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A place on the screen relative to the row where the line began. A column
// equal to the terminal's width is just past its last cell: the terminal
// wraps before the next character.
struct ScreenPlace {
    int row = 0;
    int column = 0;
};

// One character of the line as it stands on the screen.
struct LineGlyph {
    std::size_t offset = 0;  // its bytes in the text
    std::size_t bytes = 0;
    std::string shown;       // what the screen shows: the character, or '?'
    int width = 1;           // cells; 0 for a combining mark
    ScreenPlace place;
};

struct LineEditor {
    std::size_t capacity = 0;
    int columns = 80;
    bool bell = false;            // ring when the line is full
    std::string text;
    std::vector<LineGlyph> glyphs;
    ScreenPlace start;
    ScreenPlace cursor;
    std::string partial;          // bytes of a UTF-8 character not yet complete
    bool scan_code_next = false;  // an extended key's 0 came; its scan code has no text
    bool full = false;            // a character found no room; more are dropped until an erase
    bool cut = false;             // something typed was dropped for lack of room
};

// A line of at most `capacity` bytes, echoed on a terminal `columns` wide
// from `start_column` on.
LineEditor make_line_editor(std::size_t capacity, int columns, int start_column, bool bell);

// One key code as the key decoder gives it (Enter 13, Backspace 8, an
// extended key 0 and its scan code, a byte of text). Appends the echo;
// true when the key was Enter.
bool line_editor_key(LineEditor& editor, std::int16_t code, std::string& echo);

// One byte of text with no editing role (a keystroke script's byte):
// control bytes are dropped, UTF-8 characters put together.
void line_editor_byte(LineEditor& editor, unsigned char byte, std::string& echo);

// Ends the line: the bytes of a character left incomplete count as stray
// bytes. Returns the text.
std::string line_editor_finish(LineEditor& editor, std::string& echo);

// The line drawn again from its start (the screen was drawn anew, perhaps
// at another width).
std::string line_editor_redraw(LineEditor& editor, int columns, int start_column);

// The column where text printed from the top left of a cleared screen
// leaves the cursor (0 to columns), following line ends, the cursor moves
// the program prints and the wrap at the right edge.
int column_after(std::string_view text, int columns);

}  // namespace platform
