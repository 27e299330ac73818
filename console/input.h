// The one way to wait for a key or a line: from the keyboard, or with the
// mouse in use (input_mode 1) from the keyboard and the mouse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/keyboard.h"

namespace console {

// 0 keyboard only, 1 keyboard and mouse; set once at start-up.
extern std::int16_t input_mode;
void set_input_mode(std::int16_t mode);

// Where a wait takes its input from: as the input mode says, or the
// keyboard alone whatever the mode (the HPGL name and its error key).
enum class InputFrom { input_mode, keyboard_only };

// One key: wait_key_keyboard, or with the mouse in use wait_key_mouse (a
// click answers too, the right button as Enter).
std::int16_t wait_key(InputFrom from = InputFrom::input_mode);
// One line of at most `capacity` bytes: read_line_keyboard, or with the
// mouse in use read_line_mouse (the right button ends the line).
std::string read_line(std::size_t capacity = line_capacity, InputFrom from = InputFrom::input_mode);

// Discards waiting keys; with the mouse in use also waits for its buttons
// to be let go.
void settle_input();

}  // namespace console
