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

// Prefix modes.
constexpr std::int16_t prefix_none = 0;
constexpr std::int16_t prefix_letters = -2;

// The highlighted item, shared by every menu.
extern std::int16_t menu_selection;

// Draws `count` items (UTF-8 texts, one character per cell) and returns the
// chosen index. With columns 0 it draws nothing and stores row_step in
// menu_selection.
std::int16_t menu_select(std::int16_t top_row, std::int16_t left_column, std::int16_t column_width,
                         std::int16_t columns, std::int16_t row_step, std::int16_t count,
                         std::int16_t prefix_mode, std::span<const std::string> items);

void menu_set_selection(std::int16_t index);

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
void recolor_item(std::int16_t index, std::int16_t top_row, std::int16_t left_column,
                  std::int16_t column_width, std::int16_t columns, std::int16_t row_step,
                  std::uint8_t attribute);

}  // namespace console
