/*
 * Carries data files between disk and memory through dialogues on the text screen. A load runs
 * from the file selection through load_data_file, which shows refusals and notices, to
 * data_or_abort, which ends the program if the file could not be opened. A save names each
 * component as the opposite transform would read it, then passes the prompts and a callback that
 * makes the file's text to the typed-name dialogue. Nothing is kept here between calls: results
 * travel in the return values.
 */
#include "commands/data_file_dialogues.h"

#include "commands/file_dialog.h"
#include "console/input.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "platform/exit_status.h"
#include "platform/printer.h"
#include "platform/safe_file.h"
#include "platform/terminal.h"
#include "platform/utf8.h"
#include "transform/fft.h"

namespace commands {
namespace {

void wait_and_clear() {
    platform::print("Press any key to continue\n");
    console::wait_key();
    platform::clear_screen();
}

std::optional<std::string> save_one(const std::string& component, std::span<const double> values,
                                    std::size_t count) {
    // The text is made by a callback, so the dialogue can ask for it when it has a name. The
    // lambda refers to this call's arguments and must not outlive it.
    return save_under_typed_name(data_file_texts(component),
                                 [&] { return datafile::data_file_text(values, count); });
}

}  // namespace

// A data file's save: asked again until the file is written, the overwrite
// is declined, or an empty line discards the component (after a failed
// write, a full disk, the data is still here and another name can be tried).
SaveTexts data_file_texts(const std::string& component) {
    SaveTexts texts;
    texts.prompt = "Enter the filespec for the " + component + " data file or <CR> to discard\n";
    texts.ask_again = true;
    texts.ask_overwrite = true;
    texts.attempts = 4;
    texts.open_failed = "Error opening data file %s\n.\n";
    texts.write_failed = "Error writing data file %s.\n";
    texts.key_line = "Press any key to continue\n";
    texts.key_after_open_failure = false;
    return texts;
}

LoadResult load_data_file(const std::string& path) {
    datafile::ReadResult result = datafile::read_data_file(path);
    // For messages only; the file itself is opened under the unchanged path.
    const std::string shown = platform::printable_name(path);
    if (result.status == datafile::ReadStatus::open_failed) {
        platform::print("Error opening data file %s\n.", shown.c_str());
        // No key is awaited here, because data_or_abort answers the unopened mark by ending the
        // program.
        return {std::nullopt, true, result.error};
    }
    if (result.status != datafile::ReadStatus::read) {
        platform::print("%s", datafile::refusal_text(result, shown).c_str());
        if (result.error != 0) console::print_reason(platform::file_error_text(result.error));
        // The menus keep their 16-bit counts; a larger data set has a way in.
        if (result.status == datafile::ReadStatus::too_many) {
            platform::print("The command line reads up to %zu points (see korvane --help).\n",
                            transform::fft_max_count);
        }
        wait_and_clear();
        // The mark unopened stays false, so data_or_abort returns no data and the program goes on.
        return {};
    }
    // Zero fill is a notice, not a refusal: after the key the data is returned as usual.
    if (result.zero_filled()) {
        platform::print("%s", datafile::zero_fill_text(result).c_str());
        wait_and_clear();
    }
    return {std::move(result.data)};
}

std::optional<datafile::LoadedData> data_or_abort(LoadResult result) {
    if (result.unopened) {
        platform::report_system_error("Program aborting", result.error);
        platform::exit_program(platform::exit_aborted);
    }
    return std::move(result.data);
}

std::optional<datafile::LoadedData> choose_and_load_data_file() {
    // Both an aborted selection and a refused file come back empty, so a caller cannot tell them
    // apart.
    const std::optional<std::string> path = choose_data_file();
    if (!path) return std::nullopt;
    return data_or_abort(load_data_file(*path));
}

SavedFiles save_components(std::span<const double> first, std::span<const double> second,
                           std::size_t count, transform::Direction made_by,
                           settings::CoordSystem coords) {
    // The saved arrays are the input of the opposite transform.
    const transform::Direction input_of = transform::opposite(made_by);
    const std::string first_name = component_name(input_of, 1, coords);
    const std::string second_name = component_name(input_of, 2, coords);
    SavedFiles saved;
    platform::clear_screen();
    // Keys pressed during the computation must not be taken as an answer to the file name prompt.
    console::flush_keyboard();
    // A discarded component adds no path but does not end the save: the second is still asked for.
    if (std::optional<std::string> path = save_one(first_name, first, count)) saved.push_back(*path);
    console::flush_keyboard();
    // A power data set has only its first component.
    if (coords == settings::CoordSystem::power) return saved;
    if (std::optional<std::string> path = save_one(second_name, second, count)) saved.push_back(*path);
    return saved;
}

// For forward input the coordinates do not matter, as time data is always real and imaginary. Any
// number other than 1 counts as the second component.
std::string component_name(transform::Direction direction, int which, settings::CoordSystem coords) {
    const bool first = which == 1;
    if (direction == transform::Direction::forward) return first ? "Real" : "Imaginary";
    switch (coords) {
    case settings::CoordSystem::rectangular: return first ? "Real" : "Imaginary";
    case settings::CoordSystem::polar: return first ? "Amplitude" : "Phase";
    default: return first ? "Power" : "Phase";
    }
}

std::string printer_destination() {
    const std::string target = platform::printer_target();
    // A command must stay as it is, since full_path would treat it as a file name and put a
    // directory before it.
    return target[0] == '|' ? target : full_path(target);
}

}  // namespace commands
