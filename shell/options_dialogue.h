// "Reset options": coordinate system, minimum phase amplitude, layout.
#pragma once

namespace shell {

void options_dialogue();

}  // namespace shell
