#include "transform/multiply.h"

namespace transform {

void multiply_command() {}
void data_multiply(const std::string&, const std::string&) {}

}  // namespace transform
