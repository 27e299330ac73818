#include "console/mouse.h"

#include <cstdlib>
#include <utility>

#include "console/keyboard.h"
#include "console/tones.h"
#include "platform/mouse_driver.h"
#include "platform/terminal.h"

namespace console {

namespace {

constexpr double poll_interval = 0.1;   // seconds between button polls
constexpr int settle_input_polls = 20;  // about 2 s before a menu or key wait beeps
constexpr int settle_mouse_polls = 10;  // about 1 s before a line input beeps
constexpr double menu_pause = 0.15;     // motion before this does not count
constexpr double menu_window = 0.05;    // the motion measured: one clock tick
constexpr int mickeys_per_step = 3;     // less than this on both axes is no move

std::int16_t buttons() { return platform::get_mouse_status().bx; }

// The right button alone; right with another button counts as another.
bool right_alone(std::int16_t state) { return state == platform::mouse_right; }

}  // namespace

std::int16_t wait_key_mouse() {
    // settle_input, as the mouse is in use: keys discarded, buttons let go.
    flush_keyboard();
    settle_input_mouse();
    for (;;) {
        if (platform::key_waiting()) return wait_key_keyboard();
        const std::int16_t state = buttons();
        if (right_alone(state)) return 13;
        if (state != 0) return 127;
        platform::mouse_idle();
    }
}

std::string read_line_mouse(std::size_t capacity) {
    settle_mouse();
    platform::line_edit_begin(capacity, true);
    for (;;) {
        const bool right = right_alone(buttons());
        if (platform::key_waiting()) {
            // A key typed in the same poll wins over the button.
            if (platform::line_edit_key(platform::read_key())) break;
        } else if (right) {
            break;
        } else {
            platform::mouse_idle();
        }
    }
    return platform::line_edit_end();
}

std::int16_t menu_key_from_mouse() {
    if (right_alone(buttons())) return nav::enter;
    delay_seconds(menu_pause);
    platform::get_mouse_motion();
    delay_seconds(menu_window);
    const platform::MouseRegs motion = platform::get_mouse_motion();
    // Signed division truncating toward zero, as the 16-bit one does.
    const int h = motion.cx / mickeys_per_step;
    const int v = motion.dx / mickeys_per_step;
    if (h == 0 && v == 0) return nav::nothing;
    if (std::abs(h) >= std::abs(v)) return h > 0 ? nav::right : nav::left;
    return v > 0 ? nav::down : nav::up;
}

namespace {

// Polls the buttons 0.1 s apart (the first wait always happens) until none
// is down or `limit` polls were made; returns the polls and the last state.
std::pair<int, std::int16_t> poll_until_released(int limit) {
    int polls = 0;
    std::int16_t state = 0;
    do {
        delay_seconds(poll_interval);
        ++polls;
        state = buttons();
    } while (state != 0 && polls < limit);
    return {polls, state};
}

}  // namespace

void settle_input_mouse() {
    if (buttons() == 0) return;
    if (poll_until_released(settle_input_polls).first < settle_input_polls) return;
    while (buttons() != 0) hold_beep();
}

void settle_mouse() {
    platform::get_mouse_motion();
    auto [polls, state] = poll_until_released(settle_mouse_polls);
    if (polls == settle_mouse_polls) {
        while (state != 0) {
            hold_beep();
            state = buttons();
        }
    }
    // Clicks made before the line input are forgotten.
    platform::get_press_info(1);
    platform::get_press_info(2);
}

bool startup_mouse_check() {
    if (platform::reset_mouse().ax == -1) return true;
    platform::write_text("Mouse not found.  Disabling mouse option.\n");
    platform::write_text("Press any key to continue...\n");
    wait_key_keyboard();
    return false;
}

}  // namespace console
