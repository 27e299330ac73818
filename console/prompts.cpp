/*
 * Asks for keys and numbers on the console and reports failures there. Both prompts loop in the
 * same way: read, test, give any feedback, read again, without printing the question, which the
 * caller must already have shown. A failed printer job is explained and then held on screen until
 * a key is pressed.
 */
#include "console/prompts.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "console/input.h"
#include "console/tones.h"
#include "platform/printer.h"
#include "platform/terminal.h"

namespace console {
namespace {

std::int16_t upper(std::int16_t code) {
    // toupper is defined only for unsigned char values and EOF, hence the cast; it keeps just the
    // low byte, so 0x0179 becomes 0x79 ('y') and returns 'Y'.
    return static_cast<std::int16_t>(std::toupper(static_cast<unsigned char>(code)));
}

}  // namespace

std::int16_t ask_choice(std::int16_t default_answer, std::int16_t other_answer) {
    default_answer = upper(default_answer);
    other_answer = upper(other_answer);
    for (;;) {
        std::int16_t key = upper(wait_key());
        if (key == 13) return default_answer;
        if (key == default_answer || key == other_answer) return key;
        invalid_entry();
    }
}

void invalid_entry() {
    tone(200, 0.4);
    platform::print("Not a valid entry\n");
}

double parse_number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::optional<double> parse_positive_number(const std::string& text) {
    const double value = parse_number(text);
    // NaN already fails the comparison, which leaves only infinity for isfinite to stop.
    if (value > 0.0 && std::isfinite(value)) return value;
    return std::nullopt;
}

double read_positive_number(Refusal refusal) {
    for (;;) {
        if (const auto value = parse_positive_number(read_line())) return *value;
        if (refusal == Refusal::invalid_entry) invalid_entry();
    }
}

void print_reason(const std::string& reason) { platform::print("Reason: %s.\n", reason.c_str()); }

bool finish_printer_job(const char* what, const char* key_line) {
    if (platform::printer_flush()) return true;
    platform::print("The %s could not be printed.\n", what);
    print_reason(platform::printer_error());
    // Passed as an argument, so a percent sign in key_line prints literally.
    platform::print("%s", key_line);
    wait_key();
    return false;
}

}  // namespace console
