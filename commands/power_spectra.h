// Auto- and cross-power spectra.
#pragma once

namespace commands {

void auto_power_command();
void cross_power_command();

}  // namespace commands
