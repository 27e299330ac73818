// The low- and high-pass filter command.
#pragma once

#include "commands/save_step.h"
#include "settings/settings.h"
#include "transform/jobs.h"

namespace commands {

SavedFiles filter_command(const settings::Options& options, transform::FilterKind kind);

}  // namespace commands
