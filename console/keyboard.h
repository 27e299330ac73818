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
// Waits for one whole key without echo and returns its first code: 0 for
// an extended key (its scan code is consumed with it), the first byte of a
// UTF-8 character (the others too).
std::int16_t wait_key_keyboard();
// Reads one line without its line end, at most `capacity` bytes.
std::string read_line_keyboard(std::size_t capacity = line_capacity);

}  // namespace console
