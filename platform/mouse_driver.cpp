#include "platform/mouse_driver.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "platform/key_decoder.h"
#include "platform/terminal.h"

namespace platform {

MouseDriverSeam mouse_driver_seam = nullptr;

namespace {

constexpr std::string_view tracking_on = "\x1b[?1003h\x1b[?1006h";
constexpr std::string_view tracking_off = "\x1b[?1006l\x1b[?1003l";

// Everything the driver knows, built from the reports seen so far.
struct MouseDriverState {
    bool tracking = false;             // reporting switched on by a reset
    std::int16_t buttons = 0;          // mouse_left | mouse_right | mouse_middle
    std::int16_t unseen = 0;           // buttons pressed since the last status read
    std::array<int, 3> presses{};      // per state bit: presses since last asked
    std::array<int, 3> press_column{}; // position of each button's last press
    std::array<int, 3> press_row{};
    int motion_x = 0;                  // mickeys since the last motion read
    int motion_y = 0;
    bool have_position = false;        // column and row below are known
    int column = 1;
    int row = 1;
};

MouseDriverState state;

std::int16_t clamp16(int value) {
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

// A text-mode driver reports positions in a 640 x 200 space, 8 per cell.
std::int16_t virtual_x(int column) { return clamp16((column - 1) * 8); }
std::int16_t virtual_y(int row) { return clamp16((row - 1) * 8); }

bool mouse_wanted() {
    if (!input_is_terminal()) return false;
    const char* forced = std::getenv("KORVANE_MOUSE");
    std::string_view force = forced ? forced : "";
    if (force == "off") return false;
    if (force == "on") return true;
    const char* term_value = std::getenv("TERM");
    std::string_view term = term_value ? term_value : "";
    return !term.empty() && term != "dumb" && term != "linux";
}

void driver_reset(MouseRegs& regs) {
    if (!mouse_wanted()) {
        regs.ax = 0;
        return;
    }
    // A reset forgets everything, the pointer's position too: the first
    // report after it moves nothing.
    state = MouseDriverState{};
    state.tracking = true;
    // Reporting stays on for the run; every way out (and a suspend)
    // switches it off, a resume switches it on again.
    set_mouse_report_sink(&mouse_driver_report);
    push_terminal_mode(tracking_on, tracking_off);
    regs.ax = -1;
    regs.bx = 3;
}

// Reports wait in the input until someone reads it; a status read must see
// the latest.
void take_reports() {
    if (state.tracking) pump_input();
}

void driver_status(MouseRegs& regs) {
    take_reports();
    // A press and its release can come in one read of the terminal; the
    // click still shows as down to one status read, as a real button
    // held for a moment would.
    regs.bx = static_cast<std::int16_t>(state.buttons | state.unseen);
    state.unseen = 0;
    regs.cx = virtual_x(state.column);
    regs.dx = virtual_y(state.row);
}

void driver_press_info(MouseRegs& regs) {
    take_reports();
    const int button = regs.bx;  // 0 left, 1 right, 2 middle
    regs.ax = state.buttons;
    if (button < 0 || button > 2) {
        regs.bx = 0;
        return;
    }
    regs.bx = clamp16(state.presses[button]);
    regs.cx = virtual_x(state.press_column[button]);
    regs.dx = virtual_y(state.press_row[button]);
    state.presses[button] = 0;
}

void driver_motion(MouseRegs& regs) {
    take_reports();
    regs.cx = clamp16(state.motion_x);
    regs.dx = clamp16(state.motion_y);
    state.motion_x = 0;
    state.motion_y = 0;
}

void track_position(const MouseReport& report) {
    if (state.have_position) {
        // Kept within 16 bits, as the driver's counters are.
        state.motion_x = std::clamp(state.motion_x + (report.column - state.column) * mickeys_per_column,
                                    -32768, 32767);
        state.motion_y = std::clamp(state.motion_y + (report.row - state.row) * mickeys_per_row,
                                    -32768, 32767);
    }
    state.have_position = true;
    state.column = report.column;
    state.row = report.row;
}

}  // namespace

void query_mouse_driver(std::int16_t* ax, std::int16_t* bx, std::int16_t* cx, std::int16_t* dx) {
    MouseRegs regs{*ax, *bx, *cx, *dx};
    if (mouse_driver_seam) {
        mouse_driver_seam(regs);
    } else {
        switch (regs.ax) {
        case 0: driver_reset(regs); break;
        case 3: driver_status(regs); break;
        case 5: driver_press_info(regs); break;
        case 11: driver_motion(regs); break;
        default: break;  // a function this driver does not serve changes nothing
        }
    }
    *ax = regs.ax;
    *bx = regs.bx;
    *cx = regs.cx;
    *dx = regs.dx;
}

namespace {

MouseRegs call_driver(MouseRegs regs) {
    query_mouse_driver(&regs.ax, &regs.bx, &regs.cx, &regs.dx);
    return regs;
}

}  // namespace

MouseRegs reset_mouse() {
    MouseRegs regs = call_driver(MouseRegs{0, 0, 0, 0});
    if (regs.ax == 0) write_text("no mouse found\n");
    return regs;
}

MouseRegs get_mouse_status() { return call_driver(MouseRegs{3, 0, 0, 0}); }

MouseRegs get_press_info(std::int16_t button) {
    return call_driver(MouseRegs{5, static_cast<std::int16_t>(button - 1), 0, 0});
}

MouseRegs get_mouse_motion() { return call_driver(MouseRegs{11, 0, 0, 0}); }

void mouse_driver_report(const MouseReport& report) {
    track_position(report);
    const int code = report.button_code;
    if (code & 64) return;  // the wheel: neither a press nor a release
    // The low two bits name the button: 0 left, 1 middle, 2 right, 3 none.
    const int low = code & 3;
    if (low == 3) {
        // Motion (or a release) with no button down: any release we missed,
        // say of a button let go outside the window, is over.
        if ((code & 32) || report.release) state.buttons = 0;
        return;
    }
    if (code & 32) return;  // dragging: the button is already down
    const int bit_index = low == 0 ? 0 : low == 2 ? 1 : 2;
    const auto bit = static_cast<std::int16_t>(1 << bit_index);
    if (report.release) {
        state.buttons = static_cast<std::int16_t>(state.buttons & ~bit);
        return;
    }
    state.buttons = static_cast<std::int16_t>(state.buttons | bit);
    state.unseen = static_cast<std::int16_t>(state.unseen | bit);
    state.presses[bit_index] += state.presses[bit_index] < 32767 ? 1 : 0;
    state.press_column[bit_index] = report.column;
    state.press_row[bit_index] = report.row;
}

void mouse_idle() {
    if (mouse_driver_seam) return;
    timespec rest{0, 2'000'000};
    nanosleep(&rest, nullptr);
}

}  // namespace platform
