#include "shell/options.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "console/keyboard.h"
#include "console/mouse.h"
#include "platform/adapter.h"
#include "platform/terminal.h"
#include "platform/utf8.h"

namespace shell {

Options options;
WaitKeyHook wait_key = console::wait_key_keyboard;
ReadLineHook read_line = console::read_line_keyboard;
GraphicsSettings graphics;

namespace {

constexpr const char* fallback_init_file = "korvane.cnf";
constexpr int open_attempts = 4;
// Six numbers never need more; a larger file is read no further.
constexpr std::size_t init_file_read_limit = 64 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open_with_attempts(const std::string& name, int& error) {
    for (int attempt = 0; attempt < open_attempts; ++attempt) {
        File file(std::fopen(name.c_str(), "r"));
        error = errno;
        // A directory opens on Linux, but it is no initialization file:
        // the next name must be tried, as where it cannot be opened.
        struct stat info {};
        if (file && fstat(fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode)) {
            file.reset();
            error = EISDIR;
        }
        if (file) return file;
    }
    return nullptr;
}

std::string read_text(std::FILE* file) {
    std::string text(init_file_read_limit, '\0');
    std::size_t length = std::fread(text.data(), 1, text.size(), file);
    text.resize(length);
    return text;
}

// One conversion of the formatted read: blanks skipped, then a number; the
// read stops at the first conversion that fails.
bool read_real(const char*& cursor, double& value) {
    char* end = nullptr;
    double parsed = std::strtod(cursor, &end);
    if (end == cursor) return false;
    value = parsed;
    cursor = end;
    return true;
}

bool read_integer(const char*& cursor, std::int16_t& value) {
    char* end = nullptr;
    long parsed = std::strtol(cursor, &end, 10);
    if (end == cursor) return false;
    value = static_cast<std::int16_t>(parsed);
    cursor = end;
    return true;
}

struct Adapter {
    std::int16_t code, mode, bottom_row, top_row;
};

constexpr Adapter adapter_table[] = {
    {platform::adapter::cga, 6, 190, 15},
    {platform::adapter::ega, 14, 190, 15},
    {platform::adapter::vga, 17, 460, 30},
    {platform::adapter::hercules, 8, 300, 15},
};

}  // namespace

std::string init_file_name(std::string_view program_path) {
    std::size_t dot = program_path.find('.');
    if (dot == std::string_view::npos) return std::string(program_path) + ".CNF";
    return std::string(program_path.substr(0, dot + 1)) + "CNF";
}

Options parse_options(std::string_view text) {
    std::string terminated(text);  // strtod needs a terminated string
    const char* cursor = terminated.c_str();
    Options parsed;
    read_real(cursor, parsed.min_phase_amplitude) && read_integer(cursor, parsed.freq_layout) &&
        read_integer(cursor, parsed.coord_system) && read_real(cursor, parsed.rolloff_base) &&
        read_integer(cursor, parsed.precision) && read_integer(cursor, parsed.use_mouse);
    return parsed;
}

void load_options(std::string_view program_path) {
    std::string name = init_file_name(program_path);
    int error = 0;
    File file = open_with_attempts(name, error);
    if (!file) file = open_with_attempts(fallback_init_file, error);
    if (!file) {
        platform::print("Unable to open initialization file %s.\n",
                        platform::printable_name(name).c_str());
        platform::report_system_error("Program aborting", error);
        platform::exit_program(255);
    }
    options = parse_options(read_text(file.get()));
    file.reset();

    if (options.use_mouse == 1 && !console::startup_mouse_check()) options.use_mouse = 0;
    if (options.use_mouse == 1) {
        wait_key = console::wait_key_mouse;
        read_line = console::read_line_mouse;
    } else {
        wait_key = console::wait_key_keyboard;
        read_line = console::read_line_keyboard;
    }
    probe_video();
}

std::int16_t probe_video() {
    std::int16_t code = platform::video_adapter_code();
    for (const Adapter& adapter : adapter_table) {
        if (adapter.code == code) {
            graphics.graphics_mode = adapter.mode;
            graphics.plot_bottom_row = adapter.bottom_row;
            graphics.plot_top_row = adapter.top_row;
        }
    }
    return code;
}

}  // namespace shell
