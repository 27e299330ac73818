#include "platform/terminal.h"

#include "platform/exit_status.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include "platform/line_editor.h"
#include "platform/output_buffer.h"
#include "platform/terminal_sides.h"
#include "platform/safe_file.h"
#include "platform/video.h"

namespace platform {

ExitSeam exit_seam = nullptr;

namespace {

// The longest the way out waits for a terminal that takes no output.
constexpr int restore_write_ms = 1000;
// The text since the last clear is kept up to this size for a repaint.
constexpr std::size_t since_clear_limit = 16384;
// Room for the bytes that undo the modes, and for those that switch them on again.
constexpr std::size_t restore_list_size = 512;
// Resizes in a row (a window dragged by its corner) repaint at most this often.
constexpr long repaint_interval_ms = 40;
// Room for the standard-error lines kept while the program has the screen.
constexpr std::size_t deferred_errors_size = 4096;

// Everything the signal handlers use lives in plain static storage, so that
// they run with async-signal-safe calls only. The main flow changes it with
// the signals held off.
struct RestoreState {
    char bytes[restore_list_size] = {};   // sent on the way out, most recent mode first
    std::size_t length = 0;
    char resume[restore_list_size] = {};  // sent again after a suspend
    std::size_t resume_length = 0;
    termios saved = {};          // the modes found at start-up
    termios program = {};        // the modes the program runs in
    bool termios_saved = false;
    int input_fd = STDIN_FILENO;
    int output_fd = STDOUT_FILENO;
    int restore_fd = -1;         // the output terminal opened anew, non-blocking
    volatile sig_atomic_t active = 0;     // the program's modes are on: a restore is due
    volatile sig_atomic_t suspended = 0;  // given back for a Ctrl+Z, not yet resumed
    volatile sig_atomic_t resumed = 0;    // the resume bytes and a repaint are due
    volatile sig_atomic_t resized = 0;    // a repaint at the new size is due
    // Standard-error lines kept until the screen is given back, whichever
    // way the program ends (a signal too); the last line says when some did
    // not fit.
    char deferred_errors[deferred_errors_size] = {};
    std::size_t deferred_length = 0;
};

struct TerminalState {
    bool input_tty = false;
    bool output_tty = false;
    std::string since_clear;         // text printed since the last clear, for a fatal exit or a repaint
    bool since_clear_whole = true;   // false once it outgrew its limit
    RepaintHook repaint_hook = nullptr;
    long last_repaint_ms = -repaint_interval_ms;  // when a resize or a resume last drew the screen
    bool small_window_accepted = false;  // the user went on at start-up with a small window
};

RestoreState restore_state;
TerminalState state;

sigset_t handled_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH}) {
        sigaddset(&set, signal_number);
    }
    return set;
}

// Holds the handled signals off for a scope of the main flow.
struct SignalsHeld {
    sigset_t previous;
    SignalsHeld() {
        sigset_t set = handled_signals();
        sigprocmask(SIG_BLOCK, &set, &previous);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

// The lists hold every mode the program switches on with room to spare; an
// entry that does not fit is a fault of the program, never dropped in
// silence: it is refused before anything was switched on.
void append_restore(char* target, std::size_t& length, std::string_view bytes, bool in_front) {
    if (length + bytes.size() >= restore_list_size) {
        throw std::logic_error("the terminal's restore list is full");
    }
    if (in_front) {
        std::memmove(target + bytes.size(), target, length);
        std::memcpy(target, bytes.data(), bytes.size());
    } else {
        std::memcpy(target + length, bytes.data(), bytes.size());
    }
    length += bytes.size();
}

void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // a closed pipe or a hung-up terminal: nothing more to do
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Async-signal-safe: writes what the terminal takes within a bounded time,
// so that a terminal nobody reads never holds the way out for ever. On a
// descriptor that blocks, small pieces only, each after the terminal said
// it has room.
void write_bounded_to(int fd, const char* data, std::size_t size) {
    constexpr std::size_t piece = 128;
    const long deadline = monotonic_ms() + restore_write_ms;
    while (size > 0) {
        const long left = deadline - monotonic_ms();
        if (left <= 0) return;
        pollfd request = {fd, POLLOUT, 0};
        const int ready = poll(&request, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        const ssize_t written = ::write(fd, data, size < piece ? size : piece);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
            return;
        }
    }
}

void write_bounded(const char* data, std::size_t size) {
    write_bounded_to(restore_state.restore_fd >= 0 ? restore_state.restore_fd : restore_state.output_fd,
                     data, size);
}

// Async-signal-safe, with the signals held: the modes first (at once, not
// waiting for the output to drain), then the bytes that undo the modes.
void restore_now() {
    if (!restore_state.active) return;
    if (restore_state.termios_saved) tcsetattr(restore_state.input_fd, TCSANOW, &restore_state.saved);
    write_bounded(restore_state.bytes, restore_state.length);
    restore_state.active = 0;
}

void enter_program_modes() {
    if (restore_state.termios_saved) tcsetattr(restore_state.input_fd, TCSANOW, &restore_state.program);
    restore_state.active = 1;
}

void install_handler(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = handled_signals();
    action.sa_flags = flags;
    sigaction(signal_number, &action, nullptr);
}

// Async-signal-safe: the kept error lines go out once the screen is back;
// to a terminal, within the same bound as the restore bytes.
void write_deferred_errors() {
    if (isatty(STDERR_FILENO)) {
        write_bounded_to(STDERR_FILENO, restore_state.deferred_errors, restore_state.deferred_length);
    } else {
        write_all(STDERR_FILENO, restore_state.deferred_errors, restore_state.deferred_length);
    }
    restore_state.deferred_length = 0;
}

void on_exit_signal(int signal_number) {
    remove_unfinished_file();
    restore_now();
    write_deferred_errors();
    _exit(exit_for_signal(signal_number));
}

void on_suspend(int);

// The program's modes come back after a suspend; the screen follows at the
// next output (the resume bytes, then a repaint).
void resume_after_suspend() {
    if (!restore_state.suspended) return;
    restore_state.suspended = 0;
    install_handler(SIGTSTP, on_suspend, SA_RESTART);
    enter_program_modes();
    restore_state.resumed = 1;
}

void on_suspend(int) {
    const int saved_errno = errno;
    const bool had_terminal = restore_state.active != 0;
    restore_now();
    restore_state.suspended = 1;
    signal(SIGTSTP, SIG_DFL);
    // Stop now: SIGTSTP is held while its handler runs.
    sigset_t suspend_signal;
    sigemptyset(&suspend_signal);
    sigaddset(&suspend_signal, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &suspend_signal, nullptr);
    raise(SIGTSTP);
    sigprocmask(SIG_BLOCK, &suspend_signal, nullptr);
    // Continued, or never stopped (an orphaned process group is not).
    if (had_terminal) {
        resume_after_suspend();
    } else {
        restore_state.suspended = 0;
        install_handler(SIGTSTP, on_suspend, SA_RESTART);
    }
    errno = saved_errno;
}

void on_continue(int) {
    const int saved_errno = errno;
    if (restore_state.suspended) {
        resume_after_suspend();
    } else if (restore_state.active) {
        // Stopped some other way: whoever had the terminal may have changed it.
        enter_program_modes();
        restore_state.resumed = 1;
    }
    errno = saved_errno;
}

void on_resize(int) { restore_state.resized = 1; }

void restore_held() {
    SignalsHeld held;
    restore_now();
}

// A line kept for the way out; once they fill the room, the last line says
// that more went unshown.
void keep_error_line(std::string_view line) {
    static constexpr std::string_view more = "korvane: more errors than can be shown\n";
    SignalsHeld held;
    char* kept = restore_state.deferred_errors;
    std::size_t& length = restore_state.deferred_length;
    if (length + line.size() + more.size() <= deferred_errors_size) {
        std::memcpy(kept + length, line.data(), line.size());
        length += line.size();
    } else if (length + more.size() <= deferred_errors_size &&
               std::string_view(kept, length).find(more) == std::string_view::npos) {
        std::memcpy(kept + length, more.data(), more.size());
        length += more.size();
    }
}

void on_terminate() {
    restore_held();
    write_deferred_errors();
    std::abort();
}

// Only a terminal on the input side gets the alternate screen.
bool on_alternate_screen() { return restore_state.active && state.input_tty; }

// The whole screen again, at the terminal's present size: the video grid,
// the picture under the text (a chart), the text printed since the last
// clear, the line being typed.
void repaint_screen() {
    const TerminalSize size = terminal_size();
    video_set_screen_size(size.columns, size.rows);
    write_raw("\x1b[0m\x1b[2J\x1b[H");
    video_repaint();
    write_raw("\x1b[H");
    if (state.repaint_hook != nullptr) state.repaint_hook();
    write_raw(state.since_clear);
    write_raw(typed_line_redraw(size.columns, size.rows, typed_line_place(size.columns, size.rows)));
    video_forget_cursor();
}

void send_output() {
    const std::string_view bytes = pending_output();
    if (bytes.empty()) return;
    write_all(restore_state.output_fd, bytes.data(), bytes.size());
    drop_pending_output();
}

bool input_readable_now() {
    pollfd request = {restore_state.input_fd, POLLIN, 0};
    return ::poll(&request, 1, 0) > 0;
}

// How long a resize waits for its repaint: none when the last one was long
// enough ago and no key is waiting, else the rest of the interval (at least
// a millisecond: keys are taken first).
long repaint_delay_ms() {
    const long due = state.last_repaint_ms + repaint_interval_ms - monotonic_ms();
    if (due > 0) return due;
    return keys_queued() || input_readable_now() ? 1 : 0;
}

// True when a resize or a resume asks for a repaint now. A resume always
// does; resizes in a row are drawn at most once an interval, and never
// ahead of keys already typed.
bool repaint_due() {
    if (restore_state.resumed) return true;
    if (!restore_state.resized) return false;
    if (!state.input_tty || !restore_state.active) return true;  // nothing to draw: just forget it
    return repaint_delay_ms() == 0;
}

// Takes the signals that came: true when one asked for a repaint.
bool take_signals(bool& resumed) {
    SignalsHeld held;
    resumed = resumed || restore_state.resumed != 0;
    const bool any = restore_state.resumed || restore_state.resized;
    restore_state.resumed = 0;
    restore_state.resized = 0;
    return any;
}

void show_small_warning(const TerminalSize& size) {
    char warning[200];
    std::snprintf(warning, sizeof warning,
                  "\x1b[0m\x1b[2J\x1b[H"
                  "This terminal has %d x %d cells; korvane's screens need 80 x 24.\r\n"
                  "Make the window larger to go on.",
                  size.columns, size.rows);
    write_raw(warning);
    send_output();
}

// After a resume, the bytes that switch the program's modes on again.
void write_resume_if(bool& resumed) {
    if (resumed) write_raw(std::string_view(restore_state.resume, restore_state.resume_length));
    resumed = false;
}

// A window made too small: the warning stays until the window is large
// enough again. Keys pressed meanwhile are dropped (the user could not see
// what they would answer); mouse reports still reach the mouse driver.
void hold_while_small(TerminalSize size, bool& resumed) {
    drop_pending_output();
    write_resume_if(resumed);
    show_small_warning(size);
    while (too_small(size)) {
        pollfd request = {restore_state.input_fd, POLLIN, 0};
        int ready = 0;
        {
            SignalsHeld held;
            if (!restore_state.resized && !restore_state.resumed)
                ready = ppoll(&request, 1, nullptr, &held.previous);
        }
        if (ready > 0 && !drop_keys_typed_now()) end_of_input();
        if (take_signals(resumed)) {
            write_resume_if(resumed);
            size = terminal_size();
            if (too_small(size)) show_small_warning(size);
        }
    }
}

// After a resume or a resize the screen is drawn anew instead of sending
// what was meant for the screen as it was.
void catch_up_with_signals() {
    if (!repaint_due()) return;
    bool resumed = false;
    take_signals(resumed);
    if (!state.input_tty || !restore_state.active) return;
    const TerminalSize size = terminal_size();
    if (!too_small(size)) {
        state.small_window_accepted = false;
    } else if (!state.small_window_accepted) {
        hold_while_small(size, resumed);
    }
    drop_pending_output();
    write_resume_if(resumed);
    repaint_screen();
    state.last_repaint_ms = monotonic_ms();
}


}  // namespace

long monotonic_ms() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// A resize or a resume repaints first; the signals are held from that check
// until ppoll lets them in, so one that comes just before the wait still
// wakes it.
int wait_input_readable(int timeout_ms) {
    pollfd request = {restore_state.input_fd, POLLIN, 0};
    const long deadline = monotonic_ms() + timeout_ms;
    for (;;) {
        flush_output();  // not with the signals held: the write may block
        SignalsHeld held;
        if (repaint_due()) continue;
        long wait = timeout_ms < 0 ? -1 : std::max(deadline - monotonic_ms(), 0L);
        // A resize whose repaint repaint_due put off: the wait ends when it
        // is due, or when a key comes.
        if (restore_state.resized) {
            const long delay = repaint_delay_ms();
            wait = wait < 0 ? delay : std::min(wait, delay);
        }
        const timespec limit = {wait / 1000, (wait % 1000) * 1000000L};
        const int ready = ppoll(&request, 1, wait < 0 ? nullptr : &limit, &held.previous);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0 && (timeout_ms < 0 || monotonic_ms() < deadline)) continue;
        return ready;
    }
}

int input_descriptor() { return restore_state.input_fd; }

void accept_small_window() { state.small_window_accepted = true; }

bool too_small(const TerminalSize& size) { return size.columns < 80 || size.rows < 24; }

ScreenPlace typed_line_place(int columns, int rows) {
    // Text too long to keep has filled the screen: the line starts a row of its own.
    if (!state.since_clear_whole) return ScreenPlace{std::max(rows - 1, 0), 0};
    return place_after(state.since_clear, columns, rows);
}

void note_shown_text(std::string_view text) {
    if (state.since_clear.size() + text.size() > since_clear_limit) {
        state.since_clear_whole = false;
        return;
    }
    state.since_clear.append(text);
}

namespace {

// Every way out but std::terminate ends in exit_program or _exit, which
// restore first. Once for the process, however often the layer is opened
// (the tests do).
void restore_on_terminate() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    std::set_terminate(on_terminate);
}

void open_restore_descriptor() {
    // A description of its own, so that making it non-blocking leaves the
    // one shared with the shell alone.
    char path[48];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", restore_state.output_fd);
    restore_state.restore_fd = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

void terminal_open(int input_fd, int output_fd) {
    if (restore_state.restore_fd >= 0) ::close(restore_state.restore_fd);
    restore_state.restore_fd = -1;
    state = TerminalState{};
    reset_input();
    drop_pending_output();
    restore_state.input_fd = input_fd;
    restore_state.output_fd = output_fd;
    state.input_tty = isatty(input_fd) != 0;
    state.output_tty = isatty(output_fd) != 0;
    restore_state.length = 0;
    restore_state.resume_length = 0;
    restore_state.deferred_length = 0;
    restore_state.termios_saved = false;
    restore_state.active = 0;
    restore_state.suspended = 0;
    restore_state.resumed = 0;
    restore_state.resized = 0;
    video_blank();
    video_set_screen_size(video_columns, video_rows);
    if (state.output_tty) open_restore_descriptor();
    if (!state.input_tty) {
        // A script fed to the program while its output goes to a terminal:
        // no modes to switch, but the attributes and the cursor still go
        // back as they were.
        if (state.output_tty) {
            push_restore_bytes("\x1b[0m\x1b[?25h");
            restore_on_terminate();
            restore_state.active = 1;
        }
        return;
    }

    if (tcgetattr(input_fd, &restore_state.saved) == 0) {
        restore_state.termios_saved = true;
        termios modes = restore_state.saved;
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
        restore_state.program = modes;
    }
    restore_on_terminate();
    {
        SignalsHeld held;
        enter_program_modes();
    }
    push_terminal_mode("\x1b[?1049h", "\x1b[0m\x1b[?25h\x1b[?1049l");
    // The alternate screen keeps the cursor where the shell left it.
    clear_screen();
    const TerminalSize size = terminal_size();
    video_set_screen_size(size.columns, size.rows);
}

void terminal_restore() {
    send_output();
    restore_held();
}

void install_signal_handlers() {
    for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) install_handler(signal_number, on_exit_signal, 0);
    install_handler(SIGTSTP, on_suspend, SA_RESTART);
    install_handler(SIGCONT, on_continue, SA_RESTART);
    install_handler(SIGWINCH, on_resize, SA_RESTART);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

bool input_is_terminal() { return state.input_tty; }
bool output_is_terminal() { return state.output_tty; }

void push_restore_bytes(std::string_view bytes) {
    SignalsHeld held;
    append_restore(restore_state.bytes, restore_state.length, bytes, true);
}

void push_terminal_mode(std::string_view on, std::string_view off) {
    {
        SignalsHeld held;
        // The undo first: a mode whose undo has no room is never switched on.
        append_restore(restore_state.bytes, restore_state.length, off, true);
        append_restore(restore_state.resume, restore_state.resume_length, on, false);
    }
    // Sent now, whatever repaint is due: a repaint resends only the modes
    // of a resume.
    write_raw(on);
    send_output();
}

void exit_program(int status) {
    send_output();
    if (exit_seam != nullptr) {
        exit_seam(status);
        std::abort();
    }
    bool had_screen = on_alternate_screen();
    restore_held();
    if (had_screen && status != 0) {
        // The program's screen is gone: show its last words on the terminal.
        write_all(restore_state.output_fd, state.since_clear.data(), state.since_clear.size());
    }
    {
        SignalsHeld held;
        write_deferred_errors();
    }
    std::fflush(nullptr);
    _exit(status);
}

void end_of_input() {
    send_output();
    restore_held();
    if (exit_seam == nullptr) {
        const char message[] = "korvane: end of input\n";
        write_all(STDERR_FILENO, message, sizeof message - 1);
    }
    exit_program(exit_failure);
}

void report_system_error(const char* prefix, int error) {
    std::string line = std::string(prefix) + ": " + std::strerror(error) + "\n";
    if (on_alternate_screen()) {
        keep_error_line(line);
    } else {
        send_output();
        write_all(STDERR_FILENO, line.data(), line.size());
    }
}

void write_text(std::string_view text) {
    video_end_cells();
    write_raw(text);
    note_shown_text(text);
    video_forget_cursor();
}

void print(const char* format, ...) {
    char small[512];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(small, sizeof small, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    if (static_cast<std::size_t>(length) < sizeof small) {
        write_text(std::string_view(small, static_cast<std::size_t>(length)));
        return;
    }
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    va_start(arguments, format);
    std::vsnprintf(large.data(), large.size(), format, arguments);
    va_end(arguments);
    large.pop_back();
    write_text(large);
}

void flush_output() {
    catch_up_with_signals();
    send_output();
}

void clear_screen() {
    video_end_cells();
    write_raw("\x1b[2J\x1b[H");
    state.since_clear.clear();
    state.since_clear_whole = true;
    video_blank();
    video_forget_cursor();
}

TerminalSize bounded_window(int columns, int rows) {
    return TerminalSize{std::clamp(columns, 1, largest_window_side), std::clamp(rows, 1, largest_window_side)};
}

TerminalSize terminal_size() {
    winsize size = {};
    if (ioctl(restore_state.output_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        return bounded_window(size.ws_col, size.ws_row);
    }
    if (ioctl(restore_state.input_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        return bounded_window(size.ws_col, size.ws_row);
    }
    return TerminalSize{};
}

void set_repaint_hook(RepaintHook hook) { state.repaint_hook = hook; }

}  // namespace platform
