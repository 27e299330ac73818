/*
 * Offers a printed table of correlation peaks: after a 'Y' it asks for the sampling interval,
 * finds and sorts the peaks, and sends the formatted text to the printer. Declining returns false;
 * otherwise the result is what finish_printer_job reports.
 */
#include "commands/peak_table_dialogue.h"

#include <new>
#include <vector>

#include "console/prompts.h"
#include "output/peak_table.h"
#include "platform/exit_status.h"
#include "platform/printer.h"
#include "platform/terminal.h"
#include "transform/correlation_peaks.h"

namespace commands {

bool correlation_peaks(std::span<const double> correlation, std::size_t count, int precision) {
    platform::clear_screen();
    platform::print("Would you like to get a hard-copy printout of positive lag peaks\n");
    platform::print("by descending magnitude (y/N)?\n");
    if (console::ask_choice('N', 'Y') != 'Y') return false;

    platform::clear_screen();
    platform::print("Enter the sampling interval in seconds between datapoints\n");
    const double interval = console::read_positive_number();

    // Declared outside the try block so that the peaks outlive it.
    std::vector<transform::Peak> peaks;
    try {
        peaks = transform::find_peaks(correlation, count);
    } catch (const std::bad_alloc&) {
        platform::print("Error allocating internal memory.  Program aborting.\n");
        platform::exit_program(platform::exit_aborted);
    }
    // Must come before the text is built, since the prompt promises the peaks by descending
    // magnitude.
    transform::sort_peaks(peaks);
    platform::printer_print(
        "%s", output::peak_table_text(peaks, interval, precision).c_str());
    return console::finish_printer_job("peak table", "Press any key to continue...\n");
}

}  // namespace commands
