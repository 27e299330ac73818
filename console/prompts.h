// Yes/no questions, the invalid-entry feedback, typed numbers, and the
// word on a printer job that failed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace console {

// Returns the upper-case answer: the default on Enter; any other key gets
// invalid_entry and the question waits again.
std::int16_t ask_choice(std::int16_t default_answer, std::int16_t other_answer);
// A 200 Hz tone of 0.4 s and "Not a valid entry\n".
void invalid_entry();

// The standard text-to-double conversion of a typed number: leading blanks
// skipped, text that does not begin with a number gives 0.0.
double parse_number(const std::string& text);

// The number of a line typed where a positive number is needed: empty unless
// parse_number gives a finite value above 0.0 (so "inf", "nan" and "1e999"
// are no answer, like 0, a negative number or a word).
std::optional<double> parse_positive_number(const std::string& text);

// What a typed line that holds no positive number gets.
enum class Refusal { invalid_entry, silence };

// Reads lines until one holds a positive number (parse_positive_number) and
// returns it. A refused line gets invalid_entry, or nothing; the prompt is
// not printed again.
double read_positive_number(Refusal refusal = Refusal::invalid_entry);

// The one form of the system's reason for a failure, on its own line after
// the message that says what failed: "Reason: <reason>.".
void print_reason(const std::string& reason);

// Sends the printer job; true when it reached the printer. One that did not
// is said so, not passed over: "The <what> could not be printed.", the
// reason, then `key_line`, and a key.
bool finish_printer_job(const char* what, const char* key_line);

}  // namespace console
