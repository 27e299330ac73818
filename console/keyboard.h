// The keyboard primitives under every input path, and the navigation codes
// a menu reads from the keyboard or the mouse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace console {

// Typed answers go into 80-character buffers: 79 characters and the NUL.
constexpr std::size_t line_capacity = 79;

// Navigation codes of read_menu_key: the arrows (Ctrl+A, B, D, E share
// their codes) or the mouse's motion, Enter or the right button.
namespace nav {
constexpr std::int16_t nothing = -1, no_role = 0, up = 1, left = 2, right = 4, down = 5, enter = 13;
}

// Discards every key waiting (nothing when input is a script).
void flush_keyboard();
// Waits for one whole key without echo and returns its first code: 0 for
// an extended key (its scan code is consumed with it), the first byte of a
// UTF-8 character (the others too).
std::int16_t wait_key_keyboard();
// Reads one line without its line end, at most `capacity` bytes.
std::string read_line_keyboard(std::size_t capacity = line_capacity);

}  // namespace console
