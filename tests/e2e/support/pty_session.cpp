/*
 * Runs a program on a pseudo-terminal and mirrors its output in a libvterm screen that tests can
 * query. Output moves only when a helper pumps: bytes read from the master are appended to
 * `received`, fed to the emulator, and the emulator's answers to queries are written back. The
 * waiting helpers all pump while they wait, so the program does not block on a full terminal; the
 * screen queries read the emulator as the last pump left it. `last_activity`, `fed` and
 * `master_eof` tie these steps together. Checking that the terminal was given back needs wait_exit
 * first, since that records the final modes.
 */
#include "support/pty_session.h"

#include "platform/utf8.h"
#include "support/emulated_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view leave_alt_screen = "\x1b[?1049l";

// Rounds down to whole milliseconds and never goes below 0, because poll takes a negative timeout
// as "wait for ever".
int millis_left(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Looks at the pen, the attributes the next printed character would get, and not at cells already
// on the screen.
bool pen_is_plain(VTerm* vt) {
    VTermState* state = vterm_obtain_state(vt);
    VTermValue bold{}, underline{}, reverse{};
    vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &bold);
    vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &underline);
    vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &reverse);
    return !bold.boolean && underline.number == 0 && !reverse.boolean;
}

// libvterm calls this while it parses output. `alt_screen` and `cursor_visible` follow the current
// state, whereas `alt_screen_entered` and `cursor_hidden_once` stay true once set, so a test can
// still tell after the exit that the program used them.
int on_settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto& session = *static_cast<PtySession*>(user);
    switch (prop) {
    case VTERM_PROP_ALTSCREEN:
        session.alt_screen = value->boolean != 0;
        if (session.alt_screen) session.alt_screen_entered = true;
        break;
    case VTERM_PROP_CURSORVISIBLE:
        session.cursor_visible = value->boolean != 0;
        if (!session.cursor_visible) session.cursor_hidden_once = true;
        break;
    case VTERM_PROP_MOUSE:
        session.mouse_mode = value->number;
        break;
    default:
        break;
    }
    return 1;
}

int on_bell(void* user) {
    ++static_cast<PtySession*>(user)->bells;
    return 1;
}

// Only queues the answer, since this runs inside vterm_input_write; send_replies writes it to the
// program once the feed is over.
void on_output(const char* bytes, std::size_t length, void* user) {
    static_cast<PtySession*>(user)->pending_replies.append(bytes, length);
}

const VTermScreenCallbacks screen_callbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = on_settermprop,
    .bell = on_bell,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

// `fed` counts the bytes of `received` already parsed, so each byte reaches the emulator once and
// in order. An `end` at or before it is ignored.
void feed_screen(PtySession& session, std::size_t end) {
    if (end <= session.fed) return;
    vterm_input_write(session.vt, session.received.data() + session.fed, end - session.fed);
    session.fed = end;
}

// Feeds the new bytes to the screen, stopping just before every "leave the
// alternate screen" so that the screen as it was at that moment is kept.
void feed_new_bytes(PtySession& session) {
    // A sequence may be split between two reads, so the search goes back 7 bytes, one less than
    // its length of 8. With `fed` at 100 it starts at 93: a sequence beginning at 92 was complete
    // and handled earlier, one beginning at 93 still lacks its last byte.
    std::size_t from = session.fed >= leave_alt_screen.size() ? session.fed - leave_alt_screen.size() + 1 : 0;
    for (;;) {
        std::size_t at = session.received.find(leave_alt_screen, from);
        if (at == std::string::npos) break;
        feed_screen(session, at);  // nothing to do if the sequence began earlier
        // The emulator has not seen the whole sequence yet, so it still shows the alternate
        // screen. A later leave overwrites this copy, so the last one counts.
        session.screen_at_leave = screen_text(session);
        session.pen_plain_at_leave = pen_is_plain(session.vt);
        from = at + 1;
    }
    feed_screen(session, session.received.size());
}

void send_replies(PtySession& session) {
    while (!session.pending_replies.empty() && !session.master_eof) {
        ssize_t n = write(session.master_fd, session.pending_replies.data(), session.pending_replies.size());
        // The master does not block, so a full terminal ends the loop here. The unsent rest stays
        // queued in order and is tried again after the next successful read.
        if (n <= 0) break;
        session.pending_replies.erase(0, static_cast<std::size_t>(n));
    }
}

// One read from the master; 0 when nothing could be read.
std::size_t read_once(PtySession& session) {
    std::array<char, 4096> buffer;
    ssize_t n = read(session.master_fd, buffer.data(), buffer.size());
    if (n > 0) {
        session.received.append(buffer.data(), static_cast<std::size_t>(n));
        session.last_activity = Clock::now();
        // Feeding comes before replying, because parsing these bytes is what fills
        // `pending_replies`.
        feed_new_bytes(session);
        send_replies(session);
        return static_cast<std::size_t>(n);
    }
    // EIO: the slave side is closed, the program (and its children) gone.
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) session.master_eof = true;
    return 0;
}

// True when the process sleeps in the kernel (a read or poll waiting for
// input) or is already gone.
bool process_asleep(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The line looks like "42 (a) b) S 1 ...": the name in parentheses may itself hold spaces and
    // parentheses, so only the last ")" surely ends it. The state letter stands two characters
    // further on.
    std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return true;
    char state = line[close + 2];
    // Stopped and dead processes count as asleep too, since they will not write anything by
    // themselves. Running (R) and uninterruptible disk sleep (D) do not count.
    return state == 'S' || state == 'Z' || state == 'X' || state == 'T' || state == 't';
}

// With WNOHANG waitpid returns 0 while the program runs, and nothing changes. Once reaped, the pid
// may be given to another process, so `exited` keeps every later call away from it.
void reap_if_exited(PtySession& session, int options) {
    if (session.exited || session.pid <= 0) return;
    int status = 0;
    pid_t done = waitpid(session.pid, &status, options);
    if (done == session.pid) {
        session.exited = true;
        session.exit_status = decode_wait_status(status);
    }
}

VTermScreenCell cell_at(const PtySession& session, int row, int column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(session.screen, VTermPos{row, column}, &cell);
    return cell;
}

std::string trim_right(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// One named bit of a termios field. Bits without an entry in the tables below are still compared,
// but reported as plain numbers.
struct FlagName {
    tcflag_t bit;
    const char* name;
};

constexpr FlagName input_flags[] = {
    {IGNBRK, "IGNBRK"}, {BRKINT, "BRKINT"}, {IGNPAR, "IGNPAR"}, {PARMRK, "PARMRK"},
    {INPCK, "INPCK"},   {ISTRIP, "ISTRIP"}, {INLCR, "INLCR"},   {IGNCR, "IGNCR"},
    {ICRNL, "ICRNL"},   {IXON, "IXON"},     {IXANY, "IXANY"},   {IXOFF, "IXOFF"},
    {IMAXBEL, "IMAXBEL"}, {IUTF8, "IUTF8"},
};
constexpr FlagName output_flags[] = {
    {OPOST, "OPOST"}, {ONLCR, "ONLCR"}, {OCRNL, "OCRNL"}, {ONOCR, "ONOCR"}, {ONLRET, "ONLRET"},
};
constexpr FlagName local_flags[] = {
    {ISIG, "ISIG"},       {ICANON, "ICANON"}, {ECHO, "ECHO"},       {ECHOE, "ECHOE"},
    {ECHOK, "ECHOK"},     {ECHONL, "ECHONL"}, {NOFLSH, "NOFLSH"},   {TOSTOP, "TOSTOP"},
    {ECHOCTL, "ECHOCTL"}, {ECHOKE, "ECHOKE"}, {IEXTEN, "IEXTEN"},
};

// Writes nothing when the fields are equal, which same_modes relies on. If ICANON and ECHO were on
// before and are off now, it adds " c_lflag: -ICANON -ECHO;"; a plus marks a bit that was switched
// on.
template <std::size_t N>
void describe_flags(std::ostringstream& out, const char* field, tcflag_t expected, tcflag_t actual,
                    const FlagName (&names)[N]) {
    if (expected == actual) return;
    out << " " << field << ":";
    tcflag_t named = 0;
    for (const auto& flag : names) {
        named |= flag.bit;
        if ((expected & flag.bit) != (actual & flag.bit))
            out << " " << ((actual & flag.bit) ? "+" : "-") << flag.name;
    }
    // `named` now holds every bit the table knows, so this catches a difference in the remaining
    // ones. The whole fields are printed in hex, not just the bits that differ.
    if ((expected & ~named) != (actual & ~named))
        out << " other bits " << std::hex << expected << " -> " << actual << std::dec;
    out << ";";
}

}  // namespace

PtySession::PtySession(SessionOptions session_options) : options(std::move(session_options)) {
    std::vector<std::string> argv = options.argv;
    if (argv.empty()) argv.push_back(KORVANE_BINARY);
    // Prepared before the fork, so that the child has only to wait at the gate and call
    // exec_child.
    ChildLaunch launch = make_child_launch(std::move(argv), options.env, options.working_directory);

    vt = vterm_new(options.rows, options.columns);
    vterm_set_utf8(vt, 1);
    // The emulator keeps `this` for its callbacks, so the session must stay at one address for its
    // whole life; it cannot be copied.
    vterm_output_set_callback(vt, on_output, this);
    screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_set_callbacks(screen, &screen_callbacks, this);
    vterm_screen_reset(screen, 1);

    // The child waits at this gate until the modes have been read, so that
    // `modes_before` is the terminal as the program will find it.
    int gate[2];
    if (pipe2(gate, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    // The size is set as the terminal is created, so the program finds the right one from its
    // first query and needs no SIGWINCH.
    pid = forkpty(&master_fd, nullptr, nullptr, &size);
    if (pid < 0) throw std::runtime_error(std::string("forkpty failed: ") + std::strerror(errno));
    if (pid == 0) {
        // A pipe reports end of file only when all its write ends are closed. If the child kept
        // its own copy, the read below would wait for ever.
        close(gate[1]);
        char go;
        while (read(gate[0], &go, 1) < 0 && errno == EINTR) {
        }
        close(gate[0]);
        exec_child(launch);
    }
    close(gate[0]);
    tcgetattr(master_fd, &modes_before);
    // read_once, send and send_replies count on EAGAIN instead of blocking. Otherwise test and
    // program could each be stuck writing to the other.
    fcntl(master_fd, F_SETFL, fcntl(master_fd, F_GETFL) | O_NONBLOCK);
    // Without this a program started later would inherit the master and hold this terminal open
    // after the session has closed it.
    fcntl(master_fd, F_SETFD, FD_CLOEXEC);
    close(gate[1]);  // end of file at the gate: go
}

PtySession::~PtySession() {
    if (pid > 0 && !exited) {
        // SIGKILL cannot be caught or ignored, so the blocking waitpid after it returns and no
        // zombie is left behind.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    if (master_fd >= 0) close(master_fd);
    if (vt != nullptr) vterm_free(vt);
}

std::size_t pump(PtySession& session, Millis wait) {
    std::size_t total = 0;
    auto deadline = Clock::now() + wait;
    while (!session.master_eof) {
        pollfd p{session.master_fd, POLLIN, 0};
        // Waits only for the first bytes; once some have arrived the timeout is 0, so the loop
        // takes what is ready and returns. A pump of 50 ms that gets output after 10 ms therefore
        // ends at about 10 ms.
        int ready = poll(&p, 1, total > 0 ? 0 : millis_left(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        std::size_t n = read_once(session);
        if (n == 0 && !session.master_eof) break;
        total += n;
    }
    return total;
}

bool settle(PtySession& session, Millis quiet, Millis timeout) {
    auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        pump(session);
        auto quiet_until = session.last_activity + quiet;
        if (Clock::now() < quiet_until) {
            // The extra millisecond makes up for the rounding down in millis_left, which would
            // otherwise turn the last fraction into a busy loop. If the last byte went 30 ms ago
            // and `quiet` is 80 ms, this waits about 50 ms, and new output starts the count again.
            pump(session, Millis(millis_left(quiet_until) + 1));
            continue;
        }
        reap_if_exited(session, WNOHANG);
        // Silence alone is not enough, as the program may be computing before its next output. The
        // order matters: once `exited` is set, the pid is no longer looked up.
        if (session.exited || session.master_eof || process_asleep(session.pid)) return true;
        pump(session, 5ms);
    }
    return false;
}

void send(PtySession& session, std::string_view bytes) {
    // One deadline covers the whole call; a partial write does not extend it.
    auto deadline = Clock::now() + default_timeout;
    while (!bytes.empty()) {
        ssize_t n = write(session.master_fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            session.last_activity = Clock::now();
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            ADD_FAILURE() << "cannot write to the terminal: " << std::strerror(errno);
            return;
        }
        if (Clock::now() > deadline) {
            ADD_FAILURE() << "the program does not read its input\n" << screen_dump(session);
            return;
        }
        // The program may be blocked writing to us: read while we wait.
        pump(session, 10ms);
    }
}

void send_paced(PtySession& session, const std::vector<std::string>& chunks, Millis gap) {
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (i > 0) {
            // pump returns early when output arrives, so it is repeated until the full gap has
            // passed. Three chunks have two gaps: none before the first or after the last.
            auto until = Clock::now() + gap;
            while (Clock::now() < until) pump(session, Millis(millis_left(until)));
        }
        send(session, chunks[i]);
    }
}

void press(PtySession& session, std::string_view key) {
    // A program that never gets idle fails the test, but the key is still sent.
    if (!settle(session)) ADD_FAILURE() << "the program never became idle\n" << screen_dump(session);
    send(session, key);
}

testing::AssertionResult wait_until(PtySession& session, const std::function<bool()>& predicate,
                                    std::string_view what, Millis timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        // Tested before end of file and the deadline, so output from the last pump still counts,
        // even if the program ended with it.
        if (predicate()) return testing::AssertionSuccess();
        if (session.master_eof)
            return testing::AssertionFailure() << "the program ended while waiting for " << what << "\n"
                                               << screen_dump(session);
        if (Clock::now() >= deadline)
            return testing::AssertionFailure() << "timed out after " << timeout.count() << " ms waiting for "
                                               << what << "\n"
                                               << screen_dump(session);
        // Waits 20 ms at most, so a predicate that depends on something other than output is also
        // tried again regularly.
        pump(session, Millis(std::min(20, millis_left(deadline))));
    }
}

testing::AssertionResult wait_for_text(PtySession& session, std::string_view text, Millis timeout) {
    return wait_until(
        session, [&] { return screen_contains(session, text); }, "\"" + std::string(text) + "\"", timeout);
}

testing::AssertionResult wait_for_text_gone(PtySession& session, std::string_view text, Millis timeout) {
    return wait_until(
        session, [&] { return !screen_contains(session, text); },
        "\"" + std::string(text) + "\" to go away", timeout);
}

testing::AssertionResult wait_for_text_at(PtySession& session, int row, int column, std::string_view text,
                                          Millis timeout) {
    auto at_place = [&] {
        std::string line = row_text(session, row);
        return line.compare(static_cast<std::size_t>(column), text.size(), text) == 0;
    };
    std::ostringstream what;
    what << "\"" << text << "\" at row " << row << " column " << column;
    return wait_until(session, at_place, what.str(), timeout);
}

std::string cell_text(const PtySession& session, int row, int column) {
    return testsupport::vterm_cell_text(session.screen, row, column);
}

std::string row_text(const PtySession& session, int row) {
    return testsupport::vterm_row_text(session.screen, row, session.options.columns);
}

std::string screen_text(const PtySession& session) {
    std::string text;
    for (int row = 0; row < session.options.rows; ++row) {
        text += row_text(session, row);
        text += '\n';
    }
    return text;
}

// Searches row by row, so text that wraps from one row to the next is not found.
bool screen_contains(const PtySession& session, std::string_view text) {
    for (int row = 0; row < session.options.rows; ++row)
        if (row_text(session, row).find(text) != std::string::npos) return true;
    return false;
}

std::string screen_dump(const PtySession& session) {
    std::ostringstream out;
    out << "screen (" << session.options.columns << " x " << session.options.rows
        << ", rows 0-based, reverse video in [brackets]):\n";
    for (int row = 0; row < session.options.rows; ++row) {
        std::string line;
        bool in_reverse = false;
        for (int column = 0; column < session.options.columns; ++column) {
            bool reverse = cell_at(session, row, column).attrs.reverse;
            // A bracket is written only where reverse video starts or stops: reversed "ab"
            // followed by a normal "c" gives "[ab]c". Trailing reversed blanks survive trim_right,
            // because the closing bracket comes after them.
            if (reverse != in_reverse) line += reverse ? '[' : ']';
            in_reverse = reverse;
            VTermScreenCell cell = cell_at(session, row, column);
            line += cell.chars[0] == 0 ? std::string(" ") : platform::utf8_encode(cell.chars[0]);
        }
        if (in_reverse) line += ']';
        char label[16];
        std::snprintf(label, sizeof label, "%2d |", row);
        out << label << trim_right(line) << "\n";
    }
    out << "bytes received: " << session.received.size() << "\n";
    return out.str();
}

CellAttributes cell_attributes(const PtySession& session, int row, int column) {
    VTermScreenCell cell = cell_at(session, row, column);
    return CellAttributes{cell.attrs.bold != 0, cell.attrs.underline != 0, cell.attrs.reverse != 0};
}

// Covers `first_column` up to but not including `first_column` + `width`: 3 and 4 check columns 3
// to 6. A width of 0 gives true.
bool all_reverse(const PtySession& session, int row, int first_column, int width) {
    for (int column = first_column; column < first_column + width; ++column)
        if (!cell_attributes(session, row, column).reverse) return false;
    return true;
}

testing::AssertionResult no_reverse_video(const PtySession& session, int first_row, int last_row) {
    for (int row = first_row; row <= last_row; ++row)
        for (int column = 0; column < session.options.columns; ++column)
            if (cell_attributes(session, row, column).reverse)
                return testing::AssertionFailure() << "reverse video at row " << row << " column " << column
                                                   << "\n" << screen_dump(session);
    return testing::AssertionSuccess();
}

int highlighted_item(const PtySession& session, const std::vector<ScreenSpot>& spots) {
    int found = -1;
    for (std::size_t i = 0; i < spots.size(); ++i) {
        if (!cell_attributes(session, spots[i].row, spots[i].column).reverse) continue;
        if (found != -1) return -2;
        found = static_cast<int>(i);
    }
    return found;
}

std::size_t bytes_received(const PtySession& session) {
    return session.received.size();
}

std::string bytes_since(const PtySession& session, std::size_t mark) {
    // substr throws when the start lies past the end, so a mark beyond the received bytes yields
    // an empty string instead.
    return mark < session.received.size() ? session.received.substr(mark) : std::string();
}

int wait_exit(PtySession& session, Millis timeout) {
    auto deadline = Clock::now() + timeout;
    while (!session.exited) {
        // WNOHANG keeps this from blocking, so the loop can go on reading. The check comes before
        // the deadline test, so a program that has just ended is not reported as late.
        reap_if_exited(session, WNOHANG);
        if (session.exited) break;
        if (Clock::now() >= deadline) {
            ADD_FAILURE() << "the program did not end within " << timeout.count() << " ms\n"
                          << screen_dump(session);
            return -1;
        }
        // Keep reading, or a program blocked on a full terminal never ends.
        pump(session, 10ms);
        if (session.master_eof) poll(nullptr, 0, 5);  // nothing to read: do not spin
    }
    // Whatever it wrote before it ended is still in the master's buffer.
    while (!session.master_eof && pump(session, 50ms) > 0) {
    }
    // The master still gives access to the terminal's modes after the program has gone, as long as
    // it stays open.
    session.have_modes_after = tcgetattr(session.master_fd, &session.modes_after) == 0;
    return session.exit_status;
}

void send_signal(const PtySession& session, int signal_number) {
    // A reaped pid may belong to another process by now, and kill with -1 would signal every
    // process the test may signal.
    if (session.pid > 0 && !session.exited) kill(session.pid, signal_number);
}

void resize(PtySession& session, int rows, int columns) {
    pump(session);
    vterm_set_size(session.vt, rows, columns);
    // The row and screen helpers take their bounds from `options`, so these must change along with
    // the emulator.
    session.options.rows = rows;
    session.options.columns = columns;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (ioctl(session.master_fd, TIOCSWINSZ, &size) != 0)
        ADD_FAILURE() << "cannot resize the terminal: " << std::strerror(errno);
    // Restarts the quiet period, so that a settle right after this gives the program time to react
    // to SIGWINCH.
    session.last_activity = Clock::now();
}

termios current_modes(const PtySession& session) {
    termios modes{};
    tcgetattr(session.master_fd, &modes);
    return modes;
}

testing::AssertionResult same_modes(const termios& expected, const termios& actual) {
    std::ostringstream out;
    describe_flags(out, "c_iflag", expected.c_iflag, actual.c_iflag, input_flags);
    describe_flags(out, "c_oflag", expected.c_oflag, actual.c_oflag, output_flags);
    describe_flags(out, "c_lflag", expected.c_lflag, actual.c_lflag, local_flags);
    if (expected.c_cflag != actual.c_cflag)
        out << " c_cflag " << std::hex << expected.c_cflag << " -> " << actual.c_cflag << std::dec << ";";
    // The casts print control characters as numbers; the raw values are character types and would
    // go out as characters.
    for (int i = 0; i < NCCS; ++i)
        if (expected.c_cc[i] != actual.c_cc[i])
            out << " c_cc[" << i << "] " << int(expected.c_cc[i]) << " -> " << int(actual.c_cc[i]) << ";";
    if (cfgetispeed(&expected) != cfgetispeed(&actual) || cfgetospeed(&expected) != cfgetospeed(&actual))
        out << " speed changed;";
    if (out.str().empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "terminal modes differ:" << out.str();
}

testing::AssertionResult terminal_given_back(const PtySession& session) {
    // Until wait_exit has read them, `modes_after` is all zeros and comparing it would mean
    // nothing.
    if (!session.have_modes_after)
        return testing::AssertionFailure() << "the modes after exit were not read (call wait_exit first)";
    testing::AssertionResult modes = same_modes(session.modes_before, session.modes_after);
    if (!modes) return modes;
    if (session.alt_screen) return testing::AssertionFailure() << "the alternate screen was not left";
    if (!session.cursor_visible) return testing::AssertionFailure() << "the cursor was left hidden";
    if (session.mouse_mode != 0) return testing::AssertionFailure() << "mouse reporting was left on";
    // Leaving with mode 1049 restores the cursor together with its saved attributes, which can
    // hide a pen the program left bold or reversed. The pen noted just before leaving is therefore
    // used when the alternate screen was entered.
    bool plain = session.alt_screen_entered ? session.pen_plain_at_leave : pen_is_plain(session.vt);
    if (!plain) return testing::AssertionFailure() << "display attributes were not reset";
    return testing::AssertionSuccess();
}

// Button 0 at column 4, row 2 gives the parameters 0;5;3, closed by "M" for a press and "m" for a
// release.
std::string mouse_report(int button, int column, int row, bool press) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column + 1) + ";" + std::to_string(row + 1) +
           (press ? "M" : "m");
}

}  // namespace e2e
