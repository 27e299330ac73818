/*
 * Prints a chosen data file as a text listing. The file is selected and loaded, then the user says
 * which domain it belongs to, and that decides what the one number asked next means: a sampling
 * interval or a Nyquist frequency. Axis and text are built from these and sent to the printer. The
 * printer's destination is returned only when finish_printer_job succeeds; the other exits return
 * an empty list.
 */
#include "commands/listing_dialogue.h"

#include <optional>
#include <string>

#include "commands/data_file_dialogues.h"
#include "commands/file_dialog.h"
#include "console/input.h"
#include "console/prompts.h"
#include "output/printer_listing.h"
#include "platform/printer.h"
#include "platform/terminal.h"
#include "settings/settings.h"

namespace commands {
namespace {

// An answer other than 'T' counts as frequency domain, the choice the prompt marks with its
// capital F.
output::Domain ask_domain() {
    platform::clear_screen();
    platform::print("Is this a time domain or a frequency domain file (t/F)?\n");
    const bool time_domain = console::ask_choice('F', 'T') == 'T';
    platform::clear_screen();
    return time_domain ? output::Domain::time : output::Domain::frequency;
}

}  // namespace

SavedFiles print_data_file(const settings::Options& options) {
    platform::clear_screen();
    platform::print("First, select the data file for printing.  Press any key to continue.\n");
    console::wait_key();
    const std::optional<std::string> path = choose_data_file();
    if (!path) return {};
    // Loaded before the questions, so a refused file costs no typing; the axis also needs its
    // point count.
    const std::optional<datafile::LoadedData> data = data_or_abort(load_data_file(*path));
    if (!data) return {};  // refused with its own message and key

    const output::Domain domain = ask_domain();
    platform::print("%s", domain == output::Domain::time ? "Enter the sampling rate in seconds\n"
                                                         : "Enter the Nyquist frequency for the data set\n");
    // A refused line gets no message. Infinity is no interval either: it
    // would list nothing but "inf" and "nan".
    const double number = console::read_positive_number(console::Refusal::silence);
    const output::Axis axis = output::listing_axis(domain, number, data->n, options.freq_layout);
    // The text is an argument and not the format, so a '%' in it, from the path for instance, is
    // not read as a conversion.
    platform::printer_print("%s", output::listing_text(*path, data->values, data->n,
                                                       domain, axis, options.precision)
                                      .c_str());
    if (!console::finish_printer_job("listing", "press any key to continue\n")) return {};
    return {printer_destination()};
}

}  // namespace commands
