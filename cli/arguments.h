// A command line turned into a job: the inputs, the outputs and the values
// of the flags, each flag's default taken from the initialization file.
// Nothing here runs a job or touches the terminal.
//
// A subcommand is one row (struct Subcommand) in the file of its group of
// commands (cli/*_commands.cpp), beside its run function: the row names its
// flags, each with its help text, and the flags several commands share are
// the ones below (flags::layout() and so on).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datafile/data_export.h"
#include "datafile/number_text.h"
#include "output/plot_series.h"
#include "output/screen_charts.h"
#include "settings/settings.h"
#include "transform/window.h"

namespace cli {

// How the inputs are read: the importer's flags.
struct InputFlags {
    std::string column;                  // --column: a number from 1 or a header's name
    int channel = 0;                     // --channel, from 1; 0 none given
    bool decimal_comma = false;          // --decimal-comma
    bool check_spacing = false;          // --check-spacing
    std::size_t from = 0;                // --from: the first point, from 0
    std::optional<std::size_t> count;    // --count: how many points
};

// The sampling of the data as the flags give it.
struct SamplingFlags {
    std::optional<double> interval;      // --interval: sampling interval of time data, s
    std::optional<double> nyquist;       // --nyquist, Hz
    std::optional<double> rate;          // --rate: sampling frequency, Hz
};

// The flags of lowpass and highpass.
struct FilterFlags {
    std::optional<double> cutoff;        // --cutoff, Hz
    std::optional<double> rolloff;       // --rolloff, dB per decade or octave
    std::vector<std::string> responses;  // --response: the response file(s)
};

// The flag of correlate.
struct CorrelateFlags {
    std::optional<double> peaks;         // --peaks: the peak table's sampling interval, s
};

// The flags of hpgl and chart.
struct ChartFlags {
    std::optional<output::ChartStyle> style;  // --bars or --line
    bool style_clash = false;            // both --bars and --line: refused
    std::string png;                     // --png: the chart's snapshot
};

// The flags of plot.
struct PlotFlags {
    std::optional<output::PlotStyle> style;   // --bars or --points; lines without either
    bool style_clash = false;                 // both: refused
    std::optional<std::string> title;         // --title
    std::optional<std::string> x_label;       // --xlabel
    std::optional<std::string> y_label;       // --ylabel
    bool log_x = false;                       // --logx
    bool log_y = false;                       // --logy
    std::optional<output::Decibels> decibels; // --db [power|amplitude]
    std::optional<output::ValueRange> x_range;  // --xrange A:B
    std::optional<output::ValueRange> y_range;  // --yrange A:B
    std::optional<std::pair<int, int>> size;  // --size WxH: pixels, or cells in the terminal
};

// The flag of export.
struct ExportFlags {
    datafile::ExportFormat format = datafile::ExportFormat::csv;  // --format
};

// The flags of psd, csd, coherence, spectrogram and peaks; unset ones take
// each command's default (scipy.signal's).
struct SpectraFlags {
    std::optional<std::size_t> segment;         // --segment N
    std::optional<std::size_t> overlap;         // --overlap N
    std::optional<double> overlap_percent;      // --overlap P%
    std::optional<std::size_t> nfft;            // --nfft N
    std::optional<transform::WindowChoice> window;  // --window
    std::string scaling;                        // --scaling density|spectrum|amplitude
    std::string sides;                          // --sides one|two
    std::string average;                        // --average mean|median
    bool db = false;                            // --db
    std::optional<double> ref;                  // --ref: the dB reference
    std::string form;                           // csd's --form rect|degrees|radians
    bool long_form = false;                     // spectrogram's --long
    bool show = false;                          // spectrogram's --show
    std::optional<std::size_t> peak_count;      // peaks' --count
    std::optional<double> min_height;           // --min-height
    std::optional<double> min_distance;         // --min-distance, Hz
    bool csv = false;                           // peaks' --csv
};

// What a job needs from its command line: what every command has, then
// each command's own flags.
struct Job {
    std::string command;                 // the subcommand's name, for messages
    std::vector<std::string> inputs;     // the file names after the command; "-" standard input
    std::vector<std::string> outputs;    // -o, in order; "-" standard output
    bool in_place = false;               // --in-place: an output may replace an input
    settings::Options options;           // the initialization file's, as the flags change them
    InputFlags input;
    SamplingFlags sampling;
    transform::Preparation preparation;  // --detrend, --window, --window-correct
    std::optional<transform::Detrend> detrend;  // --detrend as given: none, each command's own default
    std::optional<datafile::Digits> digits;  // --digits: none given, each command's own default

    FilterFlags filter;
    CorrelateFlags correlate;
    ChartFlags chart;
    PlotFlags plot;
    ExportFlags exporting;
    SpectraFlags spectra;
    unsigned jobs = 0;                   // --jobs: threads for a large result's text; 0 the cores it may use
};

// Every file a job writes: its -o, then the other outputs its flags name.
std::vector<std::string> every_output(const Job& job);

// One flag: its name ("--layout"), the form of its value (empty for a
// switch; in brackets, "[amplitude]", for a value that may be left out),
// what it does, its default as the options give it (nullptr for none) and
// how it sets the job: false when the value is refused. A value that may
// be left out is the next argument only where the flag takes it (else the
// flag is applied to an empty value), or given with '='.
struct Flag {
    std::string_view name;
    std::string_view value;
    std::string_view help;
    std::string (*shown_default)(const settings::Options& options);
    bool (*apply)(std::string_view value, Job& job);
};

// One subcommand: its name, a line on what it does, the operands it takes
// (at least min_inputs, at most max_inputs files), the most -o it writes,
// its flags besides -o and --help in the order its help lists them, and the
// function that runs it (an exit status).
struct Subcommand {
    std::string_view name;
    std::string_view summary;
    std::string_view operands;
    std::size_t min_inputs = 1;
    std::size_t max_inputs = 1;
    std::size_t max_outputs = 1;
    std::vector<Flag> flags;
    int (*run)(const Job& job);
};

// The flags several commands share, each with its usual help text (a row
// may give its own: the flag is a value).
namespace flags {
Flag layout();
Flag coords();
Flag min_phase();
Flag interval();
Flag nyquist();
Flag rate();
Flag window();
Flag detrend();
Flag window_correct();
Flag column();
Flag channel();
Flag decimal_comma();
Flag check_spacing();
Flag from();
Flag count();
Flag jobs();
Flag digits();
// A command's own flags, then the importer's (--column, --channel,
// --decimal-comma, --check-spacing, --from, --count): every command reads
// its inputs as import reads them.
std::vector<Flag> with_input(std::vector<Flag> own);
}  // namespace flags

// The flag with another help text.
Flag with_help(Flag flag, std::string_view help);

// The job of a subcommand's arguments (those after its name): empty after
// one line on standard error naming the bad argument. `help` is set, and
// nothing else checked, when --help stands where a flag may stand (not
// after "--", nor as a flag's value, where it is a name). Two outputs
// that are one file, or an output that is an input without --in-place,
// are refused.
std::optional<Job> parse_job(const Subcommand& command, std::span<char* const> arguments,
                             const settings::Options& options, bool& help);

// "korvane NAME --help": the usage, the summary and every flag with its
// default (none shown without an initialization file).
std::string command_help(const Subcommand& command, const settings::Options& options, const std::string& source);

// A number given as a flag's value: the whole text one finite number.
std::optional<double> finite_number(std::string_view text);
// A count given as a flag's value: decimal digits alone, at most 15.
std::optional<std::size_t> whole_number(std::string_view text);
// A rate or an interval: a finite number above 0, or the ratio of two
// ("1/48000"); none for a zero or negative part, or a ratio beyond the
// range of a double.
std::optional<double> positive_ratio(std::string_view text);
// The sampling interval of time-domain data: --interval, or 1/--rate.
std::optional<double> time_step(const SamplingFlags& sampling);
// How many of --interval, --rate and --nyquist are given.
int sampling_flags_given(const SamplingFlags& sampling);
// A value that must be a finite number above 0, stored in `into`.
bool set_positive(std::string_view value, std::optional<double>& into);

}  // namespace cli
