// The multiply command: the product of two chosen data files, point by
// point, saved under a typed name.
#pragma once

#include <string>

namespace commands {

void multiply_command();
void data_multiply(const std::string& first_path, const std::string& second_path);

}  // namespace commands
