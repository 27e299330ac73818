#include "datafile/data_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <new>
#include <utility>

#include "console/input.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/typed_line.h"
#include "platform/directory.h"
#include "datafile/number_stream.h"
#include "datafile/number_text.h"
#include "platform/file_handle.h"
#include "platform/safe_file.h"
#include "platform/terminal.h"
#include "platform/utf8.h"
#include "settings/settings.h"

namespace datafile {

namespace {

constexpr int open_attempts = 4;

// The smallest power of two not below count.
long long padded_length(int count) {
    long long n = 1;
    while (n < count) n <<= 1;
    return n;
}

[[noreturn]] void open_failure_fatal(const std::string& path, int error) {
    platform::print("Error opening data file %s\n.", platform::printable_name(path).c_str());
    platform::report_system_error("Program aborting", error);
    platform::exit_program(255);
}

[[noreturn]] void allocation_failure_fatal() {
    platform::print("Error allocating memory.  Program aborting.\n");
    platform::exit_program(255);
}

// The file's descriptor, or -1 when it is no regular file (the reason in
// `error`). A file that cannot be opened at all after four attempts ends
// the program.
platform::FileDescriptor open_for_reading(const std::string& path, int& error) {
    for (int attempt = 0; attempt < open_attempts; ++attempt) {
        platform::FileDescriptor file(platform::open_regular_for_reading(path, error));
        if (file.fd >= 0 || platform::refused_as_not_regular(error)) return file;
    }
    open_failure_fatal(path, error);
}

void wait_and_clear() {
    platform::print("Press any key to continue\n");
    console::wait_key();
    platform::clear_screen();
}

void refuse_count(const std::string& path) {
    platform::print("Data file %s does not begin with a valid number of points.\n",
                    platform::printable_name(path).c_str());
    platform::print("A data file begins with a line \"count minimum maximum\".\n");
    wait_and_clear();
}

void refuse_too_many(const std::string& path, int count) {
    platform::print("Data file %s holds %d points; at most %d points can be read.\n",
                    platform::printable_name(path).c_str(), count, static_cast<int>(max_points));
    wait_and_clear();
}

void refuse_unreadable(const std::string& path, int error) {
    platform::print("Error reading data file %s: %s\n", platform::printable_name(path).c_str(),
                    platform::file_error_text(error).c_str());
    wait_and_clear();
}

// A FIFO or a device put in the file's place is refused before anything
// waits on it.
void refuse_not_regular(const std::string& path, int error) {
    if (error == EISDIR) {
        refuse_unreadable(path, error);  // as a read of it would fail
        return;
    }
    platform::print("Error opening data file %s\n.", platform::printable_name(path).c_str());
    platform::print(" %s\n", platform::file_error_text(error).c_str());
    wait_and_clear();
}

void zero_fill_notice(int count, long long n) {
    platform::print("NOTICE: Number of points in data file is not a power of 2.\n");
    platform::print("The program will zero-fill the %d data points to make a %u point set\n", count,
                    static_cast<unsigned>(n));
    wait_and_clear();
}

// Asks until the file is written, the overwrite is declined, or an empty
// line discards the component: after a failed write (a full disk) the data
// is still here, and another name can be tried.
void save_one(const std::string& name, std::span<const double> values, std::int16_t count) {
    for (;;) {
        platform::print("Enter the filespec for the %s data file or <CR> to discard\n",
                        name.c_str());
        std::optional<std::string> line =
            console::read_path_line(platform::max_path_bytes, "name");
        if (!line) continue;  // too long for a path: asked again
        if (line->empty()) return;
        WriteOutcome outcome = write_data_file(platform::expand_home(*line), values, count);
        if (outcome == WriteOutcome::written || outcome == WriteOutcome::declined) return;
    }
}

}  // namespace

DataText read_data_text(TextStream& stream) {
    DataText parsed;
    int count = 0;
    if (!stream_read_count(stream, count) || count <= 0) return parsed;
    parsed.count_valid = true;
    parsed.count = count;
    parsed.n = padded_length(count);
    if (parsed.n > max_points) return parsed;
    LoadedData data;
    // Like the one formatted read "%d %lg %lg": a field that does not read
    // stops everything after it, and the missing places stay 0.0. Nothing
    // after the count-th value is read.
    bool reading = stream_read_number(stream, data.header_min) &&
                   stream_read_number(stream, data.header_max);
    data.values.assign(static_cast<std::size_t>(parsed.n), 0.0);
    for (int i = 0; reading && i < count; ++i) {
        reading = stream_read_number(stream, data.values[static_cast<std::size_t>(i)]);
    }
    data.n = static_cast<std::int16_t>(parsed.n);
    parsed.data = std::move(data);
    return parsed;
}

DataText parse_data_text(std::string_view text) {
    TextStream stream = stream_over_text(text);
    return read_data_text(stream);
}

std::optional<LoadedData> load_data_file(const std::string& path) {
    int error = 0;
    platform::FileDescriptor file = open_for_reading(path, error);
    if (file.fd < 0) {
        refuse_not_regular(path, error);
        return std::nullopt;
    }
    DataText parsed;
    try {
        TextStream stream = stream_over_descriptor(file.fd);
        parsed = read_data_text(stream);
        error = stream.error;
    } catch (const std::bad_alloc&) {
        allocation_failure_fatal();
    }
    file.close();
    if (error != 0) {
        refuse_unreadable(path, error);
        return std::nullopt;
    }
    if (!parsed.count_valid) {
        refuse_count(path);
        return std::nullopt;
    }
    if (!parsed.data) {
        refuse_too_many(path, parsed.count);
        return std::nullopt;
    }
    if (parsed.n != parsed.count) zero_fill_notice(parsed.count, parsed.n);
    return std::move(parsed.data);
}

std::string data_file_text(std::span<const double> values, std::int16_t count) {
    if (count < 0) count = 0;
    if (static_cast<std::size_t>(count) > values.size()) {
        count = static_cast<std::int16_t>(values.size());
    }
    double minimum = 0.0, maximum = 0.0;
    find_min_max(values, count, minimum, maximum);
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * 14 + 32);
    text += std::to_string(count);
    text += ' ';
    append_number(text, minimum);
    text += ' ';
    append_number(text, maximum);
    text += '\n';
    for (std::int16_t i = 0; i < count; ++i) {
        append_number(text, values[static_cast<std::size_t>(i)]);
        text += '\n';
    }
    return text;
}

WriteOutcome write_data_file(const std::string& path, std::span<const double> values,
                             std::int16_t count) {
    if (file_exists(path)) {
        platform::print("WARNING!  You already have a filespec named %s.\n",
                        platform::printable_name(path).c_str());
        platform::print(
            "If you continue, that file will be overwritten.  Do you want to continue (y/N)?\n");
        std::int16_t answer = console::ask_choice('N', 'Y');
        platform::clear_screen();
        if (answer != 'Y') return WriteOutcome::declined;
    }
    std::string text = data_file_text(values, count);
    platform::SafeWriteResult result;
    for (int attempt = 0; attempt < open_attempts; ++attempt) {
        result = platform::replace_file(path, text);
        if (!result.open_failed) break;
    }
    if (result.ok) return WriteOutcome::written;
    if (result.open_failed) {
        // Not fatal: the caller asks for another name.
        platform::print("Error opening data file %s\n.", platform::printable_name(path).c_str());
        platform::print(" %s\n", platform::file_error_text(result.error).c_str());
        return WriteOutcome::open_failed;
    }
    platform::print("Error writing data file %s: %s\n", platform::printable_name(path).c_str(),
                    platform::file_error_text(result.error).c_str());
    platform::print("Press any key to continue\n");
    console::wait_key();
    return WriteOutcome::write_failed;
}

void find_min_max(std::span<const double> values, std::int16_t count, double& minimum,
                  double& maximum) {
    if (count <= 0 || values.empty()) {
        minimum = maximum = 0.0;
        return;
    }
    minimum = maximum = values[0];
    for (std::int16_t i = 1; i < count && static_cast<std::size_t>(i) < values.size(); ++i) {
        double value = values[static_cast<std::size_t>(i)];
        if (value < minimum) minimum = value;
        if (value > maximum) maximum = value;
    }
}

bool file_exists(const std::string& path) {
    // Ordinary files only, as the overwrite question is about them: a device
    // or a directory is not "a filespec you already have".
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void save_components(std::span<const double> first, std::span<const double> second,
                     std::int16_t count, std::int16_t direction) {
    // The saved arrays are the input of the opposite transform.
    direction = static_cast<std::int16_t>(-direction);
    std::string first_name = component_name(direction, 1);
    std::string second_name = component_name(direction, 2);
    platform::clear_screen();
    console::flush_keyboard();
    save_one(first_name, first, count);
    console::flush_keyboard();
    // A power data set has only its first component.
    if (settings::options.coord_system == 3) return;
    save_one(second_name, second, count);
}

std::string component_name(std::int16_t direction, std::int16_t which) {
    bool first = which == 1;
    if (direction == -1) return first ? "Real" : "Imaginary";
    switch (settings::options.coord_system) {
    case 1: return first ? "Real" : "Imaginary";
    case 2: return first ? "Amplitude" : "Phase";
    default: return first ? "Power" : "Phase";
    }
}

}  // namespace datafile
