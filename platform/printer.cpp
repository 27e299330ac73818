#include "platform/printer.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <sys/wait.h>

namespace platform {
namespace {

struct PrinterState {
    std::FILE* stream = nullptr;  // open while a job is being written
    bool piped = false;           // the stream came from popen
    std::string failure;          // the first failure of the job being written
    std::string last_failure;     // what printer_error reports
    bool close_registered = false;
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

void note_failure(const std::string& reason) {
    if (printer.failure.empty()) printer.failure = reason;
}

void close_at_exit() { printer_close(); }

std::FILE* open_printer() {
    if (printer.stream != nullptr) return printer.stream;
    // Within one job an open is tried once, not once per line.
    if (!printer.failure.empty()) return nullptr;
    const char* setting = std::getenv("KORVANE_PRINTER");
    const std::string target = (setting != nullptr && *setting != '\0') ? setting : "korvane.prn";
    printer.piped = target[0] == '|';
    // "e": neither the spooler nor any later child inherits the stream.
    printer.stream = printer.piped ? popen(target.c_str() + 1, "we")
                                   : std::fopen(target.c_str(), "ae");
    if (printer.stream == nullptr) {
        note_failure("cannot open " + target + ": " + std::strerror(errno));
        return nullptr;
    }
    if (!printer.close_registered) {
        std::atexit(close_at_exit);
        printer.close_registered = true;
    }
    return printer.stream;
}

std::string command_outcome(int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return "the print command exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "the print command ended on signal " + std::to_string(WTERMSIG(status));
    return {};
}

// Sends what is buffered and closes the stream, noting any failure.
void close_stream() {
    if (printer.stream == nullptr) return;
    SigpipeHeld held;
    std::FILE* stream = printer.stream;
    printer.stream = nullptr;
    if (std::fflush(stream) != 0) note_failure(std::strerror(errno));
    if (printer.piped) {
        const int status = pclose(stream);
        if (status == -1) {
            note_failure(std::strerror(errno));
        } else {
            const std::string outcome = command_outcome(status);
            if (!outcome.empty()) note_failure(outcome);
        }
    } else if (std::fclose(stream) != 0) {
        note_failure(std::strerror(errno));
    }
}

}  // namespace

void printer_print(const char* format, ...) {
    std::FILE* stream = open_printer();
    if (stream == nullptr) return;
    SigpipeHeld held;
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vfprintf(stream, format, arguments);
    va_end(arguments);
    if (written < 0) note_failure(std::strerror(errno));
}

bool printer_flush() {
    close_stream();
    printer.last_failure = printer.failure;
    printer.failure.clear();
    return printer.last_failure.empty();
}

std::string printer_error() { return printer.last_failure; }

void printer_close() {
    close_stream();
    printer.failure.clear();
}

}  // namespace platform
