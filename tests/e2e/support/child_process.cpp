/*
 * Builds a child's arguments and environment in the parent, turns the forked child into the wanted
 * program, and reduces its wait status to one number. make_child_launch does all the allocating,
 * since in a threaded process the heap may be locked at the moment of fork(). exec_child then only
 * reads the finished pointer arrays, and decode_wait_status serves the parent after waiting.
 */
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

extern char** environ;

namespace e2e {

namespace {

bool starts_with(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

void write_stderr(const char* text) {
    ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

}  // namespace

ChildLaunch make_child_launch(std::vector<std::string> argv, const EnvAdditions& env,
                          std::string working_directory) {
    ChildLaunch launch;
    launch.argv = std::move(argv);
    launch.working_directory = std::move(working_directory);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        // Settings of the developer's own shell must not leak into a test.
        if (starts_with(text, "KORVANE_") || starts_with(text, "TERM=") || starts_with(text, "XDG_CONFIG_HOME="))
            continue;
        launch.env.push_back(std::move(text));
    }
    launch.env.push_back("TERM=xterm-256color");
    // Nor may the developer's own initialization file: the user's place is
    // a directory no test creates unless it means to.
    launch.env.push_back("XDG_CONFIG_HOME=" +
                         (launch.working_directory.empty() ? std::string("/nonexistent") : launch.working_directory) +
                         "/.config");
    // The prefix includes '=', so an addition named TERM replaces TERM=... but leaves TERMINFO=...
    // alone. When a name is added twice, the later value wins.
    for (const auto& [name, value] : env) {
        std::string prefix = name + "=";
        std::erase_if(launch.env, [&](const std::string& e) { return starts_with(e, prefix.c_str()); });
        launch.env.push_back(prefix + value);
    }
    // Pointers are taken last, because growing either vector would move its strings. Moving a
    // ChildLaunch keeps them valid; a copy's pointers would still refer to the original's strings.
    for (auto& arg : launch.argv) launch.argv_pointers.push_back(arg.data());
    launch.argv_pointers.push_back(nullptr);
    for (auto& entry : launch.env) launch.env_pointers.push_back(entry.data());
    launch.env_pointers.push_back(nullptr);
    return launch;
}

void exec_child(ChildLaunch& launch) {
    // Ignored signals and the blocked mask both survive exec, so they are reset here.
    for (int sig = 1; sig < NSIG; ++sig) std::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!launch.working_directory.empty() && chdir(launch.working_directory.c_str()) != 0) {
        write_stderr("e2e harness: cannot change to the working directory\n");
        _exit(127);
    }
    // Returns only on failure.
    execvpe(launch.argv_pointers[0], launch.argv_pointers.data(), launch.env_pointers.data());
    write_stderr("e2e harness: cannot run ");
    write_stderr(launch.argv_pointers[0]);
    write_stderr("\n");
    // _exit skips the exit handlers and stdio buffers inherited from the parent.
    _exit(127);
}

// SIGKILL, signal 9, gives 137; a status that is neither an exit nor a death by signal gives -1.
int decode_wait_status(int status) {
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return -1;
}

}  // namespace e2e
