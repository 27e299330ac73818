/*
 * Passes each keyboard primitive straight to the platform terminal, adding no state or checks of
 * its own.
 */
#include "console/keyboard.h"

#include "platform/terminal.h"

namespace console {

void flush_keyboard() { platform::discard_typed_ahead(); }

std::int16_t wait_key_keyboard() { return platform::read_whole_key(); }

std::string read_line_keyboard(std::size_t capacity) { return platform::read_line(capacity); }

}  // namespace console
