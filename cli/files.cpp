/*
 * Turns the names in a job into loaded data, and results back into files or standard output. On
 * the way in, a name is opened, wrapped in a text stream and sorted by its content, then goes
 * either to the data file reader or to the importer; both end in an Input. On the way out, a
 * producer pushes pieces of text into a sink, which belongs to standard output or to a file save.
 * Failures are reported where they are found and come back as false, empty or an exit status, so
 * callers just stop. The write functions do not look for inf or nan: the finite checks have to run
 * before them.
 */
#include "cli/files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "datafile/data_import.h"
#include "datafile/input_kind.h"
#include "datafile/number_stream.h"
#include "datafile/number_text.h"
#include "platform/parallel.h"
#include "platform/safe_file.h"
#include "platform/utf8.h"

namespace cli {
namespace {

bool is_standard(const std::string& name) { return name == "-"; }

std::string size_line(const std::string& shown, long long count, std::size_t limit) {
    return "Data file " + shown + " holds " + shown_count(count) + " points; at most " + std::to_string(limit) +
           " points can be read";
}

// The sign of written_count splits bad_count three ways: above 0 is a size message, below 0 a
// negative count, and exactly 0 falls through to the switch's general wording. The system's reason
// appears just in the open and read messages.
std::string refusal_line(const datafile::ReadResult& result, const std::string& shown) {
    const std::string reason = platform::file_error_text(result.error);
    // A whole number the reader takes for no valid count: too large for
    // it, which is the size message, or below 0.
    if (result.status == datafile::ReadStatus::bad_count && result.written_count > 0) {
        // With a written_count of 20000000 and a limit of 16777216 this reads "holds 20000000
        // points; at most 16777216 points can be read".
        return size_line(shown, result.written_count, result.limit);
    }
    if (result.status == datafile::ReadStatus::bad_count && result.written_count < 0) {
        return "Data file " + shown + " begins with a negative number of points (" +
               std::to_string(result.written_count) + ")";
    }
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
        return size_line(shown, result.count, result.limit);
    case datafile::ReadStatus::read: break;
    }
    return {};
}

// Past the C stream, which gives up on a non-blocking descriptor that is
// full; gathered into large writes.
bool write_standard_output(const Job& job, const platform::ContentProducer& produce) {
    constexpr std::size_t gathered = 1 << 16;
    std::string buffer;
    // The flush comes first so that text already held by stdout goes out ahead of the bytes
    // written straight to the descriptor. If it fails, produce is not run at all.
    bool written = std::fflush(stdout) == 0 && produce([&buffer](std::string_view piece) {
        // Emptying the buffer before it would overflow keeps it at 65536 bytes or fewer: with
        // 60000 held and a piece of 10000, the 60000 are written and the buffer then holds 10000.
        if (buffer.size() + piece.size() > gathered) {
            if (!platform::write_fully(STDOUT_FILENO, buffer)) return false;
            buffer.clear();
        }
        // A piece this large skips the buffer. Order is kept because the buffer is empty by now:
        // had it held even one byte, the test above would have written it out.
        if (piece.size() >= gathered) return platform::write_fully(STDOUT_FILENO, piece);
        buffer += piece;
        return true;
    });
    // What is still gathered when the producer ends goes out here; after a failure it is left
    // unwritten.
    if (written) written = platform::write_fully(STDOUT_FILENO, buffer);
    if (written) return true;
    // A call added between the failed write and this line could overwrite errno and change the
    // reason shown.
    report(job, std::string("standard output: ") + std::strerror(errno));
    return false;
}

}  // namespace

std::string shown_count(long long count) {
    return count == LLONG_MAX ? std::to_string(count) + " or more" : std::to_string(count);
}

void report(const Job& job, const std::string& text) {
    // The text is an argument and not the format, so a percent sign in a file name prints as it
    // is.
    std::fprintf(stderr, "korvane %s: %s\n", job.command.c_str(), text.c_str());
}

std::string shown_input(const std::string& name) {
    return is_standard(name) ? "standard input" : platform::printable_name(name);
}

std::string shown_output(const std::string& name) {
    return is_standard(name) ? "standard output" : platform::printable_name(name);
}

std::span<const double> Input::samples() const {
    // The span borrows data.values, so it is good while this Input lives and the vector is not
    // resized. The min keeps first() within the vector, since asking it for more than the size is
    // undefined.
    return std::span<const double>(data.values).first(std::min(count, data.values.size()));
}

datafile::ImportOptions import_options(const Job& job) {
    datafile::ImportOptions options;
    options.column = job.input.column;
    options.channel = job.input.channel;
    options.decimal_comma = job.input.decimal_comma;
    options.check_spacing = job.input.check_spacing;
    options.from = job.input.from;
    options.count = job.input.count;
    options.point_limit = point_limit;
    // Resolved here, so a job whose jobs field is 0 passes on the number of usable cores.
    options.jobs = jobs_of(job);
    return options;
}

namespace {

// A data file, read as the menus read it; values after its count are told.
std::optional<Input> read_data_file(const Job& job, datafile::TextStream& stream, const std::string& shown,
                                   ZeroFill zero_fill = ZeroFill::told) {
    // Both told and untold pad; they differ just in the notice, which read_input writes.
    const datafile::Padding padding =
        zero_fill == ZeroFill::none ? datafile::Padding::none : datafile::Padding::to_power_of_two;
    datafile::ReadResult result = datafile::read_data_stream(stream, point_limit, padding);
    if (result.status != datafile::ReadStatus::read) {
        report(job, refusal_line(result, shown));
        return std::nullopt;
    }
    // Has to follow read_data_stream, as it counts what that left in the stream: a header of 4
    // followed by 6 values gives 2. The error is looked at after the count, so a stream that
    // failed gives no notice.
    if (const std::size_t left = datafile::numbers_left(stream); left > 0 && stream.error == 0) {
        report(job, "notice: " + shown + ": its header counts " + std::to_string(result.count) + " points; " +
                        std::to_string(left) + (left == 1 ? " value after them is" : " values after them are") +
                        " left unread");
    }
    // The count stays the header's own even when the padded data.n is larger. A data file brings
    // no sampling interval, so a filter run on one needs a sampling flag.
    return Input{std::move(result.data), static_cast<std::size_t>(result.count), std::nullopt};
}

// Anything else import reads: columns of text, sox's text, a sound file.
std::optional<Input> read_imported(const Job& job, datafile::TextStream& stream, const std::string& shown,
                                  ZeroFill zero_fill) {
    datafile::Imported imported = datafile::import_stream(stream, import_options(job));
    if (!imported.error.empty()) {
        report(job, shown + ": " + imported.error);
        return std::nullopt;
    }
    for (const std::string& notice : imported.notices) report(job, "notice: " + shown + ": " + notice);
    Input input;
    // Taken before the values are moved out below, which would leave nothing to count.
    input.count = imported.values.size();
    datafile::LoadedData& data = input.data;
    data.points = input.count;
    // Doubles up to the smallest power of two that is not below the count: 5 gives 8, 8 stays 8,
    // and 0 gives 1.
    data.n = 1;
    while (data.n < input.count) data.n <<= 1;
    if (zero_fill == ZeroFill::none) data.n = input.count;
    data.values = std::move(imported.values);
    // Runs before the resize so that the fill does not enter the range: the values 3, 4, 5 give 3
    // to 5, where the added zero would make it 0 to 5.
    datafile::find_min_max(data.values, input.count, data.header_min, data.header_max);
    // Appends the zeros up to data.n; with ZeroFill::none the size already matches and nothing
    // changes.
    data.values.resize(data.n, 0.0);
    input.interval = imported.interval;
    return input;
}

}  // namespace

std::optional<Input> read_stream_input(const Job& job, datafile::TextStream& stream, const std::string& shown,
                                      ZeroFill zero_fill) {
    return datafile::input_kind(stream) == datafile::InputKind::data_file
               ? read_data_file(job, stream, shown, zero_fill)
               : read_imported(job, stream, shown, zero_fill);
}

namespace {

// Opens a named input into `file` (standard input needs no opening); false
// after the refusal's line.
bool open_input(const Job& job, const std::string& name, const std::string& shown, platform::FileDescriptor& file) {
    // Leaves `file` untouched for standard input, so callers must pick STDIN_FILENO themselves and
    // not use file.fd.
    if (is_standard(name)) return true;
    datafile::ReadResult failure;
    file = datafile::open_data_file(name, failure);
    if (file.fd >= 0) return true;
    report(job, refusal_line(failure, shown));
    return false;
}

}  // namespace

std::optional<Input> read_input(const Job& job, const std::string& name, ZeroFill zero_fill) {
    const std::string shown = shown_input(name);
    // Declared ahead of the stream and kept in scope until the reading is over, because the stream
    // is handed just the descriptor's number.
    platform::FileDescriptor file;
    if (!open_input(job, name, shown, file)) return std::nullopt;
    datafile::TextStream stream = datafile::stream_over_descriptor(is_standard(name) ? STDIN_FILENO : file.fd);
    std::optional<Input> input = read_stream_input(job, stream, shown, zero_fill);
    if (!input) return std::nullopt;
    // Sizes differ when padding was added: an input of 1000 points is filled to 1024 and told, one
    // of 1024 passes without a notice.
    if (zero_fill == ZeroFill::told && input->data.n != input->count) {
        report(job, "notice: " + shown + " holds " + std::to_string(input->count) +
                        " points, not a power of 2: zero-filled to " + std::to_string(input->data.n));
    }
    return input;
}

std::optional<AnyInput> read_any_input(const Job& job, const std::string& name, const datafile::ImportOptions& options) {
    const std::string shown = shown_input(name);
    platform::FileDescriptor file;
    if (!open_input(job, name, shown, file)) return std::nullopt;
    datafile::TextStream stream = datafile::stream_over_descriptor(is_standard(name) ? STDIN_FILENO : file.fd);
    AnyInput input;
    if (datafile::input_kind(stream) == datafile::InputKind::data_file) {
        // The default ZeroFill pads the values here too, but without the notice, which belongs to
        // read_input. `options` plays no part for a data file.
        input.data_file = read_data_file(job, stream, shown);
        if (!input.data_file) return std::nullopt;
        return input;
    }
    input.imported = datafile::import_stream(stream, options);
    if (!input.imported.error.empty()) {
        report(job, shown + ": " + input.imported.error);
        return std::nullopt;
    }
    return input;
}

// Results keep the order of job.inputs, so commands can match them by index. The first refusal
// ends the loop and drops the inputs already read.
std::optional<std::vector<Input>> read_inputs(const Job& job, ZeroFill zero_fill) {
    std::vector<Input> inputs;
    for (const std::string& name : job.inputs) {
        std::optional<Input> input = read_input(job, name, zero_fill);
        if (!input) return std::nullopt;
        inputs.push_back(std::move(*input));
    }
    return inputs;
}

// With one -o, output 0 goes there and output 1 is empty; with none, output 0 is "-" and output 1
// is empty.
std::string output_name(const Job& job, std::size_t i) {
    if (i < job.outputs.size()) return job.outputs[i];
    if (i == 0 && job.outputs.empty()) return "-";
    return {};
}

unsigned jobs_of(const Job& job) { return job.jobs != 0 ? job.jobs : platform::usable_cores(); }

platform::ContentProducer data_file_pieces(std::span<const double> values, std::size_t count,
                                           datafile::Digits digits, unsigned jobs) {
    // Captures the span and not the numbers, so the values must stay alive and unchanged until the
    // producer has run.
    return [values, count, digits, jobs](const platform::ContentSink& sink) {
        return datafile::put_data_file_text(values, count, sink, digits, jobs);
    };
}

bool all_finite(std::span<const double> values) {
    // An empty span counts as finite.
    return std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); });
}

bool finite_result(const Job& job, std::span<const double> values) {
    if (all_finite(values)) return true;
    report(job, "the result is not finite (it overflows the largest number): nothing written");
    return false;
}

bool finite_input(const Job& job, const std::string& name, std::span<const double> values) {
    if (all_finite(values)) return true;
    report(job, shown_input(name) + " holds a value that is not finite (inf or nan): nothing written");
    return false;
}

bool finite_axis(const Job& job, double start, double step, std::size_t count) {
    // The axis runs evenly, so finite ends mean finite points between them. A count of 0 is
    // treated as one point, since 0 - 1 would wrap to a huge unsigned number. From 0 with a step
    // of 1e308, 3 points end at 2e308, which overflows to infinity and is refused.
    const double last = start + step * static_cast<double>(count == 0 ? 0 : count - 1);
    if (std::isfinite(start) && std::isfinite(step) && std::isfinite(last)) return true;
    report(job, "the axis of " + std::to_string(count) +
                    " points goes past the largest number at that spacing: nothing written");
    return false;
}

bool write_component(const Job& job, std::size_t i, std::span<const double> values, std::size_t count) {
    const std::string name = output_name(job, i);
    // An unwanted output counts as success, so callers need not ask first.
    if (name.empty()) return true;
    return write_output(job, name,
                        data_file_pieces(values, count, job.digits.value_or(datafile::Digits{}), jobs_of(job)),
                        "data file");
}

int write_components(const Job& job, std::span<const double> first, std::span<const double> second,
                     std::size_t count) {
    // Checked first, so that nothing is written.
    if (!finite_result(job, first.first(std::min(count, first.size())))) return failed;
    // The second component is checked just when it will be written, so an overflow in an unwanted
    // one does not refuse the job.
    if (!output_name(job, 1).empty() && !finite_result(job, second.first(std::min(count, second.size())))) {
        return failed;
    }
    if (!write_component(job, 0, first, count)) return failed;
    // The outputs are written in turn: if this one fails, the first has already been written and
    // stays.
    if (!write_component(job, 1, second, count)) return failed;
    return succeeded;
}

namespace {

std::string refusal_words(const transform::Refused& refusal) {
    using transform::Refusal;
    std::string text;
    switch (refusal.reason) {
    case Refusal::none: break;
    case Refusal::empty_result:
        return "A one-point data set leaves no points when only positive frequencies are kept.";
    case Refusal::different_sizes: return "The two data files are not the same size.";
    case Refusal::one_point_filter: return "A one-point data set has no frequency spacing and cannot be filtered.";
    case Refusal::bad_rolloff_base:
        // Formatted with %g to show the number briefly: a base of 1 appears as "(1)".
        datafile::append_formatted(
            text, "The rolloff base in the initialization file (%g) must be a positive number other than 1.",
            refusal.number);
        break;
    case Refusal::cutoff_above_nyquist: return "Cutoff frequency exceeds Nyquist limit of data set.";
    case Refusal::no_point_count: return "A data file does not begin with a number of points.";
    case Refusal::different_counts: return "Different size input files.";
    case Refusal::count_out_of_range:
        return "The data files hold " + shown_count(refusal.count) + " points; only 1 to " +
               std::to_string(refusal.limit) + " can be multiplied.";
    }
    return text;
}

}  // namespace

bool refused(const Job& job, const transform::Refused& refusal) {
    if (!refusal) return false;
    report(job, refusal_words(refusal));
    return true;
}

bool kernel_failed(const Job& job, const transform::JobResult& result) {
    // Tested ahead of kernel_failures because a refused size has its own message, which names the
    // number of points.
    if (result.count_refused) {
        report(job, "the transform cannot take a data set of " + std::to_string(result.data.first.size()) +
                        " points");
        return true;
    }
    if (result.kernel_failures == 0) return false;
    report(job, "malloc() error in fft function");
    return true;
}

platform::FileDescriptor open_input(const Job& job, const std::string& name) {
    // The duplicate gives the returned object a descriptor of its own to close, leaving standard
    // input itself open.
    if (is_standard(name)) return platform::FileDescriptor(::dup(STDIN_FILENO));
    int error = 0;
    platform::FileDescriptor file(platform::open_regular_for_reading(name, error));
    if (file.fd < 0) {
        report(job, "Error opening data file " + shown_input(name) + ": " + platform::file_error_text(error));
    }
    return file;
}

bool write_output(const Job& job, const std::string& name, std::string_view text, const char* what) {
    // Wraps the text as a producer of a single piece, so both overloads share one path. The text
    // is borrowed for the length of this call.
    return write_output(job, name, [text](const platform::ContentSink& sink) { return sink(text); }, what);
}

bool write_output(const Job& job, const std::string& name, const platform::ContentProducer& produce,
                  const char* what) {
    // Standard output cannot be replaced as a file can: pieces already sent stay sent if a later
    // one fails.
    if (is_standard(name)) return write_standard_output(job, produce);
    const platform::SafeWriteResult result = datafile::save_streamed(name, produce);
    if (result.ok) return true;
    report(job, std::string(result.open_failed ? "Error opening " : "Error writing ") + what + " " +
                    shown_output(name) + ": " + platform::file_error_text(result.error));
    return false;
}

}  // namespace cli
