// The program's own path: /proc/self/exe, or argv[0] if that fails.
#pragma once

#include <string>

namespace platform {

std::string program_path(const char* argv0);

}  // namespace platform
