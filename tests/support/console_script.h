// Runs console code against a keystroke script: the terminal layer is
// opened on a pipe that holds the keys and on a file that collects the
// output. A program exit (end of input, a fatal error) throws ProgramExit
// instead of ending the test.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

struct ProgramExit {
    int status;
};

// The whole of a file (empty when it cannot be read).
std::string read_output_file(const std::filesystem::path& path);

// Points the terminal layer back at the process's own output with no input,
// so that no test ever switches the terminal it was started from.
void release_terminal();

struct ConsoleScript {
    explicit ConsoleScript(const std::string& keys);
    ~ConsoleScript();
    ConsoleScript(const ConsoleScript&) = delete;
    ConsoleScript& operator=(const ConsoleScript&) = delete;

    // Everything printed since the script was opened.
    std::string output() const;

    int input_fd = -1;
    int output_fd = -1;
    std::string output_path;
};

}  // namespace testsupport
