// korvane COMMAND ...: one job from the command line, run without the
// menus. Nothing here waits for a key or touches the terminal's modes;
// results go to files or standard output, messages to standard error.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/arguments.h"

namespace cli {

// The subcommand of that name, or nullptr.
const Subcommand* find_subcommand(std::string_view name);

// The lines "  NAME  summary" of korvane --help.
std::string subcommand_list();

// Runs `command` with the arguments after its name: its help (status 0),
// its job (0 or 1), or status 2 for a usage error. The flags' defaults come
// from the initialization file found for `program_path`.
int run_subcommand(const Subcommand& command, std::span<char* const> arguments,
                   const std::string& program_path);

}  // namespace cli
