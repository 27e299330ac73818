#include "platform/safe_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <chrono>
#include <optional>

#include "platform/file_handle.h"

namespace platform {

namespace {

// The temporary file of the save under way, in plain static storage for
// remove_unfinished_file.
char unfinished_path[4096] = {};
volatile sig_atomic_t unfinished = 0;

void note_unfinished(const std::string& path) {
    if (path.size() >= sizeof unfinished_path) return;
    std::memcpy(unfinished_path, path.c_str(), path.size() + 1);
    unfinished = 1;
}

WriteStep failing_step = WriteStep::none;
int failing_error = 0;

// True (with errno set) when the test seam makes this step fail.
bool injected(WriteStep step) {
    if (failing_step != step) return false;
    errno = failing_error;
    return true;
}

// Closes now, so that the result of close can be checked.
bool close_checked(FileDescriptor& file) {
    int result = ::close(file.fd);
    file.fd = -1;
    return result == 0 && !injected(WriteStep::close);
}

// Removes the temporary file unless the rename took it over. Once the name
// is gone (renamed or removed) a signal has nothing left to remove; before
// that, removing it twice does no harm.
struct TemporaryName {
    std::string path;
    bool keep = false;
    ~TemporaryName() {
        if (!keep && !path.empty()) ::unlink(path.c_str());
        unfinished = 0;
    }
};

SafeWriteResult failure(bool open_failed) { return SafeWriteResult{false, open_failed, errno}; }

std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The kernel's rule for a symbolic link in a shared directory (the
// fs.protected_symlinks rule, on by default): in a sticky world-writable
// directory only a link of the user or of the directory's owner is followed,
// so that a link planted in /tmp by someone else cannot pick the file that
// is written. The rule holds here whatever the setting.
bool may_follow(const std::string& link, const struct stat& link_info) {
    struct stat directory {};
    if (::stat(directory_of(link).c_str(), &directory) != 0) return false;
    const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
    return !shared || link_info.st_uid == ::geteuid() || link_info.st_uid == directory.st_uid;
}

// A link of /proc (/dev/stdout leads to /proc/self/fd/1) whose target is no
// path ("pipe:[123]") names a file the program already has open: only the
// kernel can follow it, and nobody else can have planted it.
bool is_descriptor_link(const std::string& link, const std::string& target) {
    struct statfs file_system {};
    return !target.starts_with('/') && ::statfs(directory_of(link).c_str(), &file_system) == 0 &&
           file_system.f_type == PROC_SUPER_MAGIC;
}

// Where a chain of symbolic links ends (a file that need not exist yet), for
// an open with O_NOFOLLOW, so that a link swapped in after the look is
// refused; or a descriptor link of /proc, to be opened without it.
struct LinkEnd {
    std::string path;
    bool descriptor_link = false;
    int open_flags() const { return descriptor_link ? 0 : O_NOFOLLOW; }
};

std::optional<LinkEnd> follow_links(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return LinkEnd{path, false};
        if (!may_follow(path, info)) {
            errno = EACCES;
            return std::nullopt;
        }
        std::string target(static_cast<std::size_t>(info.st_size) + 256, '\0');
        ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return std::nullopt;
        target.resize(static_cast<std::size_t>(length));
        if (is_descriptor_link(path, target)) return LinkEnd{path, true};
        if (!target.empty() && target[0] != '/' && path.find('/') != std::string::npos) {
            target = directory_of(path) + "/" + target;
        }
        path = target;
    }
    errno = ELOOP;
    return std::nullopt;
}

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

// Writes every piece of the contents.
bool write_all(int fd, const ContentProducer& produce) {
    if (failing_step == WriteStep::write) {
        produce([fd](std::string_view piece) {
            (void)!::write(fd, piece.data(), piece.size() / 2);
            return false;
        });
        errno = failing_error;
        return false;
    }
    return produce([fd](std::string_view piece) { return write_piece(fd, piece); });
}

std::size_t size_of(const ContentProducer& produce) {
    std::size_t size = 0;
    produce([&size](std::string_view piece) {
        size += piece.size();
        return true;
    });
    return size;
}

// A device takes the data as it comes; there is nothing to rename over.
SafeWriteResult write_to_device(FileDescriptor& file, const ContentProducer& contents) {
    if (!write_all(file.fd, contents)) return failure(false);
    if (!close_checked(file)) return failure(false);
    return SafeWriteResult{true, false, 0};
}

// Over the old contents, for a file a rename would change: another owner's,
// or one with other hard links. The room is reserved first where the file
// system can, so that a full disk mostly stops the save before the old
// contents are touched.
SafeWriteResult write_in_place(FileDescriptor& file, const ContentProducer& contents) {
    const auto size = static_cast<off_t>(size_of(contents));
    if (size > 0 && ::fallocate(file.fd, 0, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        return failure(false);
    }
    if (::lseek(file.fd, 0, SEEK_SET) != 0 || !write_all(file.fd, contents)) return failure(false);
    if (::ftruncate(file.fd, size) != 0) return failure(false);
    if (::fsync(file.fd) != 0 || injected(WriteStep::sync)) return failure(false);
    if (!close_checked(file)) return failure(false);
    return SafeWriteResult{true, false, 0};
}

// A hidden name beside the target, so the file list never shows it.
int create_temporary(const std::string& target, std::string& temporary) {
    static std::atomic<unsigned> counter{0};
    std::string base = base_of(target).substr(0, 200);
    std::string directory = directory_of(target);
    std::string prefix = (directory == "/" ? "" : directory) + "/." + base + ".";
    auto seed = static_cast<unsigned long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long tag = seed ^ (static_cast<unsigned long>(::getpid()) << 20) ^
                            (counter++ * 2654435761u);
        temporary = prefix + std::to_string(tag % 1000000007ul) + ".tmp";
        // Mode 0666 less the umask, as for any new file. The exit signals
        // wait until the name is noted, so none can leave the file behind.
        sigset_t exit_signals;
        sigset_t previous;
        sigemptyset(&exit_signals);
        for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
            sigaddset(&exit_signals, signal_number);
        }
        pthread_sigmask(SIG_BLOCK, &exit_signals, &previous);
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        int open_error = errno;
        if (fd >= 0) note_unfinished(temporary);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        errno = open_error;
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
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

// Writes the new contents beside the target and renames them over it.
// `old` is the file being replaced, or null for a new name; `in_place` is
// set (and nothing written) when the replacement could not keep the old
// file's owner or the directory takes no new file.
SafeWriteResult write_by_rename(const std::string& target, const ContentProducer& contents,
                                const struct stat* old, bool& in_place) {
    TemporaryName temporary;
    FileDescriptor file(injected(WriteStep::create) ? -1
                                                    : create_temporary(target, temporary.path));
    if (file.fd < 0) {
        temporary.path.clear();  // nothing was created
        in_place = old != nullptr && (errno == EACCES || errno == EPERM);
        return failure(true);
    }
    if (old != nullptr && !take_over_attributes(file.fd, *old)) {
        in_place = true;
        return failure(true);
    }
    if (!write_all(file.fd, contents)) return failure(false);
    if (::fsync(file.fd) != 0 || injected(WriteStep::sync)) return failure(false);
    if (!close_checked(file)) return failure(false);
    if (injected(WriteStep::rename) || ::rename(temporary.path.c_str(), target.c_str()) != 0) {
        return failure(false);
    }
    temporary.keep = true;
    // Make the new name itself durable; a failure here loses nothing.
    FileDescriptor directory(::open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.fd >= 0) (void)::fsync(directory.fd);
    return SafeWriteResult{true, false, 0};
}

// An existing regular file, open for writing: replaced by a rename where
// that keeps everything about it, otherwise written in place.
SafeWriteResult replace_regular(const std::string& target, FileDescriptor& file,
                                const struct stat& old, const ContentProducer& contents) {
    if (old.st_nlink <= 1) {
        bool in_place = false;
        SafeWriteResult result = write_by_rename(target, contents, &old, in_place);
        if (!in_place) return result;
    }
    return write_in_place(file, contents);
}

// The name of something that is not there as a regular file or a device.
SafeWriteResult not_regular() { return SafeWriteResult{false, true, not_regular_file}; }

bool clear_nonblocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// After a failed open: a FIFO or a socket found there is named as such.
int classify_open_error(const std::string& path, int error) {
    struct stat info {};
    if ((error == ENXIO || error == EOPNOTSUPP) && ::stat(path.c_str(), &info) == 0 &&
        !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        return not_regular_file;
    }
    return error;
}

}  // namespace

void remove_unfinished_file() {
    if (unfinished) ::unlink(unfinished_path);
}

void inject_write_failure(WriteStep step, int error) {
    failing_step = step;
    failing_error = error;
}

std::string file_error_text(int error) {
    if (error == not_regular_file) return "not a regular file";
    return std::strerror(error);
}

bool refused_as_not_regular(int error) { return error == EISDIR || error == not_regular_file; }

int open_regular_for_reading(const std::string& path, int& error) {
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0) {
        error = classify_open_error(path, errno);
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
    std::optional<LinkEnd> end = follow_links(path);
    const int fd = !end ? -1
                        : ::open(end->path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY |
                                                        O_CLOEXEC | end->open_flags(),
                                 0666);
    error = fd < 0 ? errno : 0;
    return fd;
}

SafeWriteResult replace_file(const std::string& path, std::string_view contents) {
    return replace_file_streamed(path, [contents](const ContentSink& sink) { return sink(contents); });
}

SafeWriteResult replace_file_streamed(const std::string& path, const ContentProducer& contents) {
    std::optional<LinkEnd> end = follow_links(path);
    if (!end) return failure(true);
    const std::string* target = &end->path;
    // Opened as a write would open it, without truncating it and without
    // waiting on a FIFO: what the user may not write is refused here.
    FileDescriptor file(
        ::open(target->c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | end->open_flags()));
    if (file.fd < 0) {
        if (errno == ENOENT) {
            bool in_place = false;
            return write_by_rename(*target, contents, nullptr, in_place);
        }
        const int error = classify_open_error(*target, errno);
        if (error == not_regular_file) return not_regular();
        errno = error;
        return failure(true);
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !clear_nonblocking(file.fd)) return failure(true);
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return write_to_device(file, contents);
    if (!S_ISREG(info.st_mode)) return not_regular();
    return replace_regular(*target, file, info, contents);
}

}  // namespace platform
