// Typed lines that name files: read into stores sized for the platform, and
// never cut. A line longer than its store is not taken, and the user is told.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "console/input.h"

namespace console {

// One line of at most `capacity` bytes. A longer line is refused with
// "That <what> is too long (at most <capacity> bytes).": nullopt.
std::optional<std::string> read_bounded_line(std::size_t capacity, const char* what,
                                             InputFrom from = InputFrom::input_mode);

// The same for a typed path, which must also fit once a leading "~/" stands
// for $HOME. The line is returned as typed.
std::optional<std::string> read_path_line(std::size_t capacity, const char* what,
                                          InputFrom from = InputFrom::input_mode);

}  // namespace console
