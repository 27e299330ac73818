// Yes/no questions, the invalid-entry feedback, tones and clock delays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/keyboard.h"

namespace console {

// Waits through the mouse form when the mouse is in use, else the keyboard.
std::int16_t console_wait_key();
// settle_input, then the mouse or keyboard line read by input mode, at
// most `capacity` bytes.
std::string console_read_line(std::size_t capacity = line_capacity);

// Returns the upper-case answer: the default on Enter; any other key gets
// invalid_entry and the question waits again.
std::int16_t ask_choice(std::int16_t default_answer, std::int16_t other_answer);
// A 200 Hz tone of 0.4 s and "Not a valid entry\n".
void invalid_entry();
void tone(std::int16_t frequency, double seconds);
void hold_beep();
// Waits that long on the 18.2 Hz clock, at least one tick.
void delay_seconds(double seconds);
// ticks = integer part of seconds x 18.2 + 0.5, at least 1.
int delay_ticks(double seconds);
std::int16_t time_hundredths();

// The standard text-to-double conversion of a typed number: leading blanks
// skipped, text that does not begin with a number gives 0.0.
double parse_number(const std::string& text);

// The number of a line typed where a positive number is needed: empty unless
// parse_number gives a finite value above 0.0 (so "inf", "nan" and "1e999"
// are no answer, like 0, a negative number or a word).
std::optional<double> parse_positive_number(const std::string& text);

}  // namespace console
