// Start-up: the initialization file read into the program-wide settings,
// the mouse check, and the graphics settings the screen charts use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"

namespace shell {

// "/opt/tools.v2/prog.exe" -> "/opt/tools.v2/prog.CNF": the program's
// file name cut after its first '.', "CNF" appended; a name without any
// '.' gets ".CNF" appended. A '.' in a directory never cuts the path.
std::string init_file_name(std::string_view program_path);

// Where start-up looks for the initialization file, in order: beside the
// program (init_file_name), korvane.cnf in the current directory,
// $XDG_CONFIG_HOME/korvane/korvane.cnf (or ~/.config/korvane/korvane.cnf),
// and the copy installed with the program: /etc/korvane.cnf for the
// program in /usr/bin, else share/korvane/korvane.cnf of its prefix.
std::vector<std::string> init_file_places(std::string_view program_path);

// The one formatted read "%lg %d %d %lg %d %d": the first missing or bad
// value stops the read, and it and every later field stay 0.
settings::Options parse_options(std::string_view text);

// The first initialization file found among init_file_places (each place
// tried four times; only a regular file counts), read: no options when
// there is none, with the error of the first place where a file is but
// cannot be opened (no permission, a loop of links), else of the last one.
struct InitFileRead {
    std::optional<settings::Options> options;
    std::string first_place;  // the file beside the program, which messages name
    std::string place;        // the file read; empty when none was found
    std::vector<std::string> places;  // every place tried, in order
    int error = 0;
};
InitFileRead read_init_file(std::string_view program_path);

// The values of the initialization file shipped with the program
// (korvane.cnf of the source tree, read when the build is configured):
// what the command line uses when no place holds a file.
settings::Options shipped_options();
const char* shipped_init_text();

// A place as a path that names it from anywhere ("korvane.cnf" with the
// current directory before it); an empty one stays empty.
std::string absolute_place(const std::string& place);

// "A, B, C or D": the places, for a message that names every one.
std::string places_text(const std::vector<std::string>& places);

// Reads the first initialization file found among init_file_places (each
// place tried four times; only a regular file counts) into
// settings::options, runs the mouse check, probes video.
// None found: the fatal message, which names the file beside the program
// and then every place tried, and exit status 255.
void load_options(std::string_view program_path);

// The graphics settings of an adapter code: graphics_mode 0 for one
// without graphics.
settings::GraphicsSettings graphics_of(std::int16_t adapter_code);

// Sets the graphics settings from the adapter code; returns the code.
std::int16_t probe_video();

}  // namespace shell
