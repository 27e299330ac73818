// The keyboard primitives under every input path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace console {

// Typed answers go into 80-character buffers: 79 characters and the NUL.
constexpr std::size_t line_capacity = 79;

// Discards every key waiting (nothing when input is a script).
void flush_keyboard();
// Waits for one key without echo; an extended key gives 0, then its scan code.
std::int16_t wait_key_keyboard();
// Reads one line without its line end, at most `capacity` bytes.
std::string read_line_keyboard(std::size_t capacity = line_capacity);

}  // namespace console
