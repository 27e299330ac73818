// The subcommands, a group of them to a file: each row names the command's
// flags and its run function, which stand beside it in that file. A new
// command is a row in its group; a new group is a file and a line here and
// in cli/command_line.cpp.
#pragma once

#include <span>

#include "cli/arguments.h"

namespace cli {

// forward, inverse, autopower, crosspower, correlate (cli/spectral_commands.cpp)
std::span<const Subcommand> spectral_subcommands();
// psd, csd, coherence, spectrogram, peaks (cli/spectra_commands.cpp)
std::span<const Subcommand> spectra_subcommands();
// lowpass, highpass (cli/filter_commands.cpp)
std::span<const Subcommand> filter_subcommands();
// multiply (cli/product_command.cpp)
std::span<const Subcommand> product_subcommands();
// hpgl, chart (cli/picture_commands.cpp)
std::span<const Subcommand> picture_subcommands();
// plot (cli/plot_command.cpp)
std::span<const Subcommand> plot_subcommands();
// list, import, export (cli/file_commands.cpp)
std::span<const Subcommand> file_subcommands();

}  // namespace cli
