// The low- and high-pass filter command.
#pragma once

#include "commands/save_step.h"
#include "transform/jobs.h"

namespace commands {

SavedFiles filter_command(transform::FilterKind kind);

}  // namespace commands
