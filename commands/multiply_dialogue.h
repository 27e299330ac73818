// The multiply command: the product of two chosen data files, point by
// point, saved under a typed name.
#pragma once

#include <optional>
#include <string>

#include "commands/save_step.h"

namespace commands {

SavedFiles multiply_command();
// The product of the two files, saved under a typed name: the full path
// written, or none after the message and a key.
std::optional<std::string> data_multiply(const std::string& first_path, const std::string& second_path);

}  // namespace commands
