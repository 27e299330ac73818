// The menu selector: a grid of items in the video grid with a highlight
// moved by arrow keys (or the mouse) and chosen with Enter or a letter.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "console/keyboard.h"

namespace console {

constexpr std::uint8_t normal_attr = 0x07;
constexpr std::uint8_t highlight_attr = 0x70;

// What stands before each item: nothing, or its letter ("A ", "B ", ...),
// which chooses it when typed.
enum class Prefix { none, letters };

// Where a menu's items stand: item i at row top_row + row_step * (i /
// columns), column left_column + column_width * (i % columns).
struct MenuLayout {
    std::int16_t top_row = 0;
    std::int16_t left_column = 0;
    std::int16_t column_width = 0;
    std::int16_t columns = 1;  // at least 1
    std::int16_t row_step = 1;
    Prefix prefix = Prefix::none;
};

// The highlighted item, shared by every menu.
extern std::int16_t menu_selection;

// Draws the items (UTF-8 texts, one character per cell) and returns the
// chosen index.
std::int16_t menu_select(const MenuLayout& layout, std::span<const std::string> items);

// The item the next menu highlights; returns it.
std::int16_t menu_set_selection(std::int16_t index);

// A line for the next menu to show, on a terminal only, on the last row a
// menu leaves free and in normal video, until the first key: what the
// command just run wrote. It never moves the menu; a line wider than the
// row is cut to fit with '~' at its end. A keystroke script never sees it.
constexpr int note_row = 23;
void set_menu_note(std::string text);

// Polls until something happens; returns a navigation code or a character.
std::int16_t read_menu_key();
// Reads the second code of an extended key and maps the arrows.
std::int16_t read_arrow_key();
void recolor_item(std::int16_t index, const MenuLayout& layout, std::uint8_t attribute);

}  // namespace console
