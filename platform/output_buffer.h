// The bytes on their way to the terminal. Everything the program shows is
// appended here; the terminal layer sends it at every input wait and at exit.
#pragma once

#include <string_view>

namespace platform {

// Appends bytes as they are (the video grid and the graphics screen use it
// for cursor moves, attributes and pictures; text goes through print).
void write_raw(std::string_view bytes);
// What is waiting to be sent.
std::string_view pending_output();
// Forgets what is waiting: once it was sent, or when a repaint replaces it.
void drop_pending_output();

}  // namespace platform
