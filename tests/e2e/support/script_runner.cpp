/*
 * Starts a child process behind a launcher and trades data with it over four pipes: input, output,
 * errors and peak memory. One poll loop feeds the input and collects both output streams until
 * both close or the deadline passes. Only then is the child reaped and its memory figure read,
 * because that pipe is drained to its end without a timeout of its own.
 */
#include "support/script_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Owns both descriptors. -1 marks a closed end, so closing twice is harmless; a copy would close
// the same numbers again.
struct Pipe {
    int read_end = -1;
    int write_end = -1;
    Pipe() {
        int fds[2];
        // Close-on-exec keeps stray pipe ends out of the new program, which could otherwise hold
        // its own input open and never see it end.
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
        read_end = fds[0];
        write_end = fds[1];
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void close_read() {
        if (read_end >= 0) close(read_end);
        read_end = -1;
    }
    void close_write() {
        if (write_end >= 0) close(write_end);
        write_end = -1;
    }
};

// A write to a pipe whose reader has gone would raise SIGPIPE in the test
// process; the error return is what we want. The child gets SIG_DFL back.
void ignore_sigpipe() {
    static const bool done = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

// Clamped at 0 because poll takes a negative timeout as "wait forever".
int millis_left(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// True means keep the descriptor, even if nothing was read this time. End of file or a real error
// closes it and stores -1 through the reference, so the owning Pipe won't close it again.
bool drain_into(int& fd, std::string& sink) {
    std::array<char, 4096> buffer;
    ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n > 0) {
        sink.append(buffer.data(), static_cast<std::size_t>(n));
        return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    close(fd);
    fd = -1;
    return false;
}

}  // namespace

ScriptResult run_script(const ScriptOptions& options) {
    ignore_sigpipe();
    // The launcher runs the program and tells its peak memory on descriptor 3.
    std::vector<std::string> argv{KORVANE_PEAK_LAUNCHER};
    if (options.argv.empty()) argv.push_back(KORVANE_BINARY);
    argv.insert(argv.end(), options.argv.begin(), options.argv.end());
    ChildLaunch launch = make_child_launch(std::move(argv), options.env, options.working_directory);

    Pipe in, out, err, peak;
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
    if (pid == 0) {
        dup2(in.read_end, STDIN_FILENO);
        dup2(out.write_end, STDOUT_FILENO);
        dup2(err.write_end, STDERR_FILENO);
        dup2(peak.write_end, 3);
        exec_child(launch);
    }
    // While the parent held a write end, reads from that pipe would never report end of file.
    in.close_read();
    out.close_write();
    err.close_write();
    peak.close_write();
    // A blocking write of long input could deadlock with a child stuck writing output nobody
    // reads.
    for (int fd : {in.write_end, out.read_end, err.read_end}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);

    ScriptResult result;
    std::size_t written = 0;
    if (options.input.empty()) in.close_write();
    auto deadline = Clock::now() + options.timeout;
    while (out.read_end >= 0 || err.read_end >= 0) {
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            result.timed_out = true;
            break;
        }
        // poll skips negative descriptors and leaves their revents 0, so closed pipes can keep
        // their slots.
        std::array<pollfd, 3> fds{pollfd{in.write_end, POLLOUT, 0}, pollfd{out.read_end, POLLIN, 0},
                                  pollfd{err.read_end, POLLIN, 0}};
        int ready = poll(fds.data(), fds.size(), std::min(100, millis_left(deadline)));
        if (ready < 0 && errno != EINTR) break;
        if (in.write_end >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
            // Partial writes resume at the offset: after 65536 of 100000 bytes, 34464 remain.
            ssize_t n = write(in.write_end, options.input.data() + written, options.input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            // Done, or the program stopped reading: either way, end of input.
            if (written == options.input.size() || (n < 0 && errno == EPIPE)) in.close_write();
        }
        if (out.read_end >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) drain_into(out.read_end, result.out);
        if (err.read_end >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) drain_into(err.read_end, result.err);
    }
    // A child that closed its outputs but still reads gets end of input before the wait.
    in.close_write();
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.status = decode_wait_status(status);
    std::string peak_text;
    while (drain_into(peak.read_end, peak_text)) {
    }
    // With no report from the launcher, the kernel's figure for the reaped child stands in.
    result.peak_memory_kb = peak_text.empty() ? usage.ru_maxrss : std::stol(peak_text);
    return result;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty line: "a\n\nb\n" gives "a", "", "b".
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace e2e
