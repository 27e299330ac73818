// Auto- and cross-power spectra.
#pragma once

#include "commands/save_step.h"

namespace commands {

SavedFiles auto_power_command();
SavedFiles cross_power_command();

}  // namespace commands
