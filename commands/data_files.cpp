/*
 * Loads a data file and saves result components, with the questions and messages on the text
 * screen. load_data_file returns data only for a file that was read; a refusal comes back empty,
 * and a file that cannot be opened ends the program. For saving, save_components names the
 * components and save_one repeats its prompt according to the outcome write_data_file reports:
 * written and declined end the loop, and a failed open or write asks again. The values stay with
 * the caller throughout, so a retry has them at hand.
 */
#include "commands/data_files.h"

#include <filesystem>
#include <system_error>

#include "console/input.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/typed_line.h"
#include "platform/directory.h"
#include "platform/safe_file.h"
#include "platform/terminal.h"
#include "platform/utf8.h"
#include "transform/fft.h"

namespace commands {
namespace {

// The key comes before the clearing, or the message above it would vanish unread.
void wait_and_clear() {
    platform::print("Press any key to continue\n");
    console::wait_key();
    platform::clear_screen();
}

// Asks until the file is written, the overwrite is declined, or an empty
// line discards the component: after a failed write (a full disk) the data
// is still here, and another name can be tried. The path written, if any.
std::optional<std::string> save_one(const std::string& name, std::span<const double> values,
                                    std::size_t count) {
    for (;;) {
        platform::print("Enter the filespec for the %s data file or <CR> to discard\n",
                        name.c_str());
        std::optional<std::string> line =
            console::read_path_line(platform::max_path_bytes, "name");
        if (!line) continue;  // too long for a path: asked again
        // An empty line is the way to give up a component, so it has to be tested before the path
        // is expanded.
        if (line->empty()) return std::nullopt;
        const std::string path = platform::expand_home(*line);
        const datafile::WriteOutcome outcome = write_data_file(path, values, count);
        // The full path is returned, so the name still points to the same file if the current
        // directory changes later.
        if (outcome == datafile::WriteOutcome::written) return full_path(path);
        // The two failure outcomes match neither test and fall through to the next round of the
        // loop.
        if (outcome == datafile::WriteOutcome::declined) return std::nullopt;
    }
}

}  // namespace

std::optional<datafile::LoadedData> load_data_file(const std::string& path) {
    datafile::ReadResult result = datafile::read_data_file(path);
    const std::string shown = platform::printable_name(path);
    if (result.status == datafile::ReadStatus::open_failed) {
        platform::print("Error opening data file %s\n.", shown.c_str());
        platform::report_system_error("Program aborting", result.error);
        // The exit does not return, so everything below deals with a file that was opened.
        platform::exit_program(255);
    }
    // The refusal waits for a key before the screen is cleared, then hands back nothing, so the
    // caller can carry on without data.
    if (result.status != datafile::ReadStatus::read) {
        platform::print("%s", datafile::refusal_text(result, shown).c_str());
        // The menus keep their 16-bit counts; a larger data set has a way in.
        if (result.status == datafile::ReadStatus::too_many) {
            platform::print("The command line reads up to %zu points (see korvane --help).\n",
                            transform::fft_max_count);
        }
        wait_and_clear();
        return std::nullopt;
    }
    // The file was accepted and only filled up with zeros, so the user is told and the data is
    // still returned.
    if (result.zero_filled()) {
        platform::print("%s", datafile::zero_fill_text(result).c_str());
        wait_and_clear();
    }
    return std::move(result.data);
}

datafile::WriteOutcome write_data_file(const std::string& path, std::span<const double> values,
                                       std::size_t count) {
    // Asked before any writing, so that declining leaves the existing file untouched.
    if (datafile::file_exists(path)) {
        platform::print("WARNING!  You already have a filespec named %s.\n",
                        platform::printable_name(path).c_str());
        platform::print(
            "If you continue, that file will be overwritten.  Do you want to continue (y/N)?\n");
        std::int16_t answer = console::ask_choice('N', 'Y');
        platform::clear_screen();
        // Anything but Y counts as no. Declining also ends the loop in save_one, so no other name
        // is asked for.
        if (answer != 'Y') return datafile::WriteOutcome::declined;
    }
    // The whole text is built in memory first, and save_text then gets it in one piece.
    const platform::SafeWriteResult result =
        datafile::save_text(path, datafile::data_file_text(values, count));
    if (result.ok) return datafile::WriteOutcome::written;
    if (result.open_failed) {
        // Not fatal: the caller asks for another name.
        platform::print("Error opening data file %s\n.", platform::printable_name(path).c_str());
        platform::print(" %s\n", platform::file_error_text(result.error).c_str());
        // No key is awaited here: the screen is not cleared, and the next prompt of save_one
        // appears below the message.
        return datafile::WriteOutcome::open_failed;
    }
    platform::print("Error writing data file %s: %s\n", platform::printable_name(path).c_str(),
                    platform::file_error_text(result.error).c_str());
    platform::print("Press any key to continue\n");
    console::wait_key();
    return datafile::WriteOutcome::write_failed;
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
    // Flushed before each question, so that keys left over from earlier do not answer it.
    console::flush_keyboard();
    // The paths go in component order, but a discarded one leaves no gap: with the first
    // discarded, the second's path is the only entry.
    if (std::optional<std::string> path = save_one(first_name, first, count)) saved.push_back(*path);
    console::flush_keyboard();
    // A power data set has only its first component.
    if (coords == settings::CoordSystem::power) return saved;
    if (std::optional<std::string> path = save_one(second_name, second, count)) saved.push_back(*path);
    return saved;
}

// The direction is that of the transform that will read the files, not the one that made them. The
// default case serves power coordinates.
std::string component_name(transform::Direction direction, int which, settings::CoordSystem coords) {
    const bool first = which == 1;
    if (direction == transform::Direction::forward) return first ? "Real" : "Imaginary";
    switch (coords) {
    case settings::CoordSystem::rectangular: return first ? "Real" : "Imaginary";
    case settings::CoordSystem::polar: return first ? "Amplitude" : "Phase";
    default: return first ? "Power" : "Phase";
    }
}

// Works on the name alone, so the file need not exist: with /data as the current directory,
// "a/../b.dat" gives "/data/b.dat". Symbolic links are not followed. If the current directory
// cannot be found, the error code keeps this from throwing and the path comes back as it was
// given.
std::string full_path(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return path;
    return absolute.lexically_normal().string();
}

}  // namespace commands
