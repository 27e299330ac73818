#include "shell/options.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "console/mouse.h"
#include "platform/exit_status.h"
#include "platform/adapter.h"
#include "platform/file_handle.h"
#include "platform/safe_file.h"
#include "platform/terminal.h"
#include "platform/utf8.h"

namespace shell {

namespace {

constexpr const char* fallback_init_file = "korvane.cnf";
constexpr int open_attempts = 4;
// No value of the file needs more characters: a longer run of digits is no
// value and ends the read, so the read keeps at most twice this in memory
// however large the file.
constexpr std::size_t value_window = 512;
// Blanks before a value, more than any file written by hand holds: a longer
// run ends the read as a malformed value would, so that a huge file of
// blanks costs no time.
constexpr std::size_t blank_run_limit = 65536;

// Only a regular file is an initialization file, opened without waiting
// on a FIFO: a directory, a FIFO or a device counts as absent, and the next
// place is tried, as where the name cannot be opened.
platform::FileDescriptor open_with_attempts(const std::string& name, int& error) {
    for (int attempt = 0; attempt < open_attempts; ++attempt) {
        platform::FileDescriptor file(platform::open_regular_for_reading(name, error));
        if (file.fd >= 0) return file;
    }
    // For the system's report of the fatal end: a FIFO or a device is no
    // file the program can take.
    if (error == platform::not_regular_file) error = EINVAL;
    return platform::FileDescriptor();
}

// The text of the file a window at a time: blanks are skipped without being
// kept, and each value is converted from a window that holds it whole.
template <typename Source>
struct ValueReader {
    Source source;  // fills up to `room` bytes, 0 at the end of the text
    std::array<char, 2 * value_window + 1> buffer{};
    std::size_t begin = 0;
    std::size_t end = 0;
    bool at_end = false;

    // At least a window of text ahead, unless the text ends first.
    void fill() {
        if (end - begin >= value_window || at_end) return;
        std::memmove(buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        begin = 0;
        while (end < 2 * value_window && !at_end) {
            std::size_t got = source(buffer.data() + end, 2 * value_window - end);
            if (got == 0) at_end = true;
            end += got;
        }
        buffer[end] = '\0';  // the conversions stop here
    }

    // False when the blanks run on past blank_run_limit.
    bool skip_blanks() {
        std::size_t skipped = 0;
        for (;;) {
            fill();
            while (begin < end && std::isspace(static_cast<unsigned char>(buffer[begin]))) {
                if (++skipped > blank_run_limit) return false;
                ++begin;
            }
            if (begin < end || at_end) return true;
        }
    }

    // Where the next value begins: blanks skipped, a window of text ahead;
    // null after too long a run of blanks.
    const char* value_start() {
        if (!skip_blanks()) return nullptr;
        fill();
        return buffer.data() + begin;
    }

    // Takes the characters a conversion used; false when it used none, or
    // value_window or more (longer than any number needs). A window of text
    // stands ahead of every value, so a longer one is always seen as such.
    bool take(const char* start, const char* stop) {
        std::size_t length = static_cast<std::size_t>(stop - start);
        if (length == 0 || length >= value_window) return false;
        begin += length;
        return true;
    }

    bool read_real(double& value) {
        const char* start = value_start();
        if (start == nullptr) return false;
        char* stop = nullptr;
        double parsed = std::strtod(start, &stop);
        if (!take(start, stop)) return false;
        value = parsed;
        return true;
    }

    bool read_integer(std::int16_t& value) {
        const char* start = value_start();
        if (start == nullptr) return false;
        char* stop = nullptr;
        long parsed = std::strtol(start, &stop, 10);
        if (!take(start, stop)) return false;
        value = static_cast<std::int16_t>(parsed);
        return true;
    }

    // A code kept as the file gives it, in range or not.
    template <typename Code>
    bool read_code(Code& value) {
        std::int16_t code = 0;
        if (!read_integer(code)) return false;
        value = static_cast<Code>(code);
        return true;
    }
};

// The one formatted read "%lg %d %d %lg %d %d": the read stops at the first
// conversion that fails.
template <typename Source>
settings::Options read_options(Source source) {
    ValueReader<Source> reader{std::move(source)};
    settings::Options parsed;
    reader.read_real(parsed.min_phase_amplitude) && reader.read_code(parsed.freq_layout) &&
        reader.read_code(parsed.coord_system) && reader.read_real(parsed.rolloff_base) &&
        reader.read_integer(parsed.precision) && reader.read_integer(parsed.use_mouse);
    return parsed;
}

settings::Options read_options_from(int fd) {
    return read_options([fd](char* into, std::size_t room) -> std::size_t {
        for (;;) {
            ssize_t got = ::read(fd, into, room);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) return 0;  // a read error ends the text
        }
    });
}

// An open error of a file that is there but cannot be read (no permission,
// a loop of links, a failing disk), as against a place that is empty or
// holds what counts as absent (a directory, a FIFO, a device).
bool names_something(int error) {
    return error != 0 && error != ENOENT && error != ENOTDIR && error != EISDIR && error != EINVAL;
}

bool is_absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// $XDG_CONFIG_HOME/korvane/korvane.cnf, or ~/.config/korvane/korvane.cnf;
// empty when neither names an absolute directory.
std::string user_init_file() {
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    if (is_absolute(config_home)) return std::string(config_home) + "/korvane/korvane.cnf";
    const char* home = std::getenv("HOME");
    if (is_absolute(home)) return std::string(home) + "/.config/korvane/korvane.cnf";
    return {};
}

// The copy installed with the program: /etc/korvane.cnf for the program in
// /usr/bin (the package), else the data directory of the prefix the program
// lies in, so an installation works wherever its prefix is.
std::string system_init_file(std::string_view program_path) {
    std::filesystem::path directory = std::filesystem::path(program_path).parent_path();
    if (!directory.is_absolute()) return {};
    if (directory == KORVANE_PACKAGE_BINDIR) return KORVANE_PACKAGE_INIT_FILE;
    return (directory / KORVANE_INSTALLED_INIT_FILE).lexically_normal().string();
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
    std::size_t last_slash = program_path.rfind('/');
    std::size_t name_start = last_slash == std::string_view::npos ? 0 : last_slash + 1;
    std::size_t dot = program_path.find('.', name_start);
    if (dot == std::string_view::npos) return std::string(program_path) + ".CNF";
    return std::string(program_path.substr(0, dot + 1)) + "CNF";
}

std::vector<std::string> init_file_places(std::string_view program_path) {
    std::vector<std::string> places{init_file_name(program_path), fallback_init_file};
    for (std::string place : {user_init_file(), system_init_file(program_path)}) {
        if (!place.empty()) places.push_back(std::move(place));
    }
    return places;
}

settings::Options parse_options(std::string_view text) {
    return read_options([&text](char* into, std::size_t room) {
        std::size_t count = std::min(room, text.size());
        std::memcpy(into, text.data(), count);
        text.remove_prefix(count);
        return count;
    });
}

InitFileRead read_init_file(std::string_view program_path) {
    InitFileRead read;
    std::vector<std::string> places = init_file_places(program_path);
    platform::FileDescriptor file;
    std::string found;
    for (const std::string& place : places) {
        int error = 0;
        file = open_with_attempts(place, error);
        if (file.fd >= 0) {
            found = place;
            break;
        }
        // The reason is the first place's that is there, else the last one's.
        if (!names_something(read.error)) read.error = error;
    }
    read.first_place = places.front();
    read.places = places;
    if (file.fd < 0) return read;
    read.place = found;
    read.options = read_options_from(file.fd);
    return read;
}

const char* shipped_init_text() { return KORVANE_SHIPPED_INIT_TEXT; }

settings::Options shipped_options() { return parse_options(shipped_init_text()); }

std::string absolute_place(const std::string& place) {
    if (place.empty() || place.starts_with("/")) return place;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(place, error);
    return error ? place : absolute.string();
}

std::string places_text(const std::vector<std::string>& places) {
    std::string text;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (i > 0) text += i + 1 == places.size() ? " or " : ", ";
        text += platform::printable_name(absolute_place(places[i]));
    }
    return text;
}

void load_options(std::string_view program_path) {
    const InitFileRead read = read_init_file(program_path);
    if (!read.options) {
        platform::print("Unable to open initialization file %s.\n",
                        platform::printable_name(read.first_place).c_str());
        platform::print("Looked for it in %s.\n", places_text(read.places).c_str());
        platform::report_system_error("Program aborting", read.error);
        platform::exit_program(platform::exit_aborted);
    }
    settings::options = *read.options;

    settings::Options& options = settings::options;
    if (options.use_mouse == 1 && !console::startup_mouse_check()) options.use_mouse = 0;
    probe_video();
}

settings::GraphicsSettings graphics_of(std::int16_t adapter_code) {
    settings::GraphicsSettings graphics;
    for (const Adapter& adapter : adapter_table) {
        if (adapter.code == adapter_code) {
            graphics.graphics_mode = adapter.mode;
            graphics.plot_bottom_row = adapter.bottom_row;
            graphics.plot_top_row = adapter.top_row;
        }
    }
    return graphics;
}

std::int16_t probe_video() {
    const std::int16_t code = platform::video_adapter_code();
    const settings::GraphicsSettings graphics = graphics_of(code);
    // An adapter without graphics leaves the settings as they were.
    if (graphics.graphics_mode != 0) settings::graphics = graphics;
    return code;
}

}  // namespace shell
