// A job's refusal as the menus say it: its message, then the key that ends
// the routine.
#pragma once

#include "transform/refusals.h"

namespace commands {

// Tells the refusal and waits for the key: true when there is one.
bool refused(const transform::Refused& refusal);

}  // namespace commands
