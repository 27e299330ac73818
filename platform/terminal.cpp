#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/safe_file.h"
#include "platform/utf8.h"
#include "platform/video.h"

namespace platform {

ExitSeam exit_seam = nullptr;

namespace {

// An Escape not followed by more bytes within this time is the key itself.
constexpr int escape_timeout_ms = 30;

// Everything the restore needs lives in plain static storage so that a
// signal handler can run it with async-signal-safe calls only.
struct RestoreState {
    char bytes[512] = {};        // sent on the way out, most recent mode first
    std::size_t length = 0;
    char resume[512] = {};       // sent again after a suspend
    std::size_t resume_length = 0;
    termios saved = {};          // the modes found at start-up
    termios program = {};        // the modes the program runs in
    termios line = {};           // the modes of a line read
    volatile sig_atomic_t reading_line = 0;  // a resume puts the line modes back
    bool termios_saved = false;
    volatile sig_atomic_t restored = 1;
    volatile sig_atomic_t repaint_pending = 0;
};

struct TerminalState {
    int input_fd = STDIN_FILENO;
    int output_fd = STDOUT_FILENO;
    bool input_tty = false;
    bool output_tty = false;
    std::string output;              // not yet sent
    std::string since_clear;         // text printed since the last clear, for a fatal exit or a repaint
    std::string deferred_errors;     // standard-error lines kept until the restore
    std::vector<unsigned char> raw;  // bytes read and not yet consumed
    std::size_t raw_position = 0;
    bool input_ended = false;
    KeyDecoder decoder;
    std::deque<std::int16_t> keys;
    MouseReportSink mouse_sink = nullptr;
    RepaintHook repaint_hook = nullptr;
};

RestoreState restore_state;
TerminalState state;

void append_restore(char* target, std::size_t& length, std::string_view bytes, bool in_front) {
    if (length + bytes.size() >= sizeof(restore_state.bytes)) return;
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

// Async-signal-safe: writes the restore bytes and puts the modes back.
void restore_modes() {
    if (restore_state.restored) return;
    restore_state.restored = 1;
    write_all(state.output_fd, restore_state.bytes, restore_state.length);
    if (restore_state.termios_saved) tcsetattr(state.input_fd, TCSANOW, &restore_state.saved);
}

void enter_modes() {
    if (restore_state.termios_saved) {
        tcsetattr(state.input_fd, TCSANOW,
                  restore_state.reading_line ? &restore_state.line : &restore_state.program);
    }
    write_all(state.output_fd, restore_state.resume, restore_state.resume_length);
    restore_state.restored = 0;
}

void on_suspend(int);

void on_exit_signal(int signal_number) {
    remove_unfinished_file();
    restore_modes();
    _exit(128 + signal_number);
}

// Puts the program's modes back and asks for a repaint.
void resume_program() {
    struct sigaction action = {};
    action.sa_handler = on_suspend;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
    if (restore_state.length > 0 || restore_state.termios_saved) enter_modes();
    restore_state.repaint_pending = 1;
}

void on_suspend(int) {
    int saved_errno = errno;
    restore_modes();
    signal(SIGTSTP, SIG_DFL);
    // Stop now: SIGTSTP is held while its handler runs.
    sigset_t suspend_signal;
    sigemptyset(&suspend_signal);
    sigaddset(&suspend_signal, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &suspend_signal, nullptr);
    raise(SIGTSTP);
    // An orphaned process group is not stopped and gets no SIGCONT: take
    // the program's modes back here.
    if (restore_state.restored) resume_program();
    errno = saved_errno;
}

void on_resume(int) {
    int saved_errno = errno;
    resume_program();
    errno = saved_errno;
}

void on_terminate() {
    restore_modes();
    std::abort();
}

void restore_at_exit() { restore_modes(); }

// Only a terminal on the input side gets the alternate screen.
bool on_alternate_screen() { return !restore_state.restored && state.input_tty; }

// After a resume: the picture under the text (a chart), the text printed
// since the last clear, then the video grid.
void repaint_screen() {
    write_raw("\x1b[2J\x1b[H");
    if (state.repaint_hook != nullptr) state.repaint_hook();
    write_raw(state.since_clear);
    video_repaint();
    flush_output();
}

// Reads what the descriptor has within timeout_ms; false when nothing came.
bool fill_raw(int timeout_ms) {
    if (state.input_ended) return false;
    pollfd request = {state.input_fd, POLLIN, 0};
    for (;;) {
        int ready = poll(&request, 1, timeout_ms);
        if (ready < 0 && errno == EINTR) {
            if (restore_state.repaint_pending) {
                restore_state.repaint_pending = 0;
                repaint_screen();
            }
            continue;
        }
        if (ready <= 0) return false;
        break;
    }
    unsigned char buffer[4096];
    ssize_t count;
    do {
        count = ::read(state.input_fd, buffer, sizeof buffer);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
        state.input_ended = true;
        return false;
    }
    if (state.raw_position == state.raw.size()) {
        state.raw.clear();
        state.raw_position = 0;
    }
    state.raw.insert(state.raw.end(), buffer, buffer + count);
    return true;
}

int next_raw_byte(int timeout_ms) {
    if (state.raw_position == state.raw.size() && !fill_raw(timeout_ms)) return -1;
    return state.raw[state.raw_position++];
}

void dispatch(const std::vector<InputEvent>& events) {
    for (const InputEvent& event : events) {
        if (event.kind == InputEvent::Kind::key) {
            state.keys.push_back(event.code);
        } else if (state.mouse_sink != nullptr) {
            state.mouse_sink(event.mouse);
        }
    }
}

// Decodes bytes until a key is queued. timeout_ms -1 waits for ever; false
// when no key came in time or the input ended.
bool decode_until_key(int timeout_ms) {
    std::vector<InputEvent> events;
    while (state.keys.empty()) {
        bool pending = decoder_pending(state.decoder);
        int byte = next_raw_byte(pending ? escape_timeout_ms : timeout_ms);
        events.clear();
        if (byte < 0) {
            if (!pending) return false;
            decoder_timeout(state.decoder, events);
        } else {
            decoder_feed(state.decoder, static_cast<unsigned char>(byte), events);
        }
        dispatch(events);
    }
    return true;
}

termios line_mode(const termios& program) {
    termios modes = program;
    modes.c_lflag |= ICANON | ECHO | ECHOE | ECHOK;
    modes.c_iflag |= ICRNL;
    return modes;
}

void leave_line_mode() {
    restore_state.reading_line = 0;
    tcsetattr(state.input_fd, TCSANOW, &restore_state.program);
}

// Takes decoded keys typed ahead of a line prompt as the line's start.
void take_queued_keys(std::string& line, std::size_t capacity, bool& ended) {
    while (!state.keys.empty() && !ended) {
        std::int16_t code = state.keys.front();
        state.keys.pop_front();
        if (code == 0) {
            if (!state.keys.empty()) state.keys.pop_front();  // an extended key has no text
        } else if (code == 13) {
            ended = true;
        } else if (code == 8) {
            if (!line.empty()) line.pop_back();
        } else if (code >= 32 && line.size() < capacity) {
            line.push_back(static_cast<char>(code));
        }
    }
    if (state.input_tty && !line.empty()) write_raw(line);
}

}  // namespace

void terminal_open(int input_fd, int output_fd) {
    state = TerminalState{};
    state.input_fd = input_fd;
    state.output_fd = output_fd;
    state.input_tty = isatty(input_fd) != 0;
    state.output_tty = isatty(output_fd) != 0;
    restore_state.length = 0;
    restore_state.resume_length = 0;
    restore_state.termios_saved = false;
    restore_state.restored = 1;
    video_blank();
    video_forget_cursor();
    if (!state.input_tty) {
        // A script fed to the program while its output goes to a terminal:
        // no modes to switch, but the attributes and the cursor still go
        // back as they were.
        if (state.output_tty) {
            push_restore_bytes("\x1b[0m\x1b[?25h");
            std::atexit(restore_at_exit);
            std::set_terminate(on_terminate);
            restore_state.restored = 0;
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
    TerminalSize size = terminal_size();
    if (size.columns < 80 || size.rows < 24) {
        std::fprintf(stderr, "korvane: this terminal has %d x %d cells; the screens need 80 x 24\n",
                     size.columns, size.rows);
    }
    std::atexit(restore_at_exit);
    std::set_terminate(on_terminate);
    restore_state.restored = 0;
    if (restore_state.termios_saved) tcsetattr(input_fd, TCSANOW, &restore_state.program);
    push_terminal_mode("\x1b[?1049h", "\x1b[0m\x1b[?25h\x1b[?1049l");
}

void terminal_restore() {
    flush_output();
    restore_modes();
}

void install_signal_handlers() {
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_exit_signal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    action.sa_handler = on_suspend;
    sigaction(SIGTSTP, &action, nullptr);
    action.sa_handler = on_resume;
    sigaction(SIGCONT, &action, nullptr);
    action.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &action, nullptr);
}

bool input_is_terminal() { return state.input_tty; }
bool output_is_terminal() { return state.output_tty; }

void push_restore_bytes(std::string_view bytes) {
    append_restore(restore_state.bytes, restore_state.length, bytes, true);
}

void push_terminal_mode(std::string_view on, std::string_view off) {
    write_raw(on);
    flush_output();
    append_restore(restore_state.resume, restore_state.resume_length, on, false);
    push_restore_bytes(off);
}

void exit_program(int status) {
    if (exit_seam != nullptr) {
        flush_output();
        exit_seam(status);
        std::abort();
    }
    flush_output();
    bool had_screen = on_alternate_screen();
    restore_modes();
    if (had_screen && status != 0) {
        // The program's screen is gone: show its last words on the terminal.
        write_all(state.output_fd, state.since_clear.data(), state.since_clear.size());
        write_all(STDERR_FILENO, state.deferred_errors.data(), state.deferred_errors.size());
    }
    std::fflush(nullptr);
    _exit(status);
}

void end_of_input() {
    flush_output();
    restore_modes();
    if (exit_seam == nullptr) {
        const char message[] = "korvane: end of input\n";
        write_all(STDERR_FILENO, message, sizeof message - 1);
    }
    exit_program(1);
}

void report_system_error(const char* prefix, int error) {
    std::string line = std::string(prefix) + ": " + std::strerror(error) + "\n";
    if (on_alternate_screen()) {
        state.deferred_errors += line;
    } else {
        flush_output();
        write_all(STDERR_FILENO, line.data(), line.size());
    }
}

void write_raw(std::string_view bytes) { state.output.append(bytes); }

void write_text(std::string_view text) {
    state.output.append(text);
    if (state.since_clear.size() < 8192) state.since_clear.append(text);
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
    if (state.output.empty()) return;
    write_all(state.output_fd, state.output.data(), state.output.size());
    state.output.clear();
}

void clear_screen() {
    state.output.append("\x1b[2J\x1b[H");
    state.since_clear.clear();
    video_blank();
    video_forget_cursor();
}

bool key_waiting() {
    flush_output();
    if (!state.keys.empty()) return true;
    if (decode_until_key(0)) return true;
    return state.input_ended;  // the next read ends the program
}

std::int16_t read_key() {
    flush_output();
    if (!decode_until_key(-1)) end_of_input();
    std::int16_t code = state.keys.front();
    state.keys.pop_front();
    return code;
}

void pump_input() {
    flush_output();
    std::vector<InputEvent> events;
    while (state.raw_position < state.raw.size() || fill_raw(0)) {
        while (state.raw_position < state.raw.size()) {
            events.clear();
            decoder_feed(state.decoder, state.raw[state.raw_position++], events);
            dispatch(events);
        }
    }
}

void discard_typed_ahead() {
    if (!state.input_tty) return;
    // Everything waiting is decoded, the kernel's buffer too, so that the
    // mouse reports among the keys still reach the mouse driver: a lost
    // release would leave a button held down for ever.
    pump_input();
    state.keys.clear();
}

std::string read_line(std::size_t capacity) {
    flush_output();
    std::string line;
    bool ended = false;
    take_queued_keys(line, capacity, ended);
    if (ended) {
        if (state.input_tty) write_raw("\r\n");
        return line;
    }
    bool switched = state.input_tty && restore_state.termios_saved;
    if (switched) {
        restore_state.line = line_mode(restore_state.program);
        restore_state.reading_line = 1;
        tcsetattr(state.input_fd, TCSANOW, &restore_state.line);
    }
    flush_output();
    for (;;) {
        int byte = next_raw_byte(-1);
        if (byte < 0) {
            if (switched) leave_line_mode();
            end_of_input();
        }
        if (byte == '\n') break;
        if (byte == '\r') {
            if (state.raw_position < state.raw.size() && state.raw[state.raw_position] == '\n') {
                ++state.raw_position;
            }
            break;
        }
        if (line.size() < capacity) line.push_back(static_cast<char>(byte));
    }
    if (switched) leave_line_mode();
    // Only a line that filled its store can have been cut inside a
    // character; a shorter one keeps every byte typed.
    if (line.size() >= capacity) utf8_trim_partial(line);
    video_forget_cursor();
    return line;
}

TerminalSize terminal_size() {
    winsize size = {};
    if (ioctl(state.output_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        return TerminalSize{size.ws_col, size.ws_row};
    }
    if (ioctl(state.input_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        return TerminalSize{size.ws_col, size.ws_row};
    }
    return TerminalSize{};
}

void set_mouse_report_sink(MouseReportSink sink) { state.mouse_sink = sink; }

void set_repaint_hook(RepaintHook hook) { state.repaint_hook = hook; }

}  // namespace platform
