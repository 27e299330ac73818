// A program run under a pseudo-terminal whose output feeds a libvterm
// screen, so that a test can type keys, send mouse reports and look at the
// screen the way a user would. Everything the program writes is also kept
// as raw bytes.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"

struct VTerm;
struct VTermScreen;

namespace e2e {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// Generous by default: sanitizer builds and loaded machines are slow, and a
// passing test never waits for the full time.
inline constexpr Millis default_timeout = 5000ms;

struct SessionOptions {
    std::vector<std::string> argv{};  // empty: the korvane binary alone
    int rows = 25;
    int columns = 80;
    // Added to (or overriding) the inherited environment, from which every
    // KORVANE_* variable is removed first. TERM is xterm-256color unless
    // given here.
    EnvAdditions env{};
    std::string working_directory{};  // empty: the test's own
};

struct PtySession {
    explicit PtySession(SessionOptions options = {});
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    SessionOptions options;
    pid_t pid = -1;
    int master_fd = -1;
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;

    std::string received;  // every byte the program wrote
    bool exited = false;
    int exit_status = -1;  // WEXITSTATUS, or 128 + signal

    // The pty's modes before the program ran and after it ended.
    termios modes_before{};
    termios modes_after{};
    bool have_modes_after = false;

    // Terminal state as the emulator saw it.
    bool alt_screen = false;
    bool alt_screen_entered = false;
    bool cursor_visible = true;
    bool cursor_hidden_once = false;
    int mouse_mode = 0;  // VTERM_PROP_MOUSE_*: 0 means reporting off
    int bells = 0;

    // The alternate screen's text at the moment it was left, and whether
    // the pen was plain (no bold, underline, reverse) then.
    std::string screen_at_leave;
    bool pen_plain_at_leave = true;

    // When a byte last went either way; settle() measures quiet from here.
    std::chrono::steady_clock::time_point last_activity = std::chrono::steady_clock::now();
    bool master_eof = false;      // every holder of the pty's slave side is gone
    std::size_t fed = 0;          // bytes of `received` given to the screen
    std::string pending_replies;  // the emulator's answers to queries
};

// Reads whatever the program has written within `wait` and feeds it to the
// screen. Returns the number of bytes read.
std::size_t pump(PtySession& session, Millis wait = 0ms);

// Waits until the program has been quiet for `quiet` and is asleep (blocked
// in a read or poll), so that a key sent next is not swallowed by a flush of
// typed-ahead keys. Returns false if that did not happen within `timeout`.
[[nodiscard]] bool settle(PtySession& session, Millis quiet = 80ms, Millis timeout = default_timeout);

// Sends bytes to the program. With a gap, the chunks are written one at a
// time with that pause between them (real-time pacing, e.g. for an Escape
// key on its own or a stream of mouse reports).
void send(PtySession& session, std::string_view bytes);
void send_paced(PtySession& session, const std::vector<std::string>& chunks, Millis gap);
// settle(), then send(): one key typed at an idle program.
void press(PtySession& session, std::string_view key);

// Waits until `predicate` holds, pumping output meanwhile. On a timeout (or
// when the program has gone) the result fails with `what` and a dump of the
// screen; use it as ASSERT_TRUE(wait_for_text(s, "...")).
[[nodiscard]] testing::AssertionResult wait_until(PtySession& session,
                                                  const std::function<bool()>& predicate,
                                                  std::string_view what,
                                                  Millis timeout = default_timeout);
[[nodiscard]] testing::AssertionResult wait_for_text(PtySession& session, std::string_view text,
                                                     Millis timeout = default_timeout);
[[nodiscard]] testing::AssertionResult wait_for_text_gone(PtySession& session,
                                                          std::string_view text,
                                                          Millis timeout = default_timeout);
// The text of `row` (0-based) must show `text` starting at `column`.
[[nodiscard]] testing::AssertionResult wait_for_text_at(PtySession& session, int row, int column,
                                                        std::string_view text,
                                                        Millis timeout = default_timeout);

// Screen contents, UTF-8; a row is always `columns` characters wide, blank
// cells as spaces.
std::string row_text(const PtySession& session, int row);
// The characters of one cell (marks included); empty for the right half of
// a wide character, " " for a blank.
std::string cell_text(const PtySession& session, int row, int column);
std::string screen_text(const PtySession& session);
bool screen_contains(const PtySession& session, std::string_view text);
// The screen with row numbers, rows holding reverse video marked; for
// failure messages.
std::string screen_dump(const PtySession& session);

struct CellAttributes {
    bool bold = false;
    bool underline = false;
    bool reverse = false;
};
CellAttributes cell_attributes(const PtySession& session, int row, int column);
bool all_reverse(const PtySession& session, int row, int first_column, int width);
// No cell of the rows from first_row to last_row is in reverse video.
testing::AssertionResult no_reverse_video(const PtySession& session, int first_row, int last_row);

// A place on the screen (0-based) where an item begins.
struct ScreenSpot {
    int row = 0;
    int column = 0;
};
// Index of the one spot whose cell is in reverse video; -1 when none is,
// -2 when more than one is.
int highlighted_item(const PtySession& session, const std::vector<ScreenSpot>& spots);

// Raw output: bytes received so far, and the bytes since a mark.
std::size_t bytes_received(const PtySession& session);
std::string bytes_since(const PtySession& session, std::size_t mark);

// Waits for the program to end and returns its status (128 + signal when a
// signal ended it). Output written before the end is read first. On a
// timeout the test fails, and -1 is returned.
int wait_exit(PtySession& session, Millis timeout = default_timeout);
void send_signal(const PtySession& session, int signal_number);
// Gives the terminal a new size, as a user resizing the window does: the
// emulator's screen takes the size and the kernel sends SIGWINCH to the
// program. Output written before is read at the old size first.
void resize(PtySession& session, int rows, int columns);

// The modes after exit equal those before; the alternate screen was left,
// the cursor is visible, mouse reporting is off and the pen is plain.
testing::AssertionResult terminal_given_back(const PtySession& session);
// Compares the parts of two termios that a program may change.
testing::AssertionResult same_modes(const termios& expected, const termios& actual);
termios current_modes(const PtySession& session);

// Keys as a terminal in normal cursor mode sends them.
namespace keys {
inline constexpr std::string_view up = "\x1b[A";
inline constexpr std::string_view down = "\x1b[B";
inline constexpr std::string_view right = "\x1b[C";
inline constexpr std::string_view left = "\x1b[D";
inline constexpr std::string_view home = "\x1b[H";
inline constexpr std::string_view end = "\x1b[F";
inline constexpr std::string_view page_up = "\x1b[5~";
inline constexpr std::string_view page_down = "\x1b[6~";
inline constexpr std::string_view enter = "\r";
inline constexpr std::string_view escape = "\x1b";
inline constexpr std::string_view backspace = "\x7f";
}  // namespace keys

// An SGR mouse report: button 0 left, 1 middle, 2 right, +32 for motion;
// column and row 0-based as on the screen (the report counts from 1).
std::string mouse_report(int button, int column, int row, bool press = true);

}  // namespace e2e
