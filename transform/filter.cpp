#include "transform/filter.h"

namespace transform {

void filter_command(std::int16_t) {}

}  // namespace transform
