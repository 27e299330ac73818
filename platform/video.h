// The 80 x 25 text video grid: cells of a character and an attribute byte.
// Writing a cell sends only the change to the terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr int video_rows = 25;
constexpr int video_columns = 80;

struct VideoCell {
    char32_t character = U' ';  // 0 is an item's end mark, shown as a blank
    std::uint8_t attribute = 0x07;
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

// One character a cell: decodes UTF-8, showing bytes that are not valid
// UTF-8 (and control characters) as '?'.
std::u32string video_text(std::string_view utf8);

}  // namespace platform
