/*
 * Sends each wait for a key or a line to its keyboard or mouse form, as the caller's InputFrom and
 * the shared input_mode decide.
 */
#include "console/input.h"

#include "console/mouse.h"

namespace console {

std::int16_t input_mode = 0;

namespace {

bool mouse_in_use(InputFrom from) { return from == InputFrom::input_mode && input_mode != 0; }

}  // namespace

void set_input_mode(std::int16_t mode) { input_mode = mode; }

std::int16_t wait_key(InputFrom from) {
    return mouse_in_use(from) ? wait_key_mouse() : wait_key_keyboard();
}

std::string read_line(std::size_t capacity, InputFrom from) {
    return mouse_in_use(from) ? read_line_mouse(capacity) : read_line_keyboard(capacity);
}

void settle_input() {
    // Flushed first, so keys typed while a button is still held are kept.
    flush_keyboard();
    if (input_mode == 1) settle_input_mouse();
}

}  // namespace console
