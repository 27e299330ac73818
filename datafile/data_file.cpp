#include "datafile/data_file.h"

#include <sys/stat.h>

#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/typed_line.h"
#include "platform/directory.h"
#include "platform/safe_file.h"
#include "platform/terminal.h"
#include "platform/utf8.h"
#include "shell/options.h"

namespace datafile {

namespace {

constexpr int open_attempts = 4;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::size_t skip_blanks(std::string_view text, std::size_t position) {
    while (position < text.size() && is_blank(text[position])) ++position;
    return position;
}

// The rare forms std::from_chars leaves to strtod: hexadecimal numbers and
// values out of the double range (strtod gives infinity or a tiny value).
bool read_with_strtod(std::string_view text, std::size_t& position, double& value) {
    std::size_t end = position;
    while (end < text.size() && !is_blank(text[end])) ++end;
    std::string word(text.substr(position, end - position));
    char* stop = nullptr;
    double result = std::strtod(word.c_str(), &stop);
    if (stop == word.c_str()) return false;
    value = result;
    position += static_cast<std::size_t>(stop - word.c_str());
    return true;
}

// "%d": blanks, an optional sign, decimal digits. A count that does not fit
// an int is as unreadable as one that is not a number.
bool read_count(std::string_view text, std::size_t& position, int& count) {
    std::size_t at = skip_blanks(text, position);
    bool plus = at < text.size() && text[at] == '+';
    if (plus) ++at;
    if (plus && at < text.size() && text[at] == '-') return false;
    auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), count);
    if (error != std::errc()) return false;
    position = static_cast<std::size_t>(end - text.data());
    return true;
}

// The smallest power of two not below count.
long long padded_length(int count) {
    long long n = 1;
    while (n < count) n <<= 1;
    return n;
}

// Everything the file holds. A read error (a directory put in the file's
// place, a failing disk) gives its errno: part of a file must not pass for
// the whole of it.
std::string read_whole_file(std::FILE* file, int& error) {
    std::string text;
    char buffer[16384];
    std::size_t got = 0;
    errno = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    error = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    return text;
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

FileHandle open_for_reading(const std::string& path) {
    int error = 0;
    for (int attempt = 0; attempt < open_attempts; ++attempt) {
        FileHandle file(std::fopen(path.c_str(), "r"));
        if (file) return file;
        error = errno;
    }
    open_failure_fatal(path, error);
}

void refuse_count(const std::string& path) {
    platform::print("Data file %s does not begin with a valid number of points.\n",
                    platform::printable_name(path).c_str());
    platform::print("Press any key to continue\n");
    shell::wait_key();
    platform::clear_screen();
}

void refuse_unreadable(const std::string& path, int error) {
    platform::print("Error reading data file %s: %s\n", platform::printable_name(path).c_str(),
                    std::strerror(error));
    platform::print("Press any key to continue\n");
    shell::wait_key();
    platform::clear_screen();
}

void zero_fill_notice(int count, long long n) {
    platform::print("NOTICE: Number of points in data file is not a power of 2.\n");
    platform::print("The program will zero-fill the %d data points to make a %u point set\n", count,
                    static_cast<unsigned>(n));
    platform::print("Press any key to continue\n");
    shell::wait_key();
    platform::clear_screen();
}

// Asks until the file is written, the overwrite is declined, or an empty
// line discards the component: after a failed write (a full disk) the data
// is still here, and another name can be tried.
void save_one(const std::string& name, std::span<const double> values, std::int16_t count) {
    for (;;) {
        platform::print("Enter the filespec for the %s data file or <CR> to discard\n",
                        name.c_str());
        std::optional<std::string> line =
            console::read_path_line(shell::read_line, platform::max_path_bytes, "name");
        if (!line) continue;  // too long for a path: asked again
        if (line->empty()) return;
        WriteOutcome outcome = write_data_file(platform::expand_home(*line), values, count);
        if (outcome == WriteOutcome::written || outcome == WriteOutcome::declined) return;
    }
}

}  // namespace

bool read_number(std::string_view text, std::size_t& position, double& value) {
    std::size_t at = skip_blanks(text, position);
    std::size_t digits = at;
    if (digits < text.size() && text[digits] == '+') {
        ++digits;  // std::from_chars takes no '+', strtod does
        if (digits < text.size() && text[digits] == '-') return false;
    }
    std::size_t body = digits;
    if (body < text.size() && text[body] == '-') ++body;
    if (body + 1 < text.size() && text[body] == '0' && (text[body + 1] | 0x20) == 'x') {
        std::size_t end = at;
        if (!read_with_strtod(text, end, value)) return false;
        position = end;
        return true;
    }
    double result = 0.0;
    auto [end, error] = std::from_chars(text.data() + digits, text.data() + text.size(), result);
    if (error == std::errc::result_out_of_range) {
        std::size_t strtod_end = at;
        if (!read_with_strtod(text, strtod_end, value)) return false;
        position = strtod_end;
        return true;
    }
    if (error != std::errc()) return false;
    value = result;
    position = static_cast<std::size_t>(end - text.data());
    return true;
}

void append_number(std::string& text, double value) {
    // Precision 6 in the general format gives exactly the digits of "%lg".
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    text.append(buffer, result.ptr);
}

DataText parse_data_text(std::string_view text) {
    DataText parsed;
    std::size_t position = 0;
    int count = 0;
    if (!read_count(text, position, count) || count <= 0) return parsed;
    parsed.count_valid = true;
    parsed.count = count;
    parsed.n = padded_length(count);
    if (parsed.n > max_points) return parsed;
    LoadedData data;
    // Like the one formatted read "%d %lg %lg": a field that does not read
    // stops everything after it, and the missing places stay 0.0.
    bool reading = read_number(text, position, data.header_min) &&
                   read_number(text, position, data.header_max);
    data.values.assign(static_cast<std::size_t>(parsed.n), 0.0);
    for (int i = 0; reading && i < count; ++i) {
        reading = read_number(text, position, data.values[static_cast<std::size_t>(i)]);
    }
    data.n = static_cast<std::int16_t>(parsed.n);
    parsed.data = std::move(data);
    return parsed;
}

std::optional<LoadedData> load_data_file(const std::string& path) {
    std::string text;
    int error = 0;
    {
        FileHandle file = open_for_reading(path);
        text = read_whole_file(file.get(), error);
    }
    if (error != 0) {
        refuse_unreadable(path, error);
        return std::nullopt;
    }
    DataText parsed;
    try {
        parsed = parse_data_text(text);
    } catch (const std::bad_alloc&) {
        allocation_failure_fatal();
    }
    if (!parsed.count_valid) {
        refuse_count(path);
        return std::nullopt;
    }
    if (parsed.n != parsed.count) zero_fill_notice(parsed.count, parsed.n);
    if (!parsed.data) allocation_failure_fatal();  // more than max_points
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
        platform::print(" %s\n", std::strerror(result.error));
        return WriteOutcome::open_failed;
    }
    platform::print("Error writing data file %s: %s\n", platform::printable_name(path).c_str(),
                    std::strerror(result.error));
    platform::print("Press any key to continue\n");
    shell::wait_key();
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
    if (shell::options.coord_system == 3) return;
    save_one(second_name, second, count);
}

std::string component_name(std::int16_t direction, std::int16_t which) {
    bool first = which == 1;
    if (direction == -1) return first ? "Real" : "Imaginary";
    switch (shell::options.coord_system) {
    case 1: return first ? "Real" : "Imaginary";
    case 2: return first ? "Amplitude" : "Phase";
    default: return first ? "Power" : "Phase";
    }
}

}  // namespace datafile
