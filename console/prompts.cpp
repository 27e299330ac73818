#include "console/prompts.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "console/keyboard.h"
#include "console/menu.h"
#include "console/mouse.h"
#include "platform/clock.h"
#include "platform/speaker.h"
#include "platform/terminal.h"
#include "shell/options.h"

namespace console {
namespace {

std::int16_t upper(std::int16_t code) {
    return static_cast<std::int16_t>(std::toupper(static_cast<unsigned char>(code)));
}

}  // namespace

std::int16_t console_wait_key() {
    return input_mode != 0 ? wait_key_mouse() : wait_key_keyboard();
}

std::string console_read_line(std::size_t capacity) {
    settle_input();
    return input_mode != 0 ? read_line_mouse(capacity) : read_line_keyboard(capacity);
}

std::int16_t ask_choice(std::int16_t default_answer, std::int16_t other_answer) {
    default_answer = upper(default_answer);
    other_answer = upper(other_answer);
    for (;;) {
        std::int16_t key = upper(shell::wait_key());
        if (key == 13) return default_answer;
        if (key == default_answer || key == other_answer) return key;
        invalid_entry();
    }
}

void invalid_entry() {
    tone(200, 0.4);
    platform::print("Not a valid entry\n");
}

void tone(std::int16_t frequency, double seconds) { platform::sound_tone(frequency, seconds); }

void hold_beep() { tone(1200, 0.1); }

int delay_ticks(double seconds) { return platform::ticks_for_seconds(seconds); }

void delay_seconds(double seconds) { platform::wait_ticks(delay_ticks(seconds)); }

std::int16_t time_hundredths() { return platform::time_hundredths(); }

double parse_number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::optional<double> parse_positive_number(const std::string& text) {
    const double value = parse_number(text);
    if (value > 0.0 && std::isfinite(value)) return value;
    return std::nullopt;
}

}  // namespace console
