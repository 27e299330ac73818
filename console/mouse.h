// The mouse forms of the key and line waits, and the mouse side of the
// menus; used while the mouse is in use (input_mode 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/keyboard.h"

namespace console {

std::int16_t wait_key_mouse();
std::string read_line_mouse(std::size_t capacity = line_capacity);
// A navigation code from the mouse, or -1 when the mouse did nothing.
std::int16_t menu_key_from_mouse();
// The mouse side of settle_input: wait for the buttons to be let go.
void settle_input_mouse();
void settle_mouse();
// The start-up check: false (after its messages and a key) when no mouse
// answers.
bool startup_mouse_check();

}  // namespace console
