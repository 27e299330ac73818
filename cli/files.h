// The files of a job: inputs read as the menus read them, outputs written
// as the menus save them (a temporary file renamed over the old one), "-"
// standing for standard input or output, and every refusal one line on
// standard error.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "datafile/data_file.h"
#include "datafile/import_options.h"
#include "platform/exit_status.h"
#include "platform/file_handle.h"
#include "platform/safe_file.h"
#include "transform/fft.h"
#include "transform/jobs.h"
#include "transform/refusals.h"

namespace cli {

// A job's exit status: 0 done, 1 when a file is refused, a job cannot run
// on its data or an output cannot be written (after one line on standard
// error), 2 for flags that do not make a job.
inline constexpr int succeeded = platform::exit_success;
inline constexpr int failed = platform::exit_failure;
inline constexpr int misused = platform::exit_usage;

// The largest data set the command line reads, in points: what the
// transform takes, 2^24 (the menus read at most 4096).
constexpr std::size_t point_limit = transform::fft_max_count;

// "korvane COMMAND: text" on standard error.
void report(const Job& job, const std::string& text);

// A count of points as messages show it: a count too large for a long
// long, held at the largest, as "9223372036854775807 or more".
std::string shown_count(long long count);

// A name as messages show it: "standard input" or "standard output" for
// "-", control bytes as '?'.
std::string shown_input(const std::string& name);
std::string shown_output(const std::string& name);

// One input of a job, as every command reads it: the values zero-filled
// to a power of two (but with ZeroFill::none), and the count of points the
// input holds.
struct Input {
    datafile::LoadedData data;
    std::size_t count = 0;
    std::optional<double> interval;  // the sampling interval the input gives (a sound file's, a time column's)

    // The input's own values, without the zero fill after them.
    std::span<const double> samples() const;
};

// Whether the zero fill is told on standard error ("notice: ... zero-filled
// to N"): for the commands that transform the filled values; or not made
// at all (data.values and data.n the input's own count): for the analyses
// of the samples alone, which need not hold the fill of a long record.
enum class ZeroFill { told, untold, none };

// The importer's options as the job's flags give them.
datafile::ImportOptions import_options(const Job& job);

// The one reading of a command's input, told by its content (see
// datafile/input_kind.h): a data file as the menus read it (values after
// its count told in a notice), anything else as import reads it, with the
// importer's notices; empty after the reason when it is refused.
std::optional<Input> read_input(const Job& job, const std::string& name, ZeroFill zero_fill = ZeroFill::told);
// The same from a stream none of whose bytes are taken yet, shown as
// `shown` in messages; without the zero-fill notice.
std::optional<Input> read_stream_input(const Job& job, datafile::TextStream& stream, const std::string& shown,
                                      ZeroFill zero_fill = ZeroFill::untold);
// The same reading for a command that takes more of an input than one
// series (plot): a data file as read_input reads it; anything else as the
// importer gives it with `options` (every column of a text file, say),
// without its notices. Empty after the reason when it is refused.
struct AnyInput {
    std::optional<Input> data_file;  // a data file
    datafile::Imported imported;     // anything else, when data_file is empty
};
std::optional<AnyInput> read_any_input(const Job& job, const std::string& name, const datafile::ImportOptions& options);
// Every input of a job, each read before anything is written.
std::optional<std::vector<Input>> read_inputs(const Job& job, ZeroFill zero_fill = ZeroFill::told);

// Where output i goes: its -o, or standard output for the first when no
// -o was given; empty when that output is not wanted.
std::string output_name(const Job& job, std::size_t i);

// Writes `count` values as a data file to output i (nothing when it is not
// wanted), streamed, so that the text of a large result never stands whole
// in memory; false after the reason.
bool write_component(const Job& job, std::size_t i, std::span<const double> values, std::size_t count);
// Both components of a result, the second only where a second -o asks:
// exit status 0 or 1.
int write_components(const Job& job, std::span<const double> first, std::span<const double> second,
                     std::size_t count);
// The text of a data file of `count` values, made a piece at a time.
platform::ContentProducer data_file_pieces(std::span<const double> values, std::size_t count,
                                           datafile::Digits digits, unsigned jobs);
// The threads a large result's text is made on: --jobs, else the cores the
// process may use.
unsigned jobs_of(const Job& job);

// No data file, CSV or listing holds inf or nan: a result that is not
// finite (four values of 1e308 transformed overflow) or an input holding
// such a value is refused, and nothing is written. True when every value
// is finite; otherwise false after the reason.
bool finite_result(const Job& job, std::span<const double> values);
bool finite_input(const Job& job, const std::string& name, std::span<const double> values);
// The same for an axis of `count` points from `start` every `step` (an
// interval of 1e308 goes past the largest number).
bool finite_axis(const Job& job, double start, double step, std::size_t count);

// The refusal in the command line's words, on standard error: true when
// there is one.
bool refused(const Job& job, const transform::Refused& refusal);

// A transform the kernel could not run (no memory for its tables) leaves
// the data as it was: nothing is written rather than that under a
// result's name. True after the message.
bool kernel_failed(const Job& job, const transform::JobResult& result);

// An input opened for the multiply command's own reads: its descriptor
// (standard input stays open), or -1 after the reason.
platform::FileDescriptor open_input(const Job& job, const std::string& name);

// Writes `text` to the file `name` (replaced safely) or to standard output
// for "-"; false after the reason. `what` names the kind of file in the
// message ("data file", "output file").
bool write_output(const Job& job, const std::string& name, std::string_view text, const char* what);
// The same for text made a piece at a time (see platform::replace_file_streamed).
bool write_output(const Job& job, const std::string& name, const platform::ContentProducer& produce,
                  const char* what);

}  // namespace cli
