// The files of a job: inputs read as the menus read them, outputs written
// as the menus save them (a temporary file renamed over the old one), "-"
// standing for standard input or output, and every refusal one line on
// standard error.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "datafile/data_file.h"
#include "platform/file_handle.h"
#include "platform/safe_file.h"
#include "transform/fft.h"

namespace cli {

// The largest data set the command line reads, in points: what the
// transform takes, 2^24 (the menus read at most 4096).
constexpr std::size_t point_limit = transform::fft_max_count;

// "korvane COMMAND: text" on standard error.
void report(const Job& job, const std::string& text);

// A name as messages show it: "standard input" or "standard output" for
// "-", control bytes as '?'.
std::string shown_input(const std::string& name);
std::string shown_output(const std::string& name);

// A data file (zero-filled to a power of two, with a notice on standard
// error); empty after the reason when it is refused.
std::optional<datafile::LoadedData> read_input(const Job& job, const std::string& name);

// A data file with the count its header gives, the values after it the
// zero fill, without the notice; empty after the reason when it is refused.
struct CountedInput {
    datafile::LoadedData data;
    std::size_t count = 0;
};
std::optional<CountedInput> read_counted_input(const Job& job, const std::string& name);

// Where output i goes: its -o, or standard output for the first when no
// -o was given; empty when that output is not wanted.
std::string output_name(const Job& job, std::size_t i);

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
