// Auto- and cross-power spectra.
#pragma once

#include "commands/save_step.h"
#include "settings/settings.h"

namespace commands {

SavedFiles auto_power_command(const settings::Options& options);
SavedFiles cross_power_command(const settings::Options& options);

}  // namespace commands
