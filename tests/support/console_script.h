// Runs console code against a keystroke script: the terminal layer is
// opened on a pipe that holds the keys and on a file that collects the
// output. A program exit (end of input, a fatal error) throws ProgramExit
// instead of ending the test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

struct ProgramExit {
    int status;
};

// Runs `code`: the status it ended the program with, or nullopt when it
// returned.
template <typename Code>
std::optional<int> exit_status_of(Code&& code) {
    try {
        code();
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
    return std::nullopt;
}

// Points the terminal layer at /dev/null, input and output. The tests never
// use the terminal they were started from: every fixture opens the layer on
// its own pipe, file or pseudo-terminal and hands it back to /dev/null.
void open_terminal_on_null();

// The whole of a file (empty when it cannot be read).
std::string read_output_file(const std::filesystem::path& path);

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
