// Replacing a file safely: the data is written to a temporary file in the
// same directory and renamed over the old one only when every byte was
// written. A symbolic link is followed; a name that is not a regular file
// (a device) is written directly.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct SafeWriteResult {
    bool ok = false;
    bool open_failed = false;  // the file could not be created at all
    int error = 0;             // errno of the failure
};

SafeWriteResult replace_file(const std::string& path, std::string_view contents);

// Removes the temporary file of a save still under way, so that a signal
// that ends the program then leaves nothing half-written behind. Only
// async-signal-safe calls: the signal handlers run it.
void remove_unfinished_file();

// Test seam: the tests run as root, where permissions stop nothing, so a
// failure is injected instead. While set, replace_file fails at that step
// with `error` (a write fails after half of the data went out).
enum class WriteStep { none, create, write, sync, close, rename };
void inject_write_failure(WriteStep step, int error);

}  // namespace platform
