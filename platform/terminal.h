// The terminal: modes, restore on every way out, buffered output
// (terminal.cpp), and key and line input decoded from the input descriptor
// (terminal_input.cpp). Nothing outside platform/ calls termios or read()
// on the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Starts the terminal layer on the given descriptors. When input_fd is a
// terminal it switches to the alternate screen and non-canonical, no-echo
// input; otherwise no mode is switched. Tests open it on pipes.
void terminal_open(int input_fd, int output_fd);

// Undoes every set-up step in reverse, once; safe to call again.
void terminal_restore();

// Installs the handlers that restore the terminal on SIGINT, SIGQUIT,
// SIGTERM, SIGHUP (then exit 128 + signal, after removing the temporary
// file of a save under way), on Ctrl+Z / resume, and that repaint the
// screen when the terminal is resized. Each handler holds the others off.
void install_signal_handlers();

// On a terminal smaller than 80 x 24 shows a warning on the program's own
// screen and waits for a key, or for the terminal to grow large enough.
// Nothing happens when input is not a terminal.
void warn_if_small();

bool input_is_terminal();
bool output_is_terminal();

// Registers escape bytes that must be sent on the way out (for example
// "mouse reporting off"), run before the standard restore.
void push_restore_bytes(std::string_view bytes);
// Sends `on` now and registers `off` for every way out; after a suspend
// (Ctrl+Z) `on` is sent again on resume. The lists have room for every
// mode the program uses; bytes that would overflow them throw
// std::logic_error (then `on` is not sent).
void push_terminal_mode(std::string_view on, std::string_view off);

// Flushes output, restores the terminal and exits with the status.
[[noreturn]] void exit_program(int status);
// "korvane: end of input" on standard error, exit status 1.
[[noreturn]] void end_of_input();
// Writes "prefix: <the system's text for error>\n" on standard error, as
// perror does. While the terminal shows the program's screen the line is
// kept and written after the terminal is given back, so it stays readable.
void report_system_error(const char* prefix, int error);

// Test seam: when set, exit_program calls it instead of ending the process;
// it must not return (tests throw).
using ExitSeam = void (*)(int status);
extern ExitSeam exit_seam;

// Text output, buffered (platform/output_buffer.h) and sent at every input
// wait and at exit. Text moves the cursor away from where the video grid
// left it, and starts from normal attributes.
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void write_text(std::string_view text);
// Sends what is buffered (after a resume or a resize, the screen drawn anew).
void flush_output();

// Prints "ESC[2J ESC[H" and blanks the video grid: the screen clear used
// wherever the program clears the screen.
void clear_screen();

// Input.
// True when a decoded key is queued or bytes are waiting to be read.
bool key_waiting();
// Waits for one key code: 0-255, 13 Enter, 8 Backspace, 27 Escape; an
// extended key gives 0 and then its scan code on the next call.
std::int16_t read_key();
// Waits for one whole key and returns its first code: an extended key
// gives 0 with its scan code consumed, a UTF-8 character its first byte
// with the others consumed.
std::int16_t read_whole_key();
// Reads one line without its line end, keeping at most `capacity` bytes
// and dropping the rest of the line. On a terminal the line is edited on
// the screen (see line_edit_begin); from a script the bytes up to the line
// end are taken, control bytes left out.
std::string read_line(std::size_t capacity);

// A line edited on the screen, for the keyboard and the mouse forms of the
// line read: keys typed ahead are shown first, then every key as it comes;
// Backspace, Ctrl+U and Ctrl+W erase; control keys and mouse reports never
// become text; a full line rings the bell and takes no more. With `echo`
// false nothing is shown. A resize or a resume draws the line again.
void line_edit_begin(std::size_t capacity, bool echo);
// One key code; true when it was Enter.
bool line_edit_key(std::int16_t code);
// Shows the line end and returns the line.
std::string line_edit_end();
// True when the last line read dropped typed characters for lack of room.
bool last_line_cut();
// Reads any bytes that are waiting without blocking, so that mouse reports
// reach the mouse driver (called by the mouse driver's status reads).
void pump_input();
// Discards typed-ahead keys. When input is not a terminal there is no
// keyboard buffer, only the script, so nothing is discarded.
void discard_typed_ahead();

// Terminal size in cells (80 x 24 when unknown). A larger window than
// 1000 x 1000 is taken as that, so that what grows with the window's area
// (a typed line's cells, a chart's) stays bounded, and its arithmetic in
// an int.
constexpr int largest_window_side = 1000;
struct TerminalSize {
    int columns = 80;
    int rows = 24;
};
TerminalSize terminal_size();
// A window's size as the program takes it: each side 1 to 1000.
TerminalSize bounded_window(int columns, int rows);

// Called by the terminal layer for every mouse report it decodes.
struct MouseReport;
using MouseReportSink = void (*)(const MouseReport&);
void set_mouse_report_sink(MouseReportSink sink);

// Called when the screen is drawn again after a suspend or a resize, after
// the video grid and before the text printed since the last clear: the
// graphics screen shows its chart again here.
using RepaintHook = void (*)();
void set_repaint_hook(RepaintHook hook);

}  // namespace platform
