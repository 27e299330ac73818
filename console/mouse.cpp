#include "console/mouse.h"

#include "console/keyboard.h"

// Keyboard-only stand-ins until the mouse driver is in place.
namespace console {

std::int16_t wait_key_mouse() { return wait_key_keyboard(); }
std::string read_line_mouse() { return read_line_keyboard(); }
std::int16_t menu_key_from_mouse() { return -1; }
void settle_input_mouse() {}
void settle_mouse() {}
bool startup_mouse_check() { return false; }

}  // namespace console
