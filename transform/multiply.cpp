#include "transform/multiply.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <vector>

#include "console/input.h"
#include "console/keyboard.h"
#include "console/typed_line.h"
#include "datafile/data_file.h"
#include "datafile/file_dialog.h"
#include "datafile/number_stream.h"
#include "platform/directory.h"
#include "platform/file_handle.h"
#include "platform/safe_file.h"
#include "platform/terminal.h"
#include "platform/utf8.h"

namespace transform {
namespace {

void exit_routine(const char* message) {
    platform::print("%s", message);
    platform::print("Press any key to continue...\n");
    console::wait_key();
}

// One input's values. Once a read has failed the file counts as ended: a
// failed "%lf" may have taken the start of a word ("n" of "n5"), and the
// number after it must not come back.
struct ValueReader {
    datafile::TextStream& stream;
    double last = 0.0;  // stands for every value after the end
    bool ended = false;
};

double next_value(ValueReader& reader) {
    double value = 0.0;
    if (!reader.ended && datafile::stream_scan_double(reader.stream, value)) {
        reader.last = value;
    } else {
        reader.ended = true;
    }
    return reader.last;
}

void append_formatted(std::string& text, const char* format, auto... values) {
    const int length = std::snprintf(nullptr, 0, format, values...);
    const std::size_t at = text.size();
    text.resize(at + static_cast<std::size_t>(length) + 1);
    std::snprintf(text.data() + at, static_cast<std::size_t>(length) + 1, format, values...);
    text.resize(at + static_cast<std::size_t>(length));
}

std::vector<double> multiply_values(datafile::TextStream& first, datafile::TextStream& second,
                                    int count) {
    try {
        return read_products(first, second, count);
    } catch (const std::bad_alloc&) {
        platform::print("malloc() error in data_multiply(). Program aborting.\n");
        platform::exit_program(255);
    }
}

// The product file replaces any old one whole, or not at all. A name too
// long for a path (nullopt) is not cut: nothing is written.
void write_products(const std::optional<std::string>& name, const std::vector<double>& products) {
    const std::string path = name ? platform::expand_home(*name) : std::string();
    const platform::SafeWriteResult result =
        path.empty() ? platform::SafeWriteResult{false, true, 0}
                     : platform::replace_file(path, product_file_text(products));
    if (result.ok) return;
    if (result.open_failed) {
        if (!path.empty()) {
            platform::print("%s: %s\n", platform::printable_name(path).c_str(),
                            platform::file_error_text(result.error).c_str());
        }
        exit_routine("Error opening output file.  Exiting routine.\n");
        return;
    }
    platform::print("Error writing output file %s: %s\n", platform::printable_name(path).c_str(),
                    platform::file_error_text(result.error).c_str());
    exit_routine("Exiting routine.\n");
}

// An input opened for reading: a regular file, never waited on. Says why
// when it cannot be.
bool open_input(const std::string& path, platform::FileDescriptor& file) {
    int error = 0;
    file.fd = platform::open_regular_for_reading(path, error);
    if (file.fd >= 0) return true;
    platform::print("%s: %s\n", platform::printable_name(path).c_str(),
                    platform::file_error_text(error).c_str());
    return false;
}

}  // namespace

std::optional<int> read_product_count(datafile::TextStream& stream) {
    // "%d %*f %*f": the count (a plain integer, as the data-file reader
    // takes it), the minimum and maximum skipped.
    int count = 0;
    if (!datafile::stream_read_count(stream, count)) return std::nullopt;
    double skipped = 0.0;
    if (datafile::stream_scan_double(stream, skipped)) datafile::stream_scan_double(stream, skipped);
    return count;
}

std::vector<double> read_products(datafile::TextStream& first, datafile::TextStream& second,
                                  int count) {
    std::vector<double> products(static_cast<std::size_t>(count));
    ValueReader first_values{first};
    ValueReader second_values{second};
    for (double& product : products) {
        const double a = next_value(first_values);
        product = a * next_value(second_values);
    }
    return products;
}

std::string product_file_text(const std::vector<double>& products) {
    const auto count = static_cast<std::int16_t>(products.size());
    double minimum = 0.0;
    double maximum = 0.0;
    datafile::find_min_max(products, count, minimum, maximum);
    std::string text;
    append_formatted(text, "%d %f %f\n", static_cast<int>(count), minimum, maximum);
    for (double product : products) append_formatted(text, "%f\n", product);
    return text;
}

void multiply_command() {
    platform::clear_screen();
    const std::optional<std::string> first = datafile::choose_data_file();
    if (!first) return;
    const std::optional<std::string> second = datafile::choose_data_file();
    if (!second) return;
    data_multiply(*first, *second);
}

void data_multiply(const std::string& first_path, const std::string& second_path) {
    platform::FileDescriptor first_file(-1);
    platform::FileDescriptor second_file(-1);
    if (!open_input(first_path, first_file) || !open_input(second_path, second_file)) {
        exit_routine("Error opening data file.  Exiting routine.\n");
        return;
    }
    datafile::TextStream first = datafile::stream_over_descriptor(first_file.fd);
    datafile::TextStream second = datafile::stream_over_descriptor(second_file.fd);
    const std::optional<int> first_count = read_product_count(first);
    const std::optional<int> second_count = read_product_count(second);
    if (!first_count || !second_count) {
        exit_routine("A data file does not begin with a number of points.  Exiting routine.\n");
        return;
    }
    if (*first_count != *second_count) {
        exit_routine("Different size input files.  Exiting routine.\n");
        return;
    }
    if (*first_count < 1 || *first_count > max_products) {
        platform::print("The data files hold %d points; only 1 to %d can be multiplied.\n",
                        *first_count, max_products);
        exit_routine("Exiting routine.\n");
        return;
    }

    console::flush_keyboard();
    platform::print("Enter filespec for output file\n");
    // Keys typed before the prompt are discarded, mouse buttons let go.
    console::settle_input();
    const std::optional<std::string> name = console::read_path_line(platform::max_path_bytes, "name");
    write_products(name, multiply_values(first, second, *first_count));
}

}  // namespace transform
