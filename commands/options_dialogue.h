// "Reset options": coordinate system, minimum phase amplitude, layout.
#pragma once

#include "settings/settings.h"

namespace commands {

// Shows each of the options, asks for its new value and returns them.
settings::Options options_dialogue(settings::Options options);

}  // namespace commands
