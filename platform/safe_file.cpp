#include "platform/safe_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>

#include "platform/file_handle.h"

namespace platform {

namespace {

// The named temporary file of the save under way (a directory descriptor
// and a name in it), in plain static storage for remove_unfinished_file.
char unfinished_name[256] = {};
volatile sig_atomic_t unfinished_directory = -1;

void note_unfinished(int directory, const std::string& name) {
    if (name.size() >= sizeof unfinished_name) return;
    std::memcpy(unfinished_name, name.c_str(), name.size() + 1);
    unfinished_directory = directory;
}

void clear_unfinished() { unfinished_directory = -1; }

WriteStep failing_step = WriteStep::none;
int failing_error = 0;
bool unnamed_refused = false;

// True (with errno set) when the test seam makes this step fail.
bool injected(WriteStep step) {
    if (failing_step != step) return false;
    errno = failing_error;
    return true;
}

// The signals that end the program, held off while a name is created,
// linked or renamed, and while a file is rewritten in place, so that none
// can leave a name or half a file behind.
sigset_t exit_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                              SIGPROF, SIGXCPU, SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT}) {
        sigaddset(&set, signal_number);
    }
    return set;
}

struct HeldExitSignals {
    sigset_t previous;
    HeldExitSignals() {
        const sigset_t set = exit_signals();
        pthread_sigmask(SIG_BLOCK, &set, &previous);
    }
    ~HeldExitSignals() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    HeldExitSignals(const HeldExitSignals&) = delete;
    HeldExitSignals& operator=(const HeldExitSignals&) = delete;
};

// Closes now, so that the result of close can be checked.
bool close_checked(FileDescriptor& file) {
    int result = ::close(file.fd);
    file.fd = -1;
    return result == 0 && !injected(WriteStep::close);
}

SafeWriteResult failure(bool open_failed) { return SafeWriteResult{false, open_failed, errno}; }
SafeWriteResult success() { return SafeWriteResult{true, false, 0}; }

// ---------------------------------------------------------------------------
// Where a path leads.

// The directory a file is in, held open, and the file's name in it: what
// a path leads to once every symbolic link on it was followed by the rule
// below. Every later call works from the descriptor, so a link swapped in
// after the walk changes nothing.
struct Place {
    FileDescriptor directory;  // O_PATH
    std::string name;          // one component
    bool descriptor_link = false;  // a /proc link to an open file, opened by following it
    int open_flags() const { return descriptor_link ? 0 : O_NOFOLLOW; }
};

int open_directory(int at, const char* name) {
    return ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The kernel's rule for a symbolic link in a shared directory (the
// fs.protected_symlinks rule, on by default): in a sticky world-writable
// directory only a link of the user or of the directory's owner is followed,
// so that a link planted in /tmp by someone else cannot pick the file that
// is written. It holds here for every link on the path, whatever the
// system's setting.
bool may_follow(int directory, const struct stat& link_info) {
    struct stat info {};
    if (::fstat(directory, &info) != 0) return false;
    const bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
    return !shared || link_info.st_uid == ::geteuid() || link_info.st_uid == info.st_uid;
}

// A link of /proc (/dev/stdout leads to /proc/self/fd/1) whose target is no
// name there ("pipe:[123]") leads to a file the program already has open:
// only the kernel can follow it, and nobody else can have planted it.
// (/proc/self, whose target "4321" is a name in /proc, is followed as text.)
bool is_descriptor_link(int directory, const std::string& target) {
    struct statfs file_system {};
    struct stat info {};
    return !target.starts_with('/') && ::fstatfs(directory, &file_system) == 0 &&
           file_system.f_type == PROC_SUPER_MAGIC &&
           ::fstatat(directory, target.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0;
}

void push_components(std::deque<std::string>& components, const std::string& path) {
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    // "name/" must be a directory: its last component is then ".".
    if (!path.empty() && path.back() == '/') parts.push_back(".");
    components.insert(components.begin(), parts.begin(), parts.end());
}

bool read_link(int directory, const std::string& name, const struct stat& info, std::string& target) {
    target.assign(static_cast<std::size_t>(info.st_size) + 256, '\0');
    const ssize_t length = ::readlinkat(directory, name.c_str(), target.data(), target.size());
    if (length < 0) return false;
    target.resize(static_cast<std::size_t>(length));
    return true;
}

// Walks the path a component at a time as the kernel would, following each
// symbolic link only by the shared-directory rule (EACCES otherwise).
std::optional<Place> find_place(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    FileDescriptor directory(open_directory(AT_FDCWD, path.starts_with('/') ? "/" : "."));
    if (directory.fd < 0) return std::nullopt;
    std::deque<std::string> components;
    push_components(components, path);
    if (components.empty()) components.push_back(".");  // "/"
    int links = 0;
    while (!components.empty()) {
        std::string component = std::move(components.front());
        components.pop_front();
        const bool last = components.empty();
        if (!last && (component == "." || component == "..")) {
            if (component == "..") directory = FileDescriptor(open_directory(directory.fd, ".."));
            if (directory.fd < 0) return std::nullopt;
            continue;
        }
        struct stat info {};
        if (::fstatat(directory.fd, component.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (last && errno == ENOENT) return Place{std::move(directory), component, false};
            return std::nullopt;
        }
        if (S_ISLNK(info.st_mode)) {
            if (++links > 40) {
                errno = ELOOP;
                return std::nullopt;
            }
            if (!may_follow(directory.fd, info)) {
                errno = EACCES;
                return std::nullopt;
            }
            std::string target;
            if (!read_link(directory.fd, component, info, target)) return std::nullopt;
            if (is_descriptor_link(directory.fd, target)) {
                if (last) return Place{std::move(directory), component, true};
                errno = ENOTDIR;
                return std::nullopt;
            }
            if (target.empty()) {
                errno = ENOENT;
                return std::nullopt;
            }
            if (target.starts_with('/')) directory = FileDescriptor(open_directory(AT_FDCWD, "/"));
            if (directory.fd < 0) return std::nullopt;
            push_components(components, target);
            continue;
        }
        if (last) return Place{std::move(directory), component, false};
        if (!S_ISDIR(info.st_mode)) {
            errno = ENOTDIR;
            return std::nullopt;
        }
        FileDescriptor next(open_directory(directory.fd, component.c_str()));
        if (next.fd < 0) {
            // Made a link since the look: look again (the rule then applies).
            if ((errno == ELOOP || errno == ENOTDIR) && ++links <= 40) {
                components.push_front(component);
                continue;
            }
            return std::nullopt;
        }
        directory = std::move(next);
    }
    errno = ENOENT;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Writing.

// Writes one piece, resuming after short writes and interruptions.
bool write_piece(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Writes every piece of the contents; `size` counts the bytes.
bool write_all(int fd, const ContentProducer& produce, off_t& size) {
    size = 0;
    if (failing_step == WriteStep::write) {
        produce([fd](std::string_view piece) {
            (void)!::write(fd, piece.data(), piece.size() / 2);
            return false;
        });
        errno = failing_error;
        return false;
    }
    return produce([fd, &size](std::string_view piece) {
        if (!write_piece(fd, piece)) return false;
        size += static_cast<off_t>(piece.size());
        return true;
    });
}

// Copies `size` bytes from the start of one file to the start of another.
// With `cut_short` set (the test seam) it fails half-way, as a disk that
// fails in the middle of a rewrite would.
bool copy_contents(int from, int to, off_t size, bool cut_short = false) {
    char buffer[65536];
    off_t done = 0;
    const off_t stop = cut_short ? size / 2 : size;
    while (done < stop) {
        const auto wanted = static_cast<std::size_t>(std::min<off_t>(stop - done, sizeof buffer));
        const ssize_t got = ::pread(from, buffer, wanted, done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = EIO;  // the file was shortened under us
            return false;
        }
        for (ssize_t put = 0; put < got;) {
            const ssize_t written = ::pwrite(to, buffer + put, static_cast<std::size_t>(got - put), done + put);
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) return false;
            put += written;
        }
        done += got;
    }
    if (cut_short) errno = failing_error;
    return !cut_short;
}

// A device takes the data as it comes; there is nothing to rename over.
SafeWriteResult write_to_device(FileDescriptor& file, const ContentProducer& contents) {
    off_t size = 0;
    if (!write_all(file.fd, contents, size)) return failure(false);
    if (!close_checked(file)) return failure(false);
    return success();
}

// A hidden name beside the target, so the file list never shows it.
std::string hidden_name(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    auto seed = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
    unsigned long tag = seed ^ (static_cast<unsigned long>(::getpid()) << 20) ^ (counter++ * 2654435761u);
    std::string name(1, '.');
    name.append(target, 0, 200).append(1, '.').append(std::to_string(tag % 1000000007ul)).append(".tmp");
    return name;
}

// A file with no name in `directory` (O_TMPFILE), mode 0666 less the umask;
// -1 where the file system makes none.
int create_unnamed(int directory) {
    if (unnamed_refused) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
}

bool unnamed_unsupported(int error) {
    // Kernels and file systems without O_TMPFILE answer with one of these.
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// A new named file, noted for removal before a signal can find it there.
int create_named(int directory, const std::string& target, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = hidden_name(target);
        HeldExitSignals held;
        const int fd = ::openat(directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) note_unfinished(directory, name);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Gives an unnamed file a hidden name in `directory` (through /proc, or
// AT_EMPTY_PATH where /proc is missing); to be called with the exit
// signals held, and the name noted before they can come.
bool link_unnamed(int fd, int directory, const std::string& target, std::string& name) {
    char proc_path[64];
    std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = hidden_name(target);
        int result = ::linkat(AT_FDCWD, proc_path, directory, name.c_str(), AT_SYMLINK_FOLLOW);
        if (result != 0 && errno == ENOENT) result = ::linkat(fd, "", directory, name.c_str(), AT_EMPTY_PATH);
        if (result == 0) {
            note_unfinished(directory, name);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// Removes a noted name; to be called with the exit signals held.
void remove_noted(int directory, const std::string& name) {
    (void)::unlinkat(directory, name.c_str(), 0);
    clear_unfinished();
}

// The file a save writes its contents to before they take the target's
// name: unnamed where the file system can, so that not even SIGKILL leaves
// it behind, or else a hidden name removed unless it was renamed.
struct Staging {
    FileDescriptor file;
    int directory = -1;
    std::string name;  // empty while the file has none
    ~Staging() {
        if (name.empty()) return;
        HeldExitSignals held;
        remove_noted(directory, name);
    }
};

// Opens the staging file in the target's directory.
bool open_staging(Staging& staging, const Place& place, bool unnamed) {
    staging.directory = place.directory.fd;
    if (injected(WriteStep::create)) return false;
    if (unnamed) {
        staging.file = FileDescriptor(create_unnamed(place.directory.fd));
        if (staging.file.fd >= 0 || !unnamed_unsupported(errno)) return staging.file.fd >= 0;
    }
    std::string name;
    staging.file = FileDescriptor(create_named(place.directory.fd, place.name, name));
    if (staging.file.fd >= 0) staging.name = name;
    return staging.file.fd >= 0;
}

// Gives the new file the old one's owner, group and mode; false when the
// owner or group cannot be given (a file of another user).
bool take_over_attributes(int fd, const struct stat& old) {
    struct stat fresh {};
    if (::fstat(fd, &fresh) != 0) return false;
    if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    // After the owner, which clears them: set-user and set-group bits stay
    // only where a write would keep them.
    mode_t mode = old.st_mode & 07777;
    if (::geteuid() != 0) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    return ::fchmod(fd, mode) == 0;
}

// Makes a new name in the directory durable; a failure here loses nothing.
void sync_directory(const Place& place) {
    FileDescriptor directory(::openat(place.directory.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.fd >= 0) (void)::fsync(directory.fd);
}

// Once the staged contents are complete: the staged file takes the target's
// name. An unnamed one is linked under a hidden name first (rename cannot
// take an unnamed file), with the exit signals held throughout.
bool install_staged(Staging& staging, const Place& place, bool& link_failed) {
    HeldExitSignals held;
    if (staging.name.empty() && !link_unnamed(staging.file.fd, place.directory.fd, place.name, staging.name)) {
        link_failed = true;
        return false;
    }
    if (!close_checked(staging.file)) return false;
    if (injected(WriteStep::rename) ||
        ::renameat(place.directory.fd, staging.name.c_str(), place.directory.fd, place.name.c_str()) != 0) {
        return false;  // the Staging removes the name
    }
    staging.name.clear();
    clear_unfinished();
    return true;
}

// Writes the new contents beside the target and renames them over it.
// `old` is the file being replaced, or null for a new name; `in_place` is
// set (and nothing written) when the replacement could not keep the old
// file's owner or the directory takes no new file.
SafeWriteResult write_by_rename(const Place& place, const ContentProducer& contents, const struct stat* old,
                                bool& in_place, bool unnamed = true) {
    Staging staging;
    if (!open_staging(staging, place, unnamed)) {
        in_place = old != nullptr && (errno == EACCES || errno == EPERM);
        return failure(true);
    }
    if (old != nullptr && !take_over_attributes(staging.file.fd, *old)) {
        in_place = true;
        return failure(true);
    }
    off_t size = 0;
    if (!write_all(staging.file.fd, contents, size)) return failure(false);
    if (::fsync(staging.file.fd) != 0 || injected(WriteStep::sync)) return failure(false);
    bool link_failed = false;
    if (!install_staged(staging, place, link_failed)) {
        // An unnamed file that cannot be linked (no /proc, no right to
        // link by descriptor): once more under a hidden name.
        if (link_failed) return write_by_rename(place, contents, old, in_place, false);
        return failure(false);
    }
    sync_directory(place);
    return success();
}

// ---------------------------------------------------------------------------
// Rewriting a file in place.

// A file to hold contents for a while: unnamed in `directory` where it
// can be, else in the temporary directory (unnamed, or named and at once
// removed). -1 when none can be made.
int open_scratch(int directory) {
    int fd = directory >= 0 ? create_unnamed(directory) : -1;
    if (fd >= 0) return fd;
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string place = tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
    FileDescriptor elsewhere(::open(place.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (elsewhere.fd < 0) return -1;
    fd = create_unnamed(elsewhere.fd);
    if (fd >= 0 || !unnamed_unsupported(errno)) return fd;
    std::string name;
    fd = create_named(elsewhere.fd, "korvane", name);
    if (fd >= 0) {
        HeldExitSignals held;
        remove_noted(elsewhere.fd, name);
    }
    return fd;
}

// A copy of the old contents, kept under a hidden name beside the file
// while it is rewritten, so that even a kill in the middle leaves them to
// be found; where the directory takes no new name, kept unnamed (enough to
// put them back after a failed write).
struct Backup {
    FileDescriptor file;
    int directory = -1;
    std::string name;
    off_t size = 0;
    ~Backup() { discard(); }
    // Removes the copy's name, once it is no longer wanted.
    void discard() {
        if (name.empty()) return;
        HeldExitSignals held;
        remove_noted(directory, name);
        name.clear();
    }
    // Leaves the copy's name for the user, once the old contents could not
    // be put back.
    void keep() {
        name.clear();
        clear_unfinished();
    }
};

// Copies the old contents aside; false when they cannot be read or kept.
bool back_up(Backup& backup, const Place& place, const struct stat& old) {
    FileDescriptor reader(::openat(place.directory.fd, place.name.c_str(),
                                   O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | place.open_flags()));
    struct stat info {};
    if (reader.fd < 0 || ::fstat(reader.fd, &info) != 0) return false;
    if (info.st_dev != old.st_dev || info.st_ino != old.st_ino) {
        errno = EAGAIN;  // replaced since it was opened
        return false;
    }
    backup.size = info.st_size;
    backup.directory = place.directory.fd;
    backup.file = FileDescriptor(create_unnamed(backup.directory));
    if (backup.file.fd < 0 && unnamed_unsupported(errno)) {
        backup.file = FileDescriptor(create_named(backup.directory, place.name, backup.name));
    }
    if (backup.file.fd < 0) {
        // The directory takes no new file: kept elsewhere, where a kill
        // loses the copy but a failed rewrite can still be undone.
        backup.directory = -1;
        backup.file = FileDescriptor(open_scratch(-1));
    }
    if (backup.file.fd < 0) return false;
    if (!copy_contents(reader.fd, backup.file.fd, backup.size) || ::fsync(backup.file.fd) != 0) return false;
    if (backup.directory >= 0 && backup.name.empty()) {
        HeldExitSignals held;
        if (!link_unnamed(backup.file.fd, backup.directory, place.name, backup.name)) backup.name.clear();
    }
    return true;
}

// Over the old contents, for a file a rename would change: another owner's,
// or one with other hard links. Parallel writers of the file take turns (an
// advisory lock); the new contents are made complete first, the old ones
// copied aside, and only then is the file rewritten, with the exit signals
// held; a failed rewrite puts the old contents back.
SafeWriteResult write_in_place(const Place& place, FileDescriptor& file, const struct stat& old,
                               const ContentProducer& contents) {
    while (::flock(file.fd, LOCK_EX) != 0) {
        if (errno != EINTR) return failure(false);
    }
    FileDescriptor fresh(open_scratch(place.directory.fd));
    if (fresh.fd < 0) return failure(true);
    off_t size = 0;
    if (!write_all(fresh.fd, contents, size)) return failure(false);
    Backup backup;
    if (!back_up(backup, place, old)) return failure(false);

    HeldExitSignals held;
    // Room reserved without changing the size: a full disk stops the
    // rewrite before it starts.
    if (size > 0 && ::fallocate(file.fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        return failure(false);
    }
    const bool cut_short = failing_step == WriteStep::rewrite;
    if (copy_contents(fresh.fd, file.fd, size, cut_short) && ::ftruncate(file.fd, size) == 0 &&
        ::fsync(file.fd) == 0 && !injected(WriteStep::sync) && close_checked(file)) {
        backup.discard();
        return success();
    }
    const int error = errno;
    const bool restored = file.fd >= 0 && copy_contents(backup.file.fd, file.fd, backup.size) &&
                          ::ftruncate(file.fd, backup.size) == 0 && ::fsync(file.fd) == 0;
    if (restored) {
        backup.discard();
    } else {
        backup.keep();
    }
    errno = error;
    return failure(false);
}

// An existing regular file, open for writing: replaced by a rename where
// that keeps everything about it, otherwise written in place.
SafeWriteResult replace_regular(const Place& place, FileDescriptor& file, const struct stat& old,
                                const ContentProducer& contents) {
    if (old.st_nlink <= 1) {
        bool in_place = false;
        SafeWriteResult result = write_by_rename(place, contents, &old, in_place);
        if (!in_place) return result;
    }
    return write_in_place(place, file, old, contents);
}

// The name of something that is not there as a regular file or a device.
SafeWriteResult not_regular() { return SafeWriteResult{false, true, not_regular_file}; }

bool clear_nonblocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// After a failed open: a FIFO or a socket found there is named as such.
int classify_open_error(int directory, const std::string& name, int follow, int error) {
    struct stat info {};
    if ((error == ENXIO || error == EOPNOTSUPP) &&
        ::fstatat(directory, name.c_str(), &info, follow == 0 ? 0 : AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        return not_regular_file;
    }
    return error;
}

// Opens at a checked place; -1 with errno set.
int open_at(const std::string& path, int flags, mode_t mode) {
    std::optional<Place> place = find_place(path);
    if (!place) return -1;
    return ::openat(place->directory.fd, place->name.c_str(), flags | place->open_flags(), mode);
}

[[noreturn]] void end_by_signal(int signal_number);

void on_exit_signal(int signal_number) {
    remove_unfinished_file();
    end_by_signal(signal_number);
}

// Async-signal-safe: the default action, which ends the program with the
// signal's own status.
[[noreturn]] void end_by_signal(int signal_number) {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

}  // namespace

bool write_fully(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written >= 0) {
            data.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        // Non-blocking and full: wait until the reader takes some.
        struct pollfd ready = {fd, POLLOUT, 0};
        if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return false;
    }
    return true;
}

void remove_unfinished_file() {
    const int directory = unfinished_directory;
    if (directory >= 0) ::unlinkat(directory, unfinished_name, 0);
}

void prepare_command_line_signals() {
    // A closed pipe is then an error a write reports (EPIPE).
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);

    const sigset_t held = exit_signals();
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (sigismember(&held, signal_number) != 1) continue;
        struct sigaction previous = {};
        sigaction(signal_number, nullptr, &previous);
        // A signal ignored when the program started stays ignored.
        if (previous.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = on_exit_signal;
        action.sa_mask = held;
        sigaction(signal_number, &action, nullptr);
    }
}

void inject_write_failure(WriteStep step, int error) {
    failing_step = step;
    failing_error = error;
}

void refuse_unnamed_files(bool refuse) { unnamed_refused = refuse; }

std::string file_error_text(int error) {
    if (error == not_regular_file) return "not a regular file";
    return std::strerror(error);
}

bool refused_as_not_regular(int error) { return error == EISDIR || error == not_regular_file; }

int open_regular_for_reading(const std::string& path, int& error) {
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0) {
        error = classify_open_error(AT_FDCWD, path, 0, errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !clear_nonblocking(file.fd)) {
        error = errno;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : not_regular_file;
        return -1;
    }
    error = 0;
    const int fd = file.fd;
    file.fd = -1;
    return fd;
}

int open_for_append(const std::string& path, int& error) {
    const int fd = open_at(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    error = fd < 0 ? errno : 0;
    return fd;
}

std::optional<FileIdentity> file_identity(const std::string& path) {
    std::optional<Place> place = find_place(path);
    if (!place) return std::nullopt;
    struct stat info {};
    const int follow = place->descriptor_link ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::fstatat(place->directory.fd, place->name.c_str(), &info, follow) == 0) {
        return FileIdentity{info.st_dev, info.st_ino, {}, true, S_ISREG(info.st_mode)};
    }
    if (errno != ENOENT || place->descriptor_link || ::fstat(place->directory.fd, &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, place->name, false, false};
}

std::optional<FileIdentity> descriptor_identity(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, {}, true, S_ISREG(info.st_mode)};
}

int create_new_file(const std::string& path, int& error) {
    const int fd = open_at(path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    error = fd < 0 ? errno : 0;
    return fd;
}

SafeWriteResult replace_file(const std::string& path, std::string_view contents) {
    return replace_file_streamed(path, [contents](const ContentSink& sink) { return sink(contents); });
}

SafeWriteResult replace_file_streamed(const std::string& path, const ContentProducer& contents) {
    std::optional<Place> place = find_place(path);
    if (!place) return failure(true);
    // Opened as a write would open it, without truncating it and without
    // waiting on a FIFO: what the user may not write is refused here.
    FileDescriptor file(::openat(place->directory.fd, place->name.c_str(),
                                 O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | place->open_flags()));
    if (file.fd < 0) {
        if (errno == ENOENT && !place->descriptor_link) {
            bool in_place = false;
            return write_by_rename(*place, contents, nullptr, in_place);
        }
        const int error = classify_open_error(place->directory.fd, place->name, place->open_flags(), errno);
        if (error == not_regular_file) return not_regular();
        errno = error;
        return failure(true);
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !clear_nonblocking(file.fd)) return failure(true);
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return write_to_device(file, contents);
    if (!S_ISREG(info.st_mode)) return not_regular();
    if (place->descriptor_link) {
        // A descriptor of the program's own (standard output redirected to
        // a file): written in place, as the shell's redirection would be.
        return write_to_device(file, contents);
    }
    return replace_regular(*place, file, info, contents);
}

}  // namespace platform
