/*
 * Reads and writes a job's data by name, with "-" standing for the standard streams, and words the
 * failures. Input goes from read_input through read_counted_input to the datafile readers; output
 * of either form ends in the write_output that takes a producer. Both paths report a failure
 * themselves before they return empty or false, so a caller has only to pass the failure on.
 */
#include "cli/files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/safe_file.h"
#include "platform/utf8.h"

namespace cli {
namespace {

// Only the exact name counts: a real file called "-" can still be given as "./-".
bool is_standard(const std::string& name) { return name == "-"; }

// Meant for a failed read; for the status `read` it gives an empty string. The system's reason is
// added only where opening or reading failed, since the other two statuses concern the content.
std::string refusal_line(const datafile::ReadResult& result, const std::string& shown) {
    const std::string reason = platform::file_error_text(result.error);
    switch (result.status) {
    case datafile::ReadStatus::open_failed:
    case datafile::ReadStatus::not_regular:
        return "Error opening data file " + shown + ": " + reason;
    case datafile::ReadStatus::read_failed:
        return "Error reading data file " + shown + ": " + reason;
    case datafile::ReadStatus::bad_count:
        return "Data file " + shown +
               " does not begin with a valid number of points (a data file begins with a line "
               "\"count minimum maximum\")";
    case datafile::ReadStatus::too_many:
        return "Data file " + shown + " holds " + std::to_string(result.count) + " points; at most " +
               std::to_string(result.limit) + " points can be read";
    case datafile::ReadStatus::read: break;
    }
    return {};
}

// The sink returns false on a short write, which tells the producer that the piece was not taken.
// The flush brings out errors on data still in the buffer, so success is reported only after it.
bool write_standard_output(const Job& job, const platform::ContentProducer& produce) {
    const bool written = produce([](std::string_view piece) {
        return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
    });
    if (written && std::fflush(stdout) == 0) return true;
    report(job, std::string("standard output: ") + std::strerror(errno));
    return false;
}

}  // namespace

void report(const Job& job, const std::string& text) {
    std::fprintf(stderr, "korvane %s: %s\n", job.command.c_str(), text.c_str());
}

std::string shown_input(const std::string& name) {
    return is_standard(name) ? "standard input" : platform::printable_name(name);
}

std::string shown_output(const std::string& name) {
    return is_standard(name) ? "standard output" : platform::printable_name(name);
}

// Keeps the count from the file beside the data, whose n may be larger after zero-filling: for
// 1000 points, count is 1000 and n is 1024.
std::optional<CountedInput> read_counted_input(const Job& job, const std::string& name) {
    datafile::ReadResult result = is_standard(name) ? datafile::read_data_descriptor(STDIN_FILENO, point_limit)
                                                    : datafile::read_data_file(name, point_limit);
    if (result.status != datafile::ReadStatus::read) {
        report(job, refusal_line(result, shown_input(name)));
        return std::nullopt;
    }
    return CountedInput{std::move(result.data), static_cast<std::size_t>(result.count)};
}

std::optional<datafile::LoadedData> read_input(const Job& job, const std::string& name) {
    std::optional<CountedInput> input = read_counted_input(job, name);
    if (!input) return std::nullopt;
    if (input->data.n != input->count) {
        // A notice, not a failure: it goes to standard error, apart from the results, and the data
        // is still returned.
        report(job, "notice: " + shown_input(name) + " holds " + std::to_string(input->count) +
                        " points, not a power of 2: zero-filled to " + std::to_string(input->data.n));
    }
    return std::move(input->data);
}

// Without -o, output 0 is "-" and output 1 is empty; with one -o, output 0 is its name and output
// 1 is again empty. An empty result means there is no such output, so test for it before writing.
std::string output_name(const Job& job, std::size_t i) {
    if (i < job.outputs.size()) return job.outputs[i];
    if (i == 0 && job.outputs.empty()) return "-";
    return {};
}

platform::FileDescriptor open_input(const Job& job, const std::string& name) {
    // A duplicate, so that the returned object holds its own descriptor and not descriptor 0
    // itself. Both share one read position.
    if (is_standard(name)) return platform::FileDescriptor(::dup(STDIN_FILENO));
    int error = 0;
    platform::FileDescriptor file(platform::open_regular_for_reading(name, error));
    if (file.fd < 0) {
        report(job, "Error opening data file " + shown_input(name) + ": " + platform::file_error_text(error));
    }
    return file;
}

// Wraps the text as a producer of a single piece. The lambda holds a view and no copy, so the text
// must last until the call returns.
bool write_output(const Job& job, const std::string& name, std::string_view text, const char* what) {
    return write_output(job, name, [text](const platform::ContentSink& sink) { return sink(text); }, what);
}

bool write_output(const Job& job, const std::string& name, const platform::ContentProducer& produce,
                  const char* what) {
    // `what`, the noun for the messages such as "Error writing <what> <name>", is used for named
    // files only; standard output has its own wording.
    if (is_standard(name)) return write_standard_output(job, produce);
    const platform::SafeWriteResult result = datafile::save_streamed(name, produce);
    if (result.ok) return true;
    report(job, std::string(result.open_failed ? "Error opening " : "Error writing ") + what + " " +
                    shown_output(name) + ": " + platform::file_error_text(result.error));
    return false;
}

}  // namespace cli
