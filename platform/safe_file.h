// Opening and replacing files safely.
//
// Reading opens regular files only, and nothing ever waits on a FIFO put in
// a file's place. A file is replaced by writing a temporary file in the same
// directory (unnamed where the file system can, so that not even SIGKILL
// leaves it behind) and renaming it over the old one only when every byte
// was written, and a save never does more than writing the file would: a
// symbolic link anywhere on the path is followed only where the kernel's
// shared-directory rule would follow it (not a link of another owner in a
// sticky world-writable directory), a file the user could not open for
// writing is refused, and owner, group and mode are kept; where a rename
// cannot keep them (another owner, other hard links) the file is rewritten
// in place, parallel writers taking turns, with the old contents kept aside
// until the new ones are complete. A device is written directly.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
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

// Writes all of `data` to a descriptor (standard output): resumed after
// short writes and interruptions, and waiting where a non-blocking
// descriptor is full; false with errno set (EPIPE for a closed pipe).
bool write_fully(int fd, std::string_view data);

// What a name stands for, to tell whether two names are one file: the
// device and inode of what is there (the links on the path followed by the
// save's rule), or for a name not there yet, its directory's with the name
// in it. Empty where the path leads nowhere (a missing directory, a link
// that is not followed).
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;      // the last name, for a file not there yet
    bool exists = false;
    bool regular = false;  // a regular file (not a device, a FIFO, a directory)
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> file_identity(const std::string& path);
// The same for an open descriptor (standard input).
std::optional<FileIdentity> descriptor_identity(int fd);

// Creates a file that is not there yet (mode 0666 less the umask), the
// links on its path followed by the save's rule: its descriptor, or -1
// with `error` set to the errno (EEXIST when the name is taken).
int create_new_file(const std::string& path, int& error);

// Removes the named temporary file of a save still under way, so that a
// signal that ends the program then leaves nothing half-written behind.
// Only async-signal-safe calls: the signal handlers run it.
void remove_unfinished_file();

// For a one-job run (the command line): every signal that would end the
// program removes the unfinished file first and then ends it as the signal
// would; SIGPIPE is ignored, so that a closed pipe is a write's error.
// Signals ignored when the program started stay ignored.
void prepare_command_line_signals();

// Test seam: the tests run as root, where permissions stop nothing, so a
// failure is injected instead. While set, replace_file fails at that step
// with `error` (a write fails after half of the data went out; `rewrite`
// is the write over the old contents of a file written in place).
enum class WriteStep { none, create, write, sync, close, rename, rewrite };
void inject_write_failure(WriteStep step, int error);
// Test seam: while set, no file is made unnamed (O_TMPFILE), as on a file
// system that has no such files.
void refuse_unnamed_files(bool refuse);

}  // namespace platform
