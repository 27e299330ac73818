// The forward and inverse transform commands and the correlation.
#pragma once

#include <cstdint>

namespace transform {

void transform_command(std::int16_t direction);
void correlation_command();

}  // namespace transform
