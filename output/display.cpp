#include "output/display.h"

namespace output {

void display_data_file(std::int16_t) {}

}  // namespace output
