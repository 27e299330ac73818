// What the two halves of the terminal layer give each other: terminal.cpp
// (modes, restore, signals, output) and terminal_input.cpp (keys and lines).
// Nothing but those two files includes this.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// From terminal.cpp.
// Waits until the input descriptor can be read or timeout_ms pass (-1: no
// limit), as poll answers; the output is sent first, and a resize or a
// resume draws the screen anew before the wait.
int wait_input_readable(int timeout_ms);
int input_descriptor();
// Where the line being typed begins: after the text printed since the last clear.
int typed_line_column(int columns);
// Text the input side showed (a finished line), kept for a repaint.
void note_shown_text(std::string_view text);

// From terminal_input.cpp.
// Forgets every byte and key read so far (the layer was opened anew).
void reset_input();
// The line being typed, drawn again from start_column on; empty when no
// line is being typed on the screen.
std::string typed_line_redraw(int columns, int start_column);

}  // namespace platform
