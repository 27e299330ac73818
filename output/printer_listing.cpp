#include "output/printer_listing.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/input.h"
#include "console/prompts.h"
#include "datafile/data_file.h"
#include "datafile/file_dialog.h"
#include "platform/printer.h"
#include "platform/terminal.h"
#include "platform/utf8.h"
#include "settings/settings.h"

namespace output {
namespace {

// Point k (from 0) stands at k * step + start on the time or frequency axis.
struct Axis {
    double start = 0.0;
    double step = 0.0;
};

bool ask_time_domain() {
    platform::clear_screen();
    platform::print("Is this a time domain or a frequency domain file (t/F)?\n");
    const bool time_domain = console::ask_choice('F', 'T') == 'T';
    platform::clear_screen();
    return time_domain;
}

Axis listing_axis(bool time_domain, double number, std::int16_t n) {
    if (time_domain) return {0.0, number};
    if (settings::options.freq_layout == 1) {
        const int half = n / 2;
        // A single point of a centred spectrum is frequency 0.
        if (half == 0) return {0.0, 0.0};
        return {-number, number / half};
    }
    return {0.0, number / n};
}

void write_listing(const std::string& path, const datafile::LoadedData& data, bool time_domain,
                   Axis axis) {
    platform::printer_print("DATAFILE: %s\n\n", platform::printable_name(path).c_str());
    platform::printer_print("%s", time_domain ? "Data in (seconds, magnitude) format\n"
                                              : "Data in (frequency, magnitude) format\n");
    const int precision = settings::options.precision;
    const int n = std::min<int>(data.n, static_cast<int>(data.values.size()));
    for (int row = 0; row < n; row += 3) {
        for (int k = row; k < row + 3 && k < n; ++k) {
            platform::printer_print("%d. %.*g, %.*g  ", k + 1, precision, k * axis.step + axis.start,
                                    precision, data.values[k]);
        }
        platform::printer_print("\n");
    }
}

}  // namespace

void print_data_file() {
    platform::clear_screen();
    platform::print("First, select the data file for printing.  Press any key to continue.\n");
    console::wait_key();
    const std::optional<std::string> path = datafile::choose_data_file();
    if (!path) return;
    const std::optional<datafile::LoadedData> data = datafile::load_data_file(*path);
    if (!data) return;  // refused with its own message and key

    const bool time_domain = ask_time_domain();
    platform::print("%s", time_domain ? "Enter the sampling rate in seconds\n"
                                      : "Enter the Nyquist frequency for the data set\n");
    // A refused line gets no message. Infinity is no interval either: it
    // would list nothing but "inf" and "nan".
    const double number = console::read_positive_number(console::Refusal::silence);
    const Axis axis = listing_axis(time_domain, number, data->n);
    write_listing(*path, *data, time_domain, axis);
    console::finish_printer_job("listing", "press any key to continue\n");
}

}  // namespace output
