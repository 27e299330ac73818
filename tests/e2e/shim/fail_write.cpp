// A full file system for the end-to-end tests, loaded with LD_PRELOAD:
// write() and fsync() on a descriptor whose file lies under the directory
// FAIL_WRITE_DIR fail with ENOSPC. FAIL_WRITE_LIMIT lets each such file grow
// to that many bytes first (the write that crosses it is cut short, as on a
// disk that fills up); FAIL_WRITE_CALLS ("write", "fsync" or both, the
// default) says which calls fail; with "stall" there a write under the
// directory never returns (a hung disk), so that a signal can arrive in the
// middle of a save, and the file FAIL_WRITE_STALLED, when named, is created
// as it stalls ("stall-linked": only a file with other hard links, one
// written in place, stalls). pwrite() fails and stalls as write() does. With "notmpfile"
// the directory is on a file system without unnamed files: openat() with
// O_TMPFILE there fails with EOPNOTSUPP. Every other descriptor is left
// alone.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>

namespace {

struct Settings {
    bool loaded = false;
    char directory[PATH_MAX] = {};  // canonical, without a trailing '/'
    std::size_t length = 0;
    long long limit = 0;
    bool fail_write = true;
    bool fail_fsync = true;
    bool stall = false;
    bool no_tmpfile = false;
    bool stall_linked_only = false;
};

Settings settings;

void load_settings() {
    if (settings.loaded) return;
    settings.loaded = true;
    const char* directory = getenv("FAIL_WRITE_DIR");
    if (directory == nullptr || realpath(directory, settings.directory) == nullptr) {
        settings.directory[0] = '\0';
    }
    settings.length = strlen(settings.directory);
    if (const char* limit = getenv("FAIL_WRITE_LIMIT")) settings.limit = atoll(limit);
    if (const char* calls = getenv("FAIL_WRITE_CALLS")) {
        settings.fail_write = strstr(calls, "write") != nullptr;
        settings.fail_fsync = strstr(calls, "fsync") != nullptr;
        settings.stall = strstr(calls, "stall") != nullptr;
        settings.no_tmpfile = strstr(calls, "notmpfile") != nullptr;
        settings.stall_linked_only = strstr(calls, "stall-linked") != nullptr;
    }
}

// Where the descriptor's file lies, measured against the failing directory.
enum class Place { elsewhere, the_directory, under_it };

Place place_of(int fd) {
    load_settings();
    if (settings.length == 0) return Place::elsewhere;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0) return Place::elsewhere;
    target[length] = '\0';
    if (static_cast<std::size_t>(length) < settings.length ||
        strncmp(target, settings.directory, settings.length) != 0) {
        return Place::elsewhere;
    }
    if (target[settings.length] == '\0') return Place::the_directory;
    return target[settings.length] == '/' ? Place::under_it : Place::elsewhere;
}

// True when the descriptor's file lies under the failing directory.
bool under_directory(int fd) { return place_of(fd) == Place::under_it; }

// True when `fd` is the failing directory itself or one under it.
bool is_or_under_directory(int fd) { return place_of(fd) != Place::elsewhere; }

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Whether a write to `fd` hangs.
bool stalls(int fd) {
    if (!settings.stall || !under_directory(fd)) return false;
    struct stat info {};
    return !settings.stall_linked_only || (fstat(fd, &info) == 0 && info.st_nlink > 1);
}

// A hung disk: the write never returns, and the test is told it stalled.
[[noreturn]] void stall() {
    if (const char* mark = getenv("FAIL_WRITE_STALLED")) {
        const int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
    }
    for (;;) pause();
}

// How much of a write of `count` bytes at offset `at` fits before the disk
// is full; -1 with ENOSPC when nothing does.
ssize_t room_for(off_t at, size_t count) {
    const long long room = at < 0 ? 0 : settings.limit - at;
    if (room <= 0) {
        errno = ENOSPC;
        return -1;
    }
    return count > static_cast<size_t>(room) ? static_cast<ssize_t>(room) : static_cast<ssize_t>(count);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t count) {
    static auto real_write = next<ssize_t (*)(int, const void*, size_t)>("write");
    load_settings();
    if (stalls(fd)) stall();
    if (!settings.fail_write || !under_directory(fd)) return real_write(fd, data, count);
    const ssize_t fits = room_for(lseek(fd, 0, SEEK_CUR), count);
    return fits < 0 ? -1 : real_write(fd, data, static_cast<size_t>(fits));
}

extern "C" ssize_t pwrite(int fd, const void* data, size_t count, off_t at) {
    static auto real_pwrite = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    load_settings();
    if (stalls(fd)) stall();
    if (!settings.fail_write || !under_directory(fd)) return real_pwrite(fd, data, count, at);
    const ssize_t fits = room_for(at, count);
    return fits < 0 ? -1 : real_pwrite(fd, data, static_cast<size_t>(fits), at);
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t count, off_t at) { return pwrite(fd, data, count, at); }

extern "C" int fsync(int fd) {
    static auto real_fsync = next<int (*)(int)>("fsync");
    load_settings();
    if (settings.fail_fsync && under_directory(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real_fsync(fd);
}

extern "C" int fdatasync(int fd) {
    static auto real_fdatasync = next<int (*)(int)>("fdatasync");
    load_settings();
    if (settings.fail_fsync && under_directory(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real_fdatasync(fd);
}

extern "C" int openat(int directory, const char* path, int flags, ...) {
    static auto real_openat = next<int (*)(int, const char*, int, ...)>("openat");
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    load_settings();
    if (settings.no_tmpfile && (flags & O_TMPFILE) == O_TMPFILE && is_or_under_directory(directory)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return real_openat(directory, path, flags, mode);
}

extern "C" int openat64(int directory, const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    return openat(directory, path, flags, mode);
}
