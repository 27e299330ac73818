// The low- and high-pass filter of time-domain data.
#pragma once

#include <cstdint>

namespace transform {

// kind 1 low-pass, any other value high-pass.
void filter_command(std::int16_t kind);

}  // namespace transform
