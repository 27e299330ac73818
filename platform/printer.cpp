#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/safe_file.h"
#include "platform/utf8.h"

extern char** environ;

namespace platform {
namespace {

// How long a printer or a print command may take nothing, and how long a
// command may go on after it was given the whole listing, before korvane
// says so instead of waiting.
constexpr int patience_seconds = 5;
constexpr int patience_ms = patience_seconds * 1000;

struct PrinterState {
    std::string job;                  // the listing being written, sent whole by printer_flush
    bool job_pending = false;         // printer_print was called since the last flush
    std::string last_failure;         // what printer_error reports
    std::vector<pid_t> still_running; // commands that outlasted their patience, reaped later
};

PrinterState printer;

// A spooler that ends early must not end the program with SIGPIPE: while
// this lives, SIGPIPE is held back and a write gets EPIPE instead; a signal
// raised meanwhile is taken off again before the mask is restored.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigemptyset(&pipe_only_);
        sigaddset(&pipe_only_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_only_, &previous_);
    }
    ~SigpipeHeld() {
        sigset_t pending;
        sigpending(&pending);
        if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec no_wait{};
            sigtimedwait(&pipe_only_, nullptr, &no_wait);
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    sigset_t pipe_only_{};
    sigset_t previous_{};
    bool was_pending_ = false;
};

enum class Sent { all, failed, stalled };

// Writes the job to a non-blocking descriptor; stalled when nothing more
// could be written for the whole patience.
Sent send_bytes(int fd, std::string_view bytes, int& error) {
    SigpipeHeld held;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno != EAGAIN) {
            error = errno;
            return Sent::failed;
        }
        pollfd ready = {fd, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, patience_ms);
        if (polled == 0) return Sent::stalled;
        if (polled < 0 && errno != EINTR) {
            error = errno;
            return Sent::failed;
        }
    }
    return Sent::all;
}

// A file or device, appended to. Opening does not wait (a FIFO without a
// reader is refused), and neither does a printer that stops taking bytes; a
// link another user planted in a shared directory is not followed.
std::string send_to_file(const std::string& target, const std::string& job) {
    int open_error = 0;
    const int fd = open_for_append(target, open_error);
    if (fd < 0) return "cannot open " + printable_name(target) + ": " + std::strerror(open_error);
    int error = 0;
    const Sent sent = send_bytes(fd, job, error);
    const bool closed = ::close(fd) == 0;
    if (sent == Sent::stalled) {
        return "the printer took nothing for " + std::to_string(patience_seconds) + " seconds";
    }
    if (sent == Sent::failed) return std::strerror(error);
    if (!closed) return std::strerror(errno);
    return {};
}

// The command's status, or false when it did not end within `ms`.
bool wait_for(pid_t pid, int ms, int& status) {
    for (int waited = 0;; waited += 10) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) return true;
        if (waited >= ms) return false;
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

void reap_finished_commands() {
    auto finished = [](pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    };
    std::erase_if(printer.still_running, finished);
}

// Ends a command that stopped taking the listing, so that a cut-off
// listing is never printed: its whole process group, asked first.
void stop_command(pid_t pid) {
    int status = 0;
    ::kill(-pid, SIGTERM);
    if (wait_for(pid, 1000, status)) return;
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

// True while some process still has the read end of the pipe whose write
// end is `fd` (one the command started in a session of its own outlives its
// process group). A pipe without readers polls as an error at once; the
// stopped processes are given a moment to close their ends.
bool pipe_still_read(int fd) {
    constexpr int grace_ms = 1000;
    constexpr int step_ms = 20;
    for (int waited = 0; waited < grace_ms; waited += step_ms) {
        pollfd ready = {fd, POLLOUT, 0};
        if (::poll(&ready, 1, step_ms) > 0 && (ready.revents & (POLLERR | POLLHUP)) != 0) return false;
        if (ready.revents != 0) {
            const timespec pause{0, step_ms * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }
    return true;
}

std::string command_outcome(int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return "the command exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "the command ended on signal " + std::to_string(WTERMSIG(status));
    return {};
}

// The command under /bin/sh in a process group of its own, reading the
// listing on its standard input; every other signal as the shell would
// find it.
bool start_command(const std::string& command, int input_fd, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input_fd, STDIN_FILENO);
    posix_spawnattr_init(&attributes);
    sigset_t no_signals, pipe_signal;
    sigemptyset(&no_signals);
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &no_signals);
    posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    char shell[] = "sh";
    char option[] = "-c";
    std::string text = command;
    char* arguments[] = {shell, option, text.data(), nullptr};
    const int result = ::posix_spawn(&pid, "/bin/sh", &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    errno = result;
    return result == 0;
}

// A spooler: the listing on its standard input, then its exit status. One
// that takes nothing for the patience is stopped; one that has the whole
// listing but does not end is left to finish on its own.
std::string send_to_command(const std::string& command, const std::string& job) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::strerror(errno);
    pid_t pid = 0;
    const bool started = start_command(command, ends[0], pid);
    const int start_error = errno;
    ::close(ends[0]);
    if (!started) {
        ::close(ends[1]);
        return "cannot start " + printable_name(command) + ": " + std::strerror(start_error);
    }
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    int error = 0;
    const Sent sent = send_bytes(ends[1], job, error);
    if (sent == Sent::stalled) {
        stop_command(pid);
        const bool held = pipe_still_read(ends[1]);
        ::close(ends[1]);
        if (held) return "the command stalled; a process it started still holds the listing";
        return "the command stalled and was stopped";
    }
    ::close(ends[1]);
    int status = 0;
    if (!wait_for(pid, patience_ms, status)) {
        printer.still_running.push_back(pid);
        return "the command did not end within " + std::to_string(patience_seconds) + " seconds";
    }
    // A failing command usually stops reading too: its status says why.
    std::string outcome = command_outcome(status);
    if (outcome.empty() && sent == Sent::failed) outcome = std::strerror(error);
    return outcome;
}

// Sends the job where KORVANE_PRINTER says; the reason when it failed.
std::string send_job() {
    reap_finished_commands();
    const std::string target = printer_target();
    if (target[0] == '|') return send_to_command(target.substr(1), printer.job);
    return send_to_file(target, printer.job);
}

}  // namespace

std::string printer_target() {
    const char* setting = std::getenv("KORVANE_PRINTER");
    return (setting != nullptr && *setting != '\0') ? setting : "korvane.prn";
}

void printer_print(const char* format, ...) {
    printer.job_pending = true;
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    if (length > 0) {
        const std::size_t at = printer.job.size();
        printer.job.resize(at + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(printer.job.data() + at, static_cast<std::size_t>(length) + 1, format, again);
        printer.job.resize(at + static_cast<std::size_t>(length));
    }
    va_end(again);
}

bool printer_flush() {
    printer.last_failure = printer.job_pending ? send_job() : std::string();
    printer.job.clear();
    printer.job_pending = false;
    return printer.last_failure.empty();
}

std::string printer_error() { return printer.last_failure; }

void printer_close() {
    if (printer.job_pending) (void)send_job();
    printer.job.clear();
    printer.job_pending = false;
}

}  // namespace platform
