// The data-file dialogues of every command: loading a chosen file with its
// refusals and notice on the screen, and saving result components under
// typed names.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "commands/save_step.h"
#include "datafile/data_file.h"
#include "settings/settings.h"
#include "transform/pipeline.h"

namespace commands {

// How loading a data file ended: its data, refused (after its message and
// a key), or not opened at all (after its message; `error` says why).
struct LoadResult {
    std::optional<datafile::LoadedData> data;
    bool unopened = false;
    int error = 0;
};

// Reads a data file of at most 4096 points. A refused file gets its message
// and a key; the zero-fill notice gets a key.
LoadResult load_data_file(const std::string& path);

// What every command does with a load: a file that cannot be opened at all
// ends the program (the reason on standard error, status 255); otherwise
// the data, or nothing when the file was refused.
std::optional<datafile::LoadedData> data_or_abort(LoadResult result);

// What a data file's save asks and says, for the named component.
SaveTexts data_file_texts(const std::string& component);

// The file selection, then the file chosen loaded; empty when the user
// aborted the selection or the file was refused.
std::optional<datafile::LoadedData> choose_and_load_data_file();

// Asks for one output name per component (one only for power) and writes
// `count` values of each; `made_by` is the direction of the transform that
// produced them, whose opposite names the components.
SavedFiles save_components(std::span<const double> first, std::span<const double> second,
                           std::size_t count, transform::Direction made_by,
                           settings::CoordSystem coords);

// "Real", "Imaginary", "Amplitude", "Phase" or "Power": component `which`
// (1 or 2) of the input of a transform in `direction`.
std::string component_name(transform::Direction direction, int which, settings::CoordSystem coords);

// Where listings go, for the note: the printer file's full path, or the
// "|command" they are piped into.
std::string printer_destination();

}  // namespace commands
