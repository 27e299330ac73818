// Weak stand-ins for the terminal layer and the options record, so that
// the transform tests link before those modules are in the library. A real
// definition, once present, takes precedence.
#include <cstdarg>

#include "platform/terminal.h"
#include "shell/options.h"

namespace shell {
__attribute__((weak)) Options options;
}

namespace platform {
__attribute__((weak)) void print(const char*, ...) {}
__attribute__((weak)) void clear_screen() {}
}  // namespace platform
