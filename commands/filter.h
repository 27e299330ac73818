// The low- and high-pass filter command.
#pragma once

#include "transform/jobs.h"

namespace commands {

void filter_command(transform::FilterKind kind);

}  // namespace commands
