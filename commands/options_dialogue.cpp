/*
 * Asks in turn about the coordinate system, the minimum amplitude and the frequency layout,
 * showing the current value before each question. The questions share one copy of the settings,
 * passed by reference and returned at the end, so the caller's settings change only if it stores
 * the result. An empty line keeps the current value.
 */
#include "commands/options_dialogue.h"

#include <cctype>
#include <string>

#include "console/input.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "platform/terminal.h"
#include "settings/settings.h"

namespace commands {
namespace {

// toupper is undefined for negative values other than EOF, which bytes above 127 become where char
// is signed; hence the cast. An empty line gives '\0'.
char first_upper(const std::string& line) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
}

// Reads lines until one is empty or starts with one of the two letters; the
// question is not printed again.
std::string read_letter_answer(char first, char second) {
    for (;;) {
        std::string line = console::read_line();
        // Only the first letter counts, in either case: "a" and "all" both match 'A'. The two
        // letters must be passed as capitals, since they are compared with the capitalised one.
        if (line.empty() || first_upper(line) == first || first_upper(line) == second) return line;
        console::invalid_entry();
    }
}

void ask_coordinate_system(settings::Options& options) {
    platform::clear_screen();
    platform::print("The FT coordinate system in use is: ");
    if (options.coord_system == settings::CoordSystem::rectangular) platform::print("real/imaginary\n");
    if (options.coord_system == settings::CoordSystem::polar) platform::print("Amplitude/phase\n");
    console::flush_keyboard();
    platform::print("Enter 'X' for real/imaginary (x/y), 'A' amplitude/phase, or <CR> for no change\n");
    std::string answer = read_letter_answer('X', 'A');
    // Only an empty line, 'X' or 'A' gets out of the loop, so what is not 'X' here is 'A'.
    if (!answer.empty()) options.coord_system = first_upper(answer) == 'X' ? settings::CoordSystem::rectangular
                                                                           : settings::CoordSystem::polar;
    platform::print("\n\n");
}

// Unlike the letter questions this reads a single line: if it is not empty, whatever parse_number
// makes of it replaces the amplitude.
void ask_minimum_amplitude(settings::Options& options) {
    console::flush_keyboard();
    platform::print("The minimum amplitude for phase to be defined is %lf\n", options.min_phase_amplitude);
    platform::print("(Lower amplitude signals have their phase set to 0)\n");
    platform::print("Enter a new minimum amplitude or <CR> to leave as is\n");
    std::string answer = console::read_line();
    if (!answer.empty()) options.min_phase_amplitude = console::parse_number(answer);
    platform::print("\n\n");
}

void ask_frequency_layout(settings::Options& options) {
    console::flush_keyboard();
    platform::print("The frequency spectrum is set to ");
    if (options.freq_layout == settings::FreqLayout::centred) platform::print("display positive and negative frequencies\n");
    if (options.freq_layout == settings::FreqLayout::positive_half) platform::print("display only positive frequencies\n");
    platform::print("Enter 'P' for positive frequencies only, 'A' for all frequencies, or <CR>\n");
    std::string answer = read_letter_answer('P', 'A');
    // 'A' for all frequencies selects the centred layout, the one described above as showing
    // negative frequencies too.
    if (!answer.empty()) options.freq_layout = first_upper(answer) == 'P' ? settings::FreqLayout::positive_half
                                                                          : settings::FreqLayout::centred;
}

}  // namespace

settings::Options options_dialogue(settings::Options options) {
    ask_coordinate_system(options);
    // Tests the value just answered: a switch from rectangular to polar brings up this question in
    // the same run, and a switch away skips it and leaves the stored amplitude alone.
    if (options.coord_system == settings::CoordSystem::polar) ask_minimum_amplitude(options);
    ask_frequency_layout(options);
    return options;
}

}  // namespace commands
