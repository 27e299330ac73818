// What the two halves of the terminal layer give each other: terminal.cpp
// (modes, restore, signals, output) and terminal_input.cpp (keys and lines).
// Nothing but those two files includes this.
#pragma once

#include <string>
#include <string_view>

#include "platform/line_editor.h"

namespace platform {

struct TerminalSize;  // platform/terminal.h, which both files include

// From terminal.cpp.
// Waits until the input descriptor can be read or timeout_ms pass (-1: no
// limit), as poll answers; the output is sent first, and a resize or a
// resume draws the screen anew before the wait.
int wait_input_readable(int timeout_ms);
int input_descriptor();
// Milliseconds on the monotonic clock, from any start; async-signal-safe.
long monotonic_ms();
// Where the line being typed begins on a screen of that size: after the
// text printed since the last clear.
ScreenPlace typed_line_place(int columns, int rows);
// Text the input side showed (a finished line), kept for a repaint.
void note_shown_text(std::string_view text);
// The user chose to go on with a window smaller than the screens need: a
// resize to another small size does not hold the program.
void accept_small_window();
// Smaller than the 80 x 24 cells the screens need.
bool too_small(const TerminalSize& size);

// From terminal_input.cpp.
// Forgets every byte and key read so far (the layer was opened anew).
void reset_input();
// True when decoded keys wait to be taken.
bool keys_queued();
// Reads and decodes what the input holds now and drops the keys among it
// (mouse reports still reach their sink); keys queued before stay. False
// when the input ended.
bool drop_keys_typed_now();
// The line being typed, drawn again from `start` on, on a screen `rows`
// high; empty when no line is being typed on the screen.
std::string typed_line_redraw(int columns, int rows, ScreenPlace start);

}  // namespace platform
