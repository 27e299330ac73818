// Runs its arguments as a child and writes the child's peak resident size,
// in KB, to descriptor 3; it ends as the child ended. A program forked from
// a test process starts with the test's own pages resident, so its peak
// counts them too: forked from this small program instead, it counts only
// its own.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) return 127;
    const pid_t pid = fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        close(3);
        // Killed with the launcher when a test gives up on it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execvp(argv[1], argv + 1);
        const char* start = "e2e harness: cannot run ";
        (void)!write(STDERR_FILENO, start, std::strlen(start));
        (void)!write(STDERR_FILENO, argv[1], std::strlen(argv[1]));
        (void)!write(STDERR_FILENO, "\n", 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    dprintf(3, "%ld", usage.ru_maxrss);
    if (WIFSIGNALED(status)) {
        // End by the same signal, so that the test sees what the child did.
        std::signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}
