#include "commands/multiply_dialogue.h"

#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "commands/file_dialog.h"
#include "commands/refusal_dialogue.h"
#include "commands/save_step.h"
#include "console/input.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "datafile/number_stream.h"
#include "platform/exit_status.h"
#include "platform/file_handle.h"
#include "platform/safe_file.h"
#include "platform/terminal.h"
#include "platform/utf8.h"
#include "datafile/product_file.h"
#include "transform/multiply.h"

namespace commands {
namespace {

void exit_routine(const char* message) {
    platform::print("%s", message);
    platform::print("Press any key to continue...\n");
    console::wait_key();
}

std::vector<double> multiply_values(datafile::TextStream& first, datafile::TextStream& second,
                                    int count) {
    try {
        return transform::read_products(first, second, count);
    } catch (const std::bad_alloc&) {
        platform::print("malloc() error in data_multiply(). Program aborting.\n");
        platform::exit_program(platform::exit_aborted);
    }
}

// The product file replaces any old one whole, or not at all. The name is
// asked once: keys typed before the prompt are discarded, mouse buttons
// let go; an empty name or one too long for a path (never cut) is not
// written, as a name that cannot be opened.
SaveTexts product_file_texts() {
    SaveTexts texts;
    texts.prompt = "Enter filespec for output file\n";
    texts.name_in_reason = true;
    texts.open_failed = "Error opening output file.  Exiting routine.\n";
    texts.write_failed = "Error writing output file.  Exiting routine.\n";
    texts.key_line = "Press any key to continue...\n";
    texts.before_prompt = console::flush_keyboard;
    texts.after_prompt = console::settle_input;
    return texts;
}

// An input opened for reading: a regular file, never waited on. Says why
// when it cannot be.
bool open_input(const std::string& path, platform::FileDescriptor& file, int& error) {
    file.fd = platform::open_regular_for_reading(path, error);
    return file.fd >= 0;
}

}  // namespace

SavedFiles multiply_command() {
    platform::clear_screen();
    const std::optional<std::string> first = choose_data_file();
    if (!first) return {};
    const std::optional<std::string> second = choose_data_file();
    if (!second) return {};
    const std::optional<std::string> saved = data_multiply(*first, *second);
    if (!saved) return {};
    return {*saved};
}

std::optional<std::string> data_multiply(const std::string& first_path, const std::string& second_path) {
    platform::FileDescriptor first_file(-1);
    platform::FileDescriptor second_file(-1);
    int error = 0;
    if (!open_input(first_path, first_file, error) || !open_input(second_path, second_file, error)) {
        const std::string& failed = first_file.fd < 0 ? first_path : second_path;
        platform::print("Error opening data file.  Exiting routine.\n");
        console::print_reason(platform::printable_name(failed) + ": " + platform::file_error_text(error));
        exit_routine("");
        return std::nullopt;
    }
    datafile::TextStream first = datafile::stream_over_descriptor(first_file.fd);
    datafile::TextStream second = datafile::stream_over_descriptor(second_file.fd);
    const std::optional<int> first_count = datafile::read_product_count(first);
    const std::optional<int> second_count = datafile::read_product_count(second);
    if (refused(transform::check_product_counts(first_count, second_count, transform::max_products)))
        return std::nullopt;
    return save_under_typed_name(product_file_texts(), [&] {
        return datafile::product_file_text(multiply_values(first, second, *first_count));
    });
}

}  // namespace commands
