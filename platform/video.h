// The 80 x 25 text video grid: cells of a character and an attribute byte.
// The grid writes through: every cell written is stored and its bytes go
// into the output buffer at once, with a cursor move or an attribute only
// where they differ from the last cell sent. Setting the attribute a cell
// already has sends nothing. Nothing else is compared with what the screen
// shows: a menu drawn after a clear sends every cell of its items, and a
// highlight move the cells of the items it recolours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr int video_rows = 25;
constexpr int video_columns = 80;

// The right half of a double-width character, which the character in the
// cell to its left covers on the screen.
constexpr char32_t wide_right_half = 0x110000;

struct VideoCell {
    char32_t character = U' ';  // 0 is an item's end mark, shown as a blank
    std::uint8_t attribute = 0x07;
    char32_t marks[3] = {};     // combining marks drawn over the character, 0 for none
};

void video_write_cell(int row, int column, char32_t character, std::uint8_t attribute);
void video_set_attribute(int row, int column, std::uint8_t attribute);
VideoCell video_read_cell(int row, int column);
// Blanks the grid without sending anything (the screen was just cleared).
void video_blank();
// Sends every non-blank cell again (after the terminal was given back or
// resized), then normal attributes and the cursor as the program left it.
void video_repaint();
// The terminal's size in cells: cells outside it are kept but not sent, so
// that a small terminal never shows them piled up at its edge.
void video_set_screen_size(int columns, int rows);
// Text printed after the grid starts from normal attributes: sends the
// reset when the last cell drawn left another attribute on.
void video_end_cells();
// The terminal's cursor position and attribute are no longer known (other
// text was printed), so the next cell write positions from scratch.
void video_forget_cursor();
void cursor_visible(bool visible);

// Writes UTF-8 text from (row, column) on, as the terminal lays it out: a
// wide character takes two cells, a combining mark none (it is drawn over
// the character before it), and control characters and bytes that are not
// valid UTF-8 show as '?'. A wide character that would not fit the row
// shows as '?'. Returns the column after the text.
int video_write_text(int row, int column, std::string_view utf8, std::uint8_t attribute);

}  // namespace platform
