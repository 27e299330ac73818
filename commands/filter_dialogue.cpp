/*
 * Runs a filter from the terminal: a data file is chosen and loaded, the filter's numbers are
 * asked and checked, the job runs, and its two result components go to save_components. A polar
 * file of the filter's own response can follow, and what was saved for it is appended to the list
 * returned. A refusal or abort before the job returns an empty list. The response reuses the phase
 * buffer of the filtered data, so it may be offered only after that data has been saved.
 */
#include "commands/filter_dialogue.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "commands/data_file_dialogues.h"
#include "commands/refusal_dialogue.h"
#include "commands/transform_dialogues.h"
#include "console/input.h"
#include "console/prompts.h"
#include "platform/terminal.h"
#include "settings/settings.h"

namespace commands {
namespace {

// The three numbers; empty when the cutoff is not below the Nyquist frequency.
std::optional<transform::FilterSettings> ask_settings(transform::FilterKind kind, double rolloff_base) {
    transform::FilterSettings chosen;
    chosen.kind = kind;
    platform::clear_screen();
    platform::print("Now, enter the sampling frequency (reciprocal of the sampling rate)\n");
    platform::print("(e.g., if you collected data every 1/100 of a second, enter 100.0)\n");
    // The Nyquist frequency is half the sampling frequency: 100.0 typed here gives 50.0, and the
    // cutoff is checked against that.
    chosen.nyquist = console::read_positive_number() / 2.0;

    platform::clear_screen();
    platform::print("Enter the cutoff frequency for the filter, in Hz\n");
    chosen.cutoff = console::read_positive_number();
    // Checked before the rolloff is asked, so a refused cutoff ends the dialogue without a third
    // question.
    if (refused(transform::check_cutoff(chosen.cutoff, chosen.nyquist))) return std::nullopt;

    platform::clear_screen();
    platform::print("Enter the rolloff in ");
    // The base changes only the wording: exactly 10.0 asks per decade, another value per octave.
    // The typed number is stored as it is, and the caller adds the base.
    platform::print(rolloff_base == 10.0
                        ? "dB/decade for the filter (POSITIVE number only)\n"
                        : "dB/octave for the filter (POSITIVE number only)\n");
    chosen.rolloff = console::read_positive_number();
    return chosen;
}

// Borrows `phase` as working space: after a 'Y' its old contents are lost, so the caller must have
// finished with them. Another answer leaves it untouched and returns an empty list.
SavedFiles offer_response_file(const transform::FilterResult& result, std::span<double> phase,
                               settings::FreqLayout layout) {
    platform::clear_screen();
    platform::print("Do you want a POLAR FORMAT frequency-domain file of the filter (y/N)?\n");
    if (console::ask_choice('N', 'Y') != 'Y') return {};
    // The buffer still holds the filtered data's phase, which would otherwise enter the response
    // view.
    std::fill(phase.begin(), phase.end(), 0.0);
    const transform::ResponseView view =
        transform::response_view(result.response, phase, layout);
    return save_components(view.amplitude, view.phase, view.count, transform::Direction::forward,
                           settings::CoordSystem::polar);
}

}  // namespace

SavedFiles filter_command(const settings::Options& options, transform::FilterKind kind) {
    platform::print("First, get the time-domain data file for filtering.  Press any key...\n");
    console::wait_key();
    std::optional<datafile::LoadedData> loaded = choose_and_load_data_file();
    if (!loaded) return {};  // aborted, or refused with its own message and key
    const double base = options.rolloff_base;
    // Done before the questions, so an unsuitable point count or base is refused before numbers
    // are typed.
    if (refused(transform::check_filter(loaded->n, base))) return {};
    std::optional<transform::FilterSettings> chosen = ask_settings(kind, base);
    if (!chosen) return {};
    // ask_settings fills in only the kind and the three frequency-related numbers; these two
    // fields come from the options and must be set before filter_job reads them.
    chosen->rolloff_base = base;
    chosen->min_phase_amplitude = options.min_phase_amplitude;

    platform::clear_screen();
    platform::print("We will now do the filtering.  Press any key...\n");
    console::wait_key();
    // The spectrum there and back, each transform with its word.
    show_processing();
    show_processing();
    transform::FilterResult result = transform::filter_job(loaded->values, loaded->n, *chosen);
    const transform::JobResult& filtered = result.filtered;
    report_kernel_failures(filtered);
    SavedFiles saved = save_components(filtered.data.first, filtered.data.second, filtered.count,
                                       transform::Direction::inverse, settings::CoordSystem::polar);
    const SavedFiles response = offer_response_file(result, filtered.data.second, options.freq_layout);
    saved.insert(saved.end(), response.begin(), response.end());
    return saved;
}

}  // namespace commands
