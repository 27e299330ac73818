/*
 * Finds the running executable through a /proc link, with the caller's argument as fallback.
 */
#include "platform/program_path.h"

#include <limits.h>
#include <unistd.h>

#include <vector>

namespace platform {

std::string program_path(const char* argv0) {
    std::vector<char> buffer(PATH_MAX + 1);
    // readlink writes no terminating null, so the returned length bounds the string.
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length > 0) return std::string(buffer.data(), static_cast<std::size_t>(length));
    return argv0 != nullptr ? std::string(argv0) : std::string();
}

}  // namespace platform
