// "Reset options": coordinate system, minimum phase amplitude, layout.
#pragma once

namespace commands {

void options_dialogue();

}  // namespace commands
