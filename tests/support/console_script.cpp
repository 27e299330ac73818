/*
 * Swaps the terminal's input and output for temporary files and its exit, wait and tone hooks for
 * harmless ones, so console code runs unattended. The constructor installs all of this and the
 * destructor undoes it. Both work on global state in the platform layer, so one script must end
 * before the next begins.
 */
#include "support/console_script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/speaker.h"
#include "platform/terminal.h"

namespace testsupport {
namespace {

[[noreturn]] void throw_exit(int status) { throw ProgramExit{status}; }
void no_wait(int) {}
void no_tone(std::int16_t, double) {}

// Returns an open descriptor that the caller must close, and puts the name in `path`. mkstemp
// writes the name over the X's, hence the writable array.
int make_temp_file(std::string& path, const std::string& contents) {
    char name[] = "/tmp/korvane-test-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("cannot create a temporary file");
    path = name;
    if (!contents.empty() && ::write(fd, contents.data(), contents.size()) !=
                                 static_cast<ssize_t>(contents.size())) {
        throw std::runtime_error("cannot write a temporary file");
    }
    return fd;
}

}  // namespace

void open_terminal_on_null() {
    // Opened once and kept for the whole run, so repeated calls use up no descriptors.
    static const int null_input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    static const int null_output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_input < 0 || null_output < 0) throw std::runtime_error("cannot open /dev/null");
    platform::terminal_open(null_input, null_output);
}

ConsoleScript::ConsoleScript(const std::string& keys) {
    std::string input_path;
    int write_fd = make_temp_file(input_path, keys);
    ::close(write_fd);
    // A fresh open starts reading at the first key. The name can go at once, as the data lasts
    // while the descriptor is open; the output file keeps its name because output() reads it by
    // path.
    input_fd = ::open(input_path.c_str(), O_RDONLY);
    ::unlink(input_path.c_str());
    output_fd = make_temp_file(output_path, "");
    platform::terminal_open(input_fd, output_fd);
    platform::exit_seam = throw_exit;
    platform::wait_ticks_seam = no_wait;
    platform::tone_seam = no_tone;
}

ConsoleScript::~ConsoleScript() {
    // Pending output is flushed while its file is still open, and the terminal leaves both
    // descriptors before they are closed.
    platform::flush_output();
    platform::exit_seam = nullptr;
    platform::wait_ticks_seam = nullptr;
    platform::tone_seam = nullptr;
    open_terminal_on_null();
    ::close(input_fd);
    ::close(output_fd);
    ::unlink(output_path.c_str());
}

std::string read_output_file(const std::filesystem::path& path) {
    std::string text;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return text;
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
    std::fclose(file);
    return text;
}

std::string ConsoleScript::output() const {
    platform::flush_output();
    return read_output_file(output_path);
}

}  // namespace testsupport
