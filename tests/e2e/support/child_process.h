// What the pseudo-terminal session and the script runner share: the
// environment and argument vectors of a child, built before fork() so that
// the child only calls async-signal-safe functions.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace e2e {

using EnvAdditions = std::vector<std::pair<std::string, std::string>>;

struct ChildLaunch {
    std::vector<std::string> argv;
    std::vector<std::string> env;  // "NAME=value"
    std::string working_directory;

    std::vector<char*> argv_pointers;
    std::vector<char*> env_pointers;
};

// The inherited environment without KORVANE_* settings, TERM and
// XDG_CONFIG_HOME, then TERM=xterm-256color and XDG_CONFIG_HOME=<working
// directory>/.config, then the additions (which may override both).
ChildLaunch make_child_launch(std::vector<std::string> argv, const EnvAdditions& env,
                          std::string working_directory);

// In the child after fork(): default signal dispositions and an empty mask
// (the test process may ignore SIGPIPE), change directory, exec. On failure
// writes a line to standard error and exits with 127.
[[noreturn]] void exec_child(ChildLaunch& launch);

// 128 + signal for a signal, the exit status otherwise.
int decode_wait_status(int status);

}  // namespace e2e
