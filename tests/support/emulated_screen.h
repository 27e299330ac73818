// A terminal emulator (libvterm) fed with bytes, so that a test can check
// what a terminal shows rather than the bytes that were sent. The bytes go
// in as the terminal gets them: a line feed moves down without a carriage
// return.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace testsupport {

// The characters of a libvterm screen's cell, its marks included: " " for
// a blank, "" for the right half of a wide character.
std::string vterm_cell_text(VTermScreen* screen, int row, int column);
// A row of a libvterm screen `columns` cells wide as text: blanks as
// spaces, a wide character once.
std::string vterm_row_text(VTermScreen* screen, int row, int columns);

struct EmulatedScreen {
    EmulatedScreen(int rows, int columns);
    ~EmulatedScreen();
    EmulatedScreen(const EmulatedScreen&) = delete;
    EmulatedScreen& operator=(const EmulatedScreen&) = delete;

    void feed(std::string_view bytes);
    // Blank, the cursor at the top left, as a terminal's reset leaves it.
    void reset();
    // The characters of a cell, its marks included: " " for a blank, ""
    // for the right half of a wide character.
    std::string cell(int row, int column) const;
    // A row as text: blanks as spaces, a wide character once.
    std::string row_text(int row) const;
    // Every row, one a line.
    std::string text() const;
    int cursor_row() const;
    int cursor_column() const;

    int rows;
    int columns;
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
};

}  // namespace testsupport
