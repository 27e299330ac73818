/*
 * Wraps libvterm so that tests can read back what a terminal would show. Bytes given to feed()
 * change the emulator's state; the cell, row and cursor readers then query that state and alter
 * nothing. The two vterm_ functions take a bare screen, so they also serve a caller that has its
 * own emulator.
 */
#include "support/emulated_screen.h"

#include <vterm.h>

#include <cstdint>

#include "platform/utf8.h"

namespace testsupport {
namespace {

VTermScreenCell cell_at(VTermScreen* screen, int row, int column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
    return cell;
}

std::string characters(const VTermScreenCell& cell) {
    std::string text;
    // A cell holds a base character and then its combining marks, ended by a zero unless the array
    // is full.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
        text += platform::utf8_encode(cell.chars[i]);
    return text;
}

}  // namespace

std::string vterm_cell_text(VTermScreen* screen, int row, int column) {
    const VTermScreenCell cell = cell_at(screen, row, column);
    // libvterm stores -1 in the cell to the right of a wide character.
    if (cell.chars[0] == static_cast<std::uint32_t>(-1)) return "";
    if (cell.chars[0] == 0) return " ";
    return characters(cell);
}

std::string vterm_row_text(VTermScreen* screen, int row, int columns) {
    std::string line;
    for (int column = 0; column < columns; ++column) {
        const VTermScreenCell cell = cell_at(screen, row, column);
        if (cell.chars[0] == 0 || cell.chars[0] == static_cast<std::uint32_t>(-1)) {
            line += ' ';
            continue;
        }
        line += characters(cell);
        // Steps over the right half, which would otherwise add a space: a wide character and "a"
        // in three columns give two characters.
        if (cell.width == 2) ++column;
    }
    return line;
}

EmulatedScreen::EmulatedScreen(int rows_, int columns_) : rows(rows_), columns(columns_) {
    vt = vterm_new(rows, columns);
    // UTF-8 decoding is set before any byte arrives, and the screen is reset once before use.
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
}

// The screen belongs to the emulator and is freed with it.
EmulatedScreen::~EmulatedScreen() { vterm_free(vt); }

void EmulatedScreen::reset() { vterm_screen_reset(screen, 1); }

void EmulatedScreen::feed(std::string_view bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }

std::string EmulatedScreen::cell(int row, int column) const { return vterm_cell_text(screen, row, column); }

std::string EmulatedScreen::row_text(int row) const { return vterm_row_text(screen, row, columns); }

std::string EmulatedScreen::text() const {
    std::string all;
    // Trailing blanks stay: an empty screen of 2 rows by 3 columns gives two lines of three
    // spaces.
    for (int row = 0; row < rows; ++row) all += row_text(row) + "\n";
    return all;
}

int EmulatedScreen::cursor_row() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &position);
    return position.row;
}

int EmulatedScreen::cursor_column() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &position);
    return position.col;
}

}  // namespace testsupport
