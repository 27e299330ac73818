// Opening and replacing files safely.
//
// Reading opens regular files only, and nothing ever waits on a FIFO put in
// a file's place. A file is replaced by writing a temporary file in the same
// directory and renaming it over the old one only when every byte was
// written, and a save never does more than writing the file would: a
// symbolic link is followed only where the kernel follows it (not a link of
// another owner in a sticky world-writable directory), a file the user could
// not open for writing is refused, and owner, group and mode are kept; where
// a rename cannot keep them (another owner, other hard links) the file is
// written in place. A device is written directly.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The error of a name that is neither a regular file nor, for a save, a
// device: a FIFO, a socket.
constexpr int not_regular_file = -1;
// The reason for an error: "not a regular file", or the system's text.
std::string file_error_text(int error);
// True for the errors of a name that was found but is no regular file (a
// directory, a FIFO, a device), which no further attempt will change.
bool refused_as_not_regular(int error);

// Opens a regular file for reading: its descriptor, or -1 with `error` set
// to the errno of the open, EISDIR for a directory, or not_regular_file.
int open_regular_for_reading(const std::string& path, int& error);

// Opens a file or device to append to (a printer), created with mode 0666
// less the umask when missing, without waiting on a FIFO nobody reads; a
// symbolic link is followed by the save's rule. The descriptor, or -1 with
// `error` set to the errno.
int open_for_append(const std::string& path, int& error);

struct SafeWriteResult {
    bool ok = false;
    bool open_failed = false;  // the file could not be created or opened for writing
    int error = 0;             // errno of the failure, or not_regular_file
};

SafeWriteResult replace_file(const std::string& path, std::string_view contents);

// The same for contents made a piece at a time, so that a large file never
// stands whole in memory: `produce` hands every piece, in order, to the
// sink it is given and returns false as soon as the sink does. It may be
// called twice (once only to count the bytes, where the room for a file
// written in place is reserved first), and must give the same bytes each
// time.
using ContentSink = std::function<bool(std::string_view piece)>;
using ContentProducer = std::function<bool(const ContentSink& sink)>;
SafeWriteResult replace_file_streamed(const std::string& path, const ContentProducer& produce);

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
