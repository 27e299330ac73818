// Runs a program with a keystroke script on a pipe as its standard input
// (not a terminal), capturing standard output, standard error and the exit
// status. A program that overstays its timeout is killed.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace e2e {

struct ScriptOptions {
    std::string input{};             // written to standard input, then closed
    std::vector<std::string> argv{}; // empty: the korvane binary alone
    std::string working_directory{}; // empty: the test's own
    EnvAdditions env{};              // as for the terminal session
    std::chrono::milliseconds timeout{10000};
};

struct ScriptResult {
    std::string out;
    std::string err;
    int status = -1;  // WEXITSTATUS, or 128 + signal
    bool timed_out = false;
    long peak_memory_kb = 0;  // the program's largest resident size
};

ScriptResult run_script(const ScriptOptions& options);

// The last `count` bytes of a program's output (all of a shorter one), for
// a failure message.
inline std::string tail_of(const std::string& text, std::size_t count) {
    return text.substr(text.size() > count ? text.size() - count : 0);
}

// A program's output line by line, without the line ends.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace e2e
