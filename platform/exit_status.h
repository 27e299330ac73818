// The statuses korvane ends with, on every path.
#pragma once

namespace platform {

enum ExitStatus : int {
    exit_success = 0,     // done: a command's job, an answer, the menus' Quit
    exit_failure = 1,     // a command refused a file, could not run on its data or write; the input ended
    exit_usage = 2,       // arguments that make no job
    exit_aborted = 255,   // the menus end on what they cannot go on from (a file that will not open, no memory)
};

// A signal that ends the program ends it as the shell reports a killed one.
constexpr int exit_for_signal(int signal_number) { return 128 + signal_number; }

}  // namespace platform
