#include "platform/safe_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <chrono>
#include <optional>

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

struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int value) : fd(value) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    // Closes now, so that the result of close can be checked.
    bool close_checked() {
        int result = ::close(fd);
        fd = -1;
        return result == 0 && !injected(WriteStep::close);
    }
};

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

// The file a chain of symbolic links ends at (which need not exist yet).
std::optional<std::string> follow_links(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string target(static_cast<std::size_t>(info.st_size) + 256, '\0');
        ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return std::nullopt;
        target.resize(static_cast<std::size_t>(length));
        if (!target.empty() && target[0] != '/' && path.find('/') != std::string::npos) {
            target = directory_of(path) + "/" + target;
        }
        path = target;
    }
    errno = ELOOP;
    return std::nullopt;
}

// Writes everything, resuming after short writes and interruptions.
bool write_all(int fd, std::string_view data) {
    if (failing_step == WriteStep::write) {
        (void)!::write(fd, data.data(), data.size() / 2);
        errno = failing_error;
        return false;
    }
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

// A device (or anything else that is not a regular file) takes the data as
// it comes; there is nothing to rename over.
SafeWriteResult write_directly(const std::string& path, std::string_view contents) {
    FileDescriptor file(injected(WriteStep::create)
                            ? -1
                            : ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY));
    if (file.fd < 0) return failure(true);
    if (!write_all(file.fd, contents)) return failure(false);
    if (!file.close_checked()) return failure(false);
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
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&exit_signals, signal_number);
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

SafeWriteResult write_by_rename(const std::string& target, std::string_view contents,
                                const struct stat* existing) {
    TemporaryName temporary;
    FileDescriptor file(injected(WriteStep::create) ? -1
                                                    : create_temporary(target, temporary.path));
    if (file.fd < 0) {
        temporary.path.clear();  // nothing was created
        return failure(true);
    }
    if (existing != nullptr) {
        // The replacement keeps the old file's permissions and, where
        // allowed, its owner.
        (void)::fchmod(file.fd, existing->st_mode & 07777);
        (void)!::fchown(file.fd, existing->st_uid, existing->st_gid);
    }
    if (!write_all(file.fd, contents)) return failure(false);
    if (::fsync(file.fd) != 0 || injected(WriteStep::sync)) return failure(false);
    if (!file.close_checked()) return failure(false);
    if (injected(WriteStep::rename) || ::rename(temporary.path.c_str(), target.c_str()) != 0) {
        return failure(false);
    }
    temporary.keep = true;
    // Make the new name itself durable; a failure here loses nothing.
    FileDescriptor directory(::open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.fd >= 0) (void)::fsync(directory.fd);
    return SafeWriteResult{true, false, 0};
}

}  // namespace

void remove_unfinished_file() {
    if (unfinished) ::unlink(unfinished_path);
}

void inject_write_failure(WriteStep step, int error) {
    failing_step = step;
    failing_error = error;
}

SafeWriteResult replace_file(const std::string& path, std::string_view contents) {
    std::optional<std::string> target = follow_links(path);
    if (!target) return failure(true);
    struct stat info {};
    if (::stat(target->c_str(), &info) != 0) {
        if (errno != ENOENT) return failure(true);
        return write_by_rename(*target, contents, nullptr);
    }
    if (!S_ISREG(info.st_mode)) return write_directly(*target, contents);
    return write_by_rename(*target, contents, &info);
}

}  // namespace platform
