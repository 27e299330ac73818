#include "transform/power_spectra.h"

namespace transform {

void auto_power_command() {}
void cross_power_command() {}

}  // namespace transform
