/*
 * Multiplies two data files and writes the products under a name the user types. Both files are
 * opened as streams and their leading counts compared before the name is asked, so mismatched
 * inputs cost no typing. Each stream is consumed in order, the count first and the values after
 * it. Failures print a message and wait for a key, except a failed allocation in the
 * multiplication, which ends the program.
 */
#include "commands/multiply.h"

#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "commands/file_dialog.h"
#include "console/input.h"
#include "console/keyboard.h"
#include "console/typed_line.h"
#include "datafile/number_stream.h"
#include "platform/directory.h"
#include "platform/file_handle.h"
#include "platform/safe_file.h"
#include "platform/terminal.h"
#include "platform/utf8.h"
#include "transform/multiply.h"

namespace commands {
namespace {

// Holds the message on screen until a key is pressed. Despite the wording of the messages it
// simply returns, so a caller that has to stop must return by itself.
void exit_routine(const char* message) {
    platform::print("%s", message);
    platform::print("Press any key to continue...\n");
    console::wait_key();
}

// Both streams must already be past their counts, so read_product_count has to run on each first.
// After a failed allocation there is no value to return, so this relies on exit_program not coming
// back.
std::vector<double> multiply_values(datafile::TextStream& first, datafile::TextStream& second,
                                    int count) {
    try {
        return transform::read_products(first, second, count);
    } catch (const std::bad_alloc&) {
        platform::print("malloc() error in data_multiply(). Program aborting.\n");
        platform::exit_program(255);
    }
}

// The product file replaces any old one whole, or not at all. A name too
// long for a path (nullopt) is not cut: nothing is written.
void write_products(const std::optional<std::string>& name, const std::vector<double>& products) {
    const std::string path = name ? platform::expand_home(*name) : std::string();
    // An empty path never reaches replace_file. It gets a ready-made result, not ok and open
    // failed with error 0, which leads to the open-failure branch below; the reason line is
    // skipped there because there is no name to show.
    const platform::SafeWriteResult result =
        path.empty() ? platform::SafeWriteResult{false, true, 0}
                     : platform::replace_file(path, transform::product_file_text(products));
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
    // The descriptor goes into the caller's object because the streams built later read through
    // it.
    file.fd = platform::open_regular_for_reading(path, error);
    if (file.fd >= 0) return true;
    platform::print("%s: %s\n", platform::printable_name(path).c_str(),
                    platform::file_error_text(error).c_str());
    return false;
}

}  // namespace

void multiply_command() {
    platform::clear_screen();
    const std::optional<std::string> first = choose_data_file();
    if (!first) return;
    const std::optional<std::string> second = choose_data_file();
    if (!second) return;
    data_multiply(*first, *second);
}

void data_multiply(const std::string& first_path, const std::string& second_path) {
    // Declared before the streams that use them, so they are destroyed after them. Each path gets
    // its own descriptor, so choosing the same file twice still gives two independent reading
    // positions.
    platform::FileDescriptor first_file(-1);
    platform::FileDescriptor second_file(-1);
    // The test stops at the first failure: if the first file cannot be opened the second is not
    // tried, and one reason is printed.
    if (!open_input(first_path, first_file) || !open_input(second_path, second_file)) {
        exit_routine("Error opening data file.  Exiting routine.\n");
        return;
    }
    datafile::TextStream first = datafile::stream_over_descriptor(first_file.fd);
    datafile::TextStream second = datafile::stream_over_descriptor(second_file.fd);
    const std::optional<int> first_count = transform::read_product_count(first);
    const std::optional<int> second_count = transform::read_product_count(second);
    if (!first_count || !second_count) {
        exit_routine("A data file does not begin with a number of points.  Exiting routine.\n");
        return;
    }
    if (*first_count != *second_count) {
        exit_routine("Different size input files.  Exiting routine.\n");
        return;
    }
    // The counts are equal by now, so testing one is enough. Two files that both say 0 pass the
    // comparison above and are stopped here.
    if (*first_count < 1 || *first_count > transform::max_products) {
        platform::print("The data files hold %d points; only 1 to %d can be multiplied.\n",
                        *first_count, transform::max_products);
        exit_routine("Exiting routine.\n");
        return;
    }

    console::flush_keyboard();
    platform::print("Enter filespec for output file\n");
    // Keys typed before the prompt are discarded, mouse buttons let go.
    console::settle_input();
    const std::optional<std::string> name = console::read_path_line(platform::max_path_bytes, "name");
    // The products are complete in memory before write_products starts, so giving an input file's
    // name for the output does not disturb the reading.
    write_products(name, multiply_values(first, second, *first_count));
}

}  // namespace commands
