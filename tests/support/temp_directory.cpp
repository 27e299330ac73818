/*
 * Creates a uniquely named directory and removes its tree on destruction; an empty path marks an
 * object that owns none.
 */
#include "support/temp_directory.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace testsupport {

TempDir::TempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path = pattern;
}

TempDir::~TempDir() {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// Clearing the source's path explicitly keeps its destructor from removing the directory now owned
// here.
TempDir::TempDir(TempDir&& other) noexcept : path(std::move(other.path)) { other.path.clear(); }

}  // namespace testsupport
