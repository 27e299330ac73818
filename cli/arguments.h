// A command line turned into a job: the inputs, the outputs and the values
// of the flags, each flag's default taken from the initialization file.
// Nothing here runs a job or touches the terminal.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/data_export.h"
#include "output/screen_charts.h"
#include "settings/settings.h"
#include "transform/window.h"

namespace cli {

// What a job needs from its command line.
struct Job {
    std::string command;                 // the subcommand's name, for messages
    std::vector<std::string> inputs;     // the file names after the command; "-" standard input
    std::vector<std::string> outputs;    // -o, in order; "-" standard output
    std::vector<std::string> responses;  // --response: the filter's response file(s)
    settings::Options options;           // the initialization file's, as the flags change them
    std::optional<double> interval;      // --interval: sampling interval of time data, s
    std::optional<double> nyquist;       // --nyquist, Hz
    std::optional<double> rate;          // --rate: sampling frequency, Hz
    std::optional<double> cutoff;        // --cutoff, Hz
    std::optional<double> rolloff;       // --rolloff, dB per decade or octave
    std::optional<double> peaks;         // --peaks: the peak table's sampling interval, s
    std::optional<output::ChartStyle> style;  // --bars or --line
    bool style_clash = false;            // both --bars and --line: refused
    std::string png;                     // --png: the chart's snapshot
    std::string column;                  // --column: import's column, a number from 1 or a header's name
    int channel = 0;                     // --channel: import's channel, from 1; 0 none given
    bool decimal_comma = false;          // --decimal-comma
    bool check_spacing = false;          // --check-spacing
    std::size_t from = 0;                // --from: the first point imported, from 0
    std::optional<std::size_t> count;    // --count: how many points are imported
    datafile::ExportFormat format = datafile::ExportFormat::csv;  // --format of an export
    transform::Window window = transform::Window::rect;      // --window, on the samples
    transform::Detrend detrend = transform::Detrend::none;   // --detrend, before the window
    bool window_correct = false;         // --window-correct: the coherent gain divided out
};

// One flag: its name ("--layout"), the form of its value (empty for a
// switch), what it does, its default as the options give it (nullptr for
// none) and how it sets the job: false when the value is refused.
struct Flag {
    std::string_view name;
    std::string_view value;
    std::string_view help;
    std::string (*shown_default)(const settings::Options& options);
    bool (*apply)(std::string_view value, Job& job);
};

// One subcommand: its name, a line on what it does, the operands it takes
// (at least min_inputs, at most max_inputs files), the most -o it writes,
// the names of the flags it takes besides -o and --help, and the function
// that runs it (exit status 0 or 1).
struct Subcommand {
    std::string_view name;
    std::string_view summary;
    std::string_view operands;
    std::size_t min_inputs = 1;
    std::size_t max_inputs = 1;
    std::size_t max_outputs = 1;
    std::vector<std::string_view> flags;
    int (*run)(const Job& job);
};

// Every flag a subcommand can take.
std::span<const Flag> flag_table();

// The job of a subcommand's arguments (those after its name): empty after
// one line on standard error naming the bad argument. `help` is set, and
// nothing else checked, when --help stands among them.
std::optional<Job> parse_job(const Subcommand& command, std::span<char* const> arguments,
                             const settings::Options& options, bool& help);

// "korvane NAME --help": the usage, the summary and every flag with its
// default (none shown without an initialization file).
std::string command_help(const Subcommand& command, const settings::Options& options, const std::string& source);

// A number given as a flag's value: the whole text one finite number.
std::optional<double> finite_number(std::string_view text);

}  // namespace cli
