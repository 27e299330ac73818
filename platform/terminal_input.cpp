// The input side of the terminal layer: bytes read from the input
// descriptor, decoded into keys and mouse reports, key waits and line reads.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/line_editor.h"
#include "platform/output_buffer.h"
#include "platform/terminal.h"
#include "platform/terminal_sides.h"
#include "platform/utf8.h"
#include "platform/video.h"

namespace platform {
namespace {

struct InputState {
    std::vector<unsigned char> raw;  // bytes read and not yet consumed
    std::size_t raw_position = 0;
    bool input_ended = false;
    KeyDecoder decoder;
    std::deque<std::int16_t> keys;
    MouseReportSink mouse_sink = nullptr;
    bool editing = false;            // a line is being edited on the screen
    LineEditor line;                 // on_screen: the line is echoed
    bool last_line_cut = false;
};

InputState state;

void dispatch(const std::vector<InputEvent>& events) {
    for (const InputEvent& event : events) {
        if (event.kind == InputEvent::Kind::key) {
            state.keys.push_back(event.code);
        } else if (state.mouse_sink != nullptr) {
            state.mouse_sink(event.mouse);
        }
    }
}

void advance_decoder_clock() {
    std::vector<InputEvent> events;
    decoder_advance(state.decoder, monotonic_ms(), events);
    dispatch(events);
}

// Reads what the input descriptor holds; false when it ended. The bytes
// arrived now, as far as the decoder can tell: its clock moves on first.
bool read_raw() {
    unsigned char buffer[4096];
    ssize_t count;
    do {
        count = ::read(input_descriptor(), buffer, sizeof buffer);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
        state.input_ended = true;
        return false;
    }
    advance_decoder_clock();
    if (state.raw_position == state.raw.size()) {
        state.raw.clear();
        state.raw_position = 0;
    }
    state.raw.insert(state.raw.end(), buffer, buffer + count);
    return true;
}

// Reads what the descriptor has within timeout_ms; false when nothing came.
bool fill_raw(int timeout_ms) {
    if (state.input_ended) return false;
    if (wait_input_readable(timeout_ms) <= 0) return false;
    return read_raw();
}

// Reads what the descriptor has now, without sending the output first.
bool fill_raw_now() {
    if (state.input_ended) return false;
    pollfd request = {input_descriptor(), POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&request, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && read_raw();
}

int next_raw_byte(int timeout_ms) {
    if (state.raw_position == state.raw.size() && !fill_raw(timeout_ms)) return -1;
    return state.raw[state.raw_position++];
}

// The shorter of two waits in milliseconds, -1 meaning for ever.
int shorter_wait(int first, int second) {
    if (first < 0) return second;
    if (second < 0) return first;
    return std::min(first, second);
}

// Decodes bytes until a key is queued. timeout_ms -1 waits for ever, 0 only
// looks; false when no key came in time or the input ended. A lone Escape
// becomes the key once the decoder's time for it has passed, however often
// the caller looks in between.
bool decode_until_key(int timeout_ms) {
    const long deadline = timeout_ms < 0 ? -1 : monotonic_ms() + timeout_ms;
    std::vector<InputEvent> events;
    for (bool looked = false;; looked = true) {
        advance_decoder_clock();
        if (!state.keys.empty()) return true;
        const int left = deadline < 0 ? -1 : static_cast<int>(std::max(0L, deadline - monotonic_ms()));
        if (looked && left == 0 && state.raw_position == state.raw.size()) return false;
        const int byte = next_raw_byte(shorter_wait(left, decoder_wait_ms(state.decoder)));
        events.clear();
        if (byte >= 0) {
            decoder_feed(state.decoder, static_cast<unsigned char>(byte), events);
        } else if (state.input_ended) {
            decoder_end(state.decoder, events);
            dispatch(events);
            return !state.keys.empty();
        }
        dispatch(events);
    }
}

// A keystroke script's line: its bytes up to the line end (CR, LF or both),
// control bytes left out. Keys a key-waiting test already decoded come first.
std::string read_script_line(std::size_t capacity) {
    LineEditor editor = make_line_editor(capacity, video_columns, 1, 0, false);
    editor.on_screen = false;
    std::string unseen;
    bool ended = false;
    while (!state.keys.empty() && !ended) {
        // A script's line has no editing: an extended key is no text and moves nothing.
        const std::int16_t code = state.keys.front();
        state.keys.pop_front();
        if (code == 0) {
            if (!state.keys.empty()) state.keys.pop_front();
            continue;
        }
        ended = line_editor_key(editor, code, unseen);
    }
    while (!ended) {
        int byte = next_raw_byte(-1);
        if (byte < 0) end_of_input();
        if (byte == '\r' && state.raw_position < state.raw.size() && state.raw[state.raw_position] == '\n') {
            ++state.raw_position;
        }
        ended = byte == '\n' || byte == '\r';
        if (!ended) line_editor_byte(editor, static_cast<unsigned char>(byte), unseen);
    }
    std::string line = line_editor_finish(editor, unseen);
    state.last_line_cut = editor.cut;
    return line;
}

// Decodes every byte waiting, the descriptor's too, as `fill` reads them.
template <typename Fill>
void decode_waiting(Fill fill) {
    advance_decoder_clock();
    std::vector<InputEvent> events;
    while (state.raw_position < state.raw.size() || fill(0)) {
        while (state.raw_position < state.raw.size()) {
            events.clear();
            decoder_feed(state.decoder, state.raw[state.raw_position++], events);
            dispatch(events);
        }
    }
}

}  // namespace

void reset_input() { state = InputState{}; }

bool keys_queued() { return !state.keys.empty(); }

bool drop_keys_typed_now() {
    const std::size_t kept = state.keys.size();
    decode_waiting([](int) { return fill_raw_now(); });
    state.keys.resize(kept);
    return !state.input_ended;
}

std::string typed_line_redraw(int columns, int rows, ScreenPlace start) {
    if (!state.editing || !state.line.on_screen) return {};
    return line_editor_redraw(state.line, columns, rows - start.row, start.column);
}

void warn_if_small() {
    if (!input_is_terminal()) return;
    TerminalSize size = terminal_size();
    if (!too_small(size)) return;
    // This warning lets a key go on; a resize while it shows must not hold.
    accept_small_window();
    while (too_small(size)) {
        clear_screen();
        print("This terminal has %d x %d cells; korvane's screens need 80 x 24.\n", size.columns, size.rows);
        print("Make the window larger, or press any key to go on.\n");
        flush_output();
        // A key, or a look at the size a few times a second.
        for (;;) {
            if (decode_until_key(100)) {
                read_whole_key();
                accept_small_window();
                clear_screen();
                return;
            }
            if (state.input_ended) end_of_input();
            const TerminalSize now = terminal_size();
            if (now.columns != size.columns || now.rows != size.rows) {
                size = now;
                break;
            }
        }
    }
    clear_screen();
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

std::int16_t read_whole_key() {
    const std::int16_t code = read_key();
    if (code == 0) {
        read_key();  // the scan code, always decoded with its 0
        return 0;
    }
    // The rest of a UTF-8 character comes in the same read, or very soon.
    const std::size_t length = utf8_announced_length(static_cast<unsigned char>(code));
    for (std::size_t more = length - 1; more > 0 && decode_until_key(escape_timeout_ms); --more) {
        const std::int16_t next = state.keys.front();
        if (next < 0x80 || next > 0xBF) break;
        state.keys.pop_front();
    }
    return code;
}

void pump_input() {
    flush_output();
    decode_waiting(fill_raw);
}

void discard_typed_ahead() {
    if (!input_is_terminal()) return;
    // Everything waiting is decoded, the kernel's buffer too, so that the
    // mouse reports among the keys still reach the mouse driver: a lost
    // release would leave a button held down for ever. The output stays
    // buffered: what is drawn before a wait goes out in one write.
    decode_waiting([](int) { return fill_raw_now(); });
    state.keys.clear();
}

void line_edit_begin(std::size_t capacity, bool echo) {
    const TerminalSize size = terminal_size();
    ScreenPlace start = typed_line_place(size.columns, size.rows);
    // A prompt at the foot of the screen that leaves the line almost no
    // room: the line starts a row of its own.
    constexpr int fewest_cells = 20;
    const int cells = (size.rows - start.row) * size.columns - start.column;
    if (echo && cells < fewest_cells) {
        write_text("\n");
        start = typed_line_place(size.columns, size.rows);
    }
    state.line = make_line_editor(capacity, size.columns, size.rows - start.row, start.column,
                                  echo && output_is_terminal());
    state.line.on_screen = echo;
    state.editing = true;
    if (echo) {
        video_end_cells();
        // The cursor goes where the first character will stand.
        write_raw(line_editor_redraw(state.line, size.columns, size.rows - start.row, start.column));
    }
}

bool line_edit_key(std::int16_t code) {
    std::string echo;
    const bool ended = line_editor_key(state.line, code, echo);
    if (state.line.on_screen) write_raw(echo);
    return ended;
}

std::string line_edit_end() {
    std::string echo;
    std::string line = line_editor_finish(state.line, echo);
    state.editing = false;
    state.last_line_cut = state.line.cut;
    if (state.line.on_screen) {
        write_raw(echo);
        write_raw("\n");
        note_shown_text(line_editor_shown_text(state.line) + "\n");
        video_forget_cursor();
    }
    return line;
}

bool last_line_cut() { return state.last_line_cut; }

std::string read_line(std::size_t capacity) {
    flush_output();
    if (!input_is_terminal()) return read_script_line(capacity);
    line_edit_begin(capacity, true);
    while (!line_edit_key(read_key())) {
    }
    return line_edit_end();
}

void set_mouse_report_sink(MouseReportSink sink) { state.mouse_sink = sink; }

}  // namespace platform
