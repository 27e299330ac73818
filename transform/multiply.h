// Point-by-point product of two data files.
#pragma once

#include <string>

namespace transform {

void multiply_command();
void data_multiply(const std::string& first_path, const std::string& second_path);

}  // namespace transform
