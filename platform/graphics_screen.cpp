// The graphics library's screen: the current mode, canvas, position and
// text window, and showing the canvas in the terminal.
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/graphics.h"
#include "platform/output_buffer.h"
#include "platform/terminal.h"
#include "platform/utf8.h"
#include "platform/video.h"

namespace platform {

namespace {

struct ModeInfo {
    std::int16_t mode;
    int width;
    int height;
    int text_columns;  // the mode's text grid, for the text position
    int text_rows;
};

constexpr ModeInfo mode_table[] = {
    {6, 640, 200, 80, 25}, {14, 640, 200, 80, 25}, {17, 640, 480, 80, 30}, {8, 720, 348, 90, 25}};

// The mode's row of the table; null for a mode not in it.
const ModeInfo* find_mode(std::int16_t mode) {
    const auto* found = std::find_if(std::begin(mode_table), std::end(mode_table),
                                     [mode](const ModeInfo& info) { return info.mode == mode; });
    return found == std::end(mode_table) ? nullptr : found;
}

struct Screen {
    const ModeInfo* mode = nullptr;  // null on the text screen
    Canvas canvas;
    int x = 0;                       // current position
    int y = 0;
    int window_top = 1;              // text window, counted from 1
    int window_left = 1;
    int window_bottom = 1;
    int window_right = 1;
    bool changed = false;            // drawn on since last shown
    int shown_columns = 0;           // terminal cells the shown chart covers
    int shown_rows = 0;
    int text_row = 0;                // the text position in the mode's text grid, 0 for none
    int text_column = 0;
};

Screen screen;
Canvas last_canvas;

}  // namespace

bool sixel_wanted() {
    if (const char* setting = std::getenv("KORVANE_GRAPHICS")) {
        if (strcasecmp(setting, "sixel") == 0) return true;
        if (strcasecmp(setting, "braille") == 0) return false;
    }
    // Only terminals that show sixels in every configuration; the others
    // (xterm, for one) need a setting, and asking the terminal would put
    // its answer among the user's keys.
    const char* term = std::getenv("TERM");
    if (!term || !output_is_terminal()) return false;
    for (const char* name : {"foot", "mlterm", "yaft", "contour", "wezterm"}) {
        if (std::strncmp(term, name, std::strlen(name)) == 0) return true;
    }
    return false;
}

namespace {

// Shows the image at its own size, made smaller where the terminal reports
// its size in pixels and the image would not fit above the bottom row (a
// sixel image taller than that would scroll the screen).
void show_sixel(const Canvas& canvas, TerminalSize cells) {
    winsize size{};
    Canvas reduced;
    const Canvas* image = &canvas;
    const bool pixels_known = output_is_terminal() && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
                              size.ws_xpixel > 0 && size.ws_ypixel > 0 && size.ws_col > 0 && size.ws_row > 1;
    if (pixels_known) {
        const int cell_height = size.ws_ypixel / size.ws_row;
        const int cell_width = size.ws_xpixel / size.ws_col;
        reduced = reduce_canvas(canvas, size.ws_xpixel, size.ws_ypixel - cell_height);
        image = &reduced;
        screen.shown_columns = (image->width + cell_width - 1) / std::max(cell_width, 1);
        screen.shown_rows = (image->height + cell_height - 1) / std::max(cell_height, 1);
    } else {
        screen.shown_columns = cells.columns;
        screen.shown_rows = cells.rows;
    }
    // Should the program end in the middle of the image, the string
    // terminator closes it before the terminal's own restore bytes.
    static bool terminator_pushed = false;
    if (!terminator_pushed) {
        push_restore_bytes("\x1b\\");
        terminator_pushed = true;
    }
    write_raw(sixel_image(*image));
}

void show_braille(const Canvas& canvas, TerminalSize cells) {
    const BrailleCells braille = braille_cells(canvas, cells);
    screen.shown_columns = braille.columns;
    screen.shown_rows = braille.rows;
    write_raw(braille_text(braille));
}

// The snapshots written and not yet asked for.
std::vector<std::string> written_snapshots;

void write_snapshot(const Canvas& canvas) {
    const char* dir = std::getenv("KORVANE_SNAPSHOT");
    if (!dir || !*dir) return;
    std::string path;
    int error = 0;
    // Another program may take the same number between the look and the
    // exclusive create; then the next look finds a higher one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        path = next_snapshot_path(dir);
        error = write_png(path, canvas);
        if (error != EEXIST) break;
    }
    // The chart itself is still shown; the failure is reported once the
    // terminal is given back.
    if (error == 0) {
        std::error_code unknown;
        const std::filesystem::path full = std::filesystem::absolute(path, unknown);
        written_snapshots.push_back(unknown ? path : full.lexically_normal().string());
        return;
    }
    const std::string prefix = "korvane: cannot write chart snapshot " + printable_name(path);
    report_system_error(prefix.c_str(), error);
}

void show_canvas() {
    const TerminalSize cells = terminal_size();
    clear_screen();
    if (sixel_wanted()) {
        show_sixel(screen.canvas, cells);
    } else {
        show_braille(screen.canvas, cells);
    }
    video_forget_cursor();
    write_snapshot(screen.canvas);
    last_canvas = screen.canvas;
    screen.changed = false;
}

// The terminal cell over the chart that matches a cell of the mode's text
// grid (both counted from 1).
int cell_over_chart(int text_cell, int text_cells, int shown_cells, int terminal_cells) {
    const int cell = 1 + (text_cell - 1) * std::max(shown_cells, 1) / text_cells;
    return std::clamp(cell, 1, std::max(terminal_cells, 1));
}

// The cursor to the text position, over the chart as it is shown now.
void move_to_text_position() {
    if (screen.text_row == 0) return;
    const TerminalSize cells = terminal_size();
    char move[32];
    std::snprintf(move, sizeof move, "\x1b[%d;%dH",
                  cell_over_chart(screen.text_row, screen.mode->text_rows, screen.shown_rows, cells.rows),
                  cell_over_chart(screen.text_column, screen.mode->text_columns, screen.shown_columns,
                                  cells.columns));
    write_raw(move);
}

// After a suspend or a resize the terminal shows the chart again, fitted to
// its present size, with the cursor at the text position for the prompt
// that the terminal layer sends next.
void repaint_chart() {
    if (!screen.mode) return;
    const TerminalSize cells = terminal_size();
    if (sixel_wanted()) {
        show_sixel(last_canvas, cells);
    } else {
        show_braille(last_canvas, cells);
    }
    move_to_text_position();
}

}  // namespace

void set_video_mode(std::int16_t mode) {
    if (mode == -1) {
        screen = Screen{};
        set_repaint_hook(nullptr);
        video_forget_cursor();
        return;
    }
    const ModeInfo* found = find_mode(mode);
    if (found == nullptr) return;
    screen = Screen{};
    screen.mode = found;
    screen.canvas = make_canvas(found->width, found->height);
    screen.window_bottom = found->text_rows;
    screen.window_right = found->text_columns;
    screen.changed = true;
    clear_screen();
}

void clear_graphics(std::int16_t) {
    if (!screen.mode) return;
    std::fill(screen.canvas.pixels.begin(), screen.canvas.pixels.end(), background_colour);
    screen.changed = true;
}

void move_to(std::int16_t x, std::int16_t y) {
    screen.x = x;
    screen.y = y;
}

void line_to(std::int16_t x, std::int16_t y) {
    if (screen.mode) {
        draw_line(screen.canvas, screen.x, screen.y, x, y, default_colour);
        screen.changed = true;
    }
    screen.x = x;
    screen.y = y;
}

void set_text_window(std::int16_t top_row, std::int16_t left_column, std::int16_t bottom_row,
                     std::int16_t right_column) {
    if (!screen.mode) return;
    const int rows = screen.mode->text_rows;
    const int columns = screen.mode->text_columns;
    screen.window_top = std::clamp<int>(top_row, 1, rows);
    screen.window_left = std::clamp<int>(left_column, 1, columns);
    screen.window_bottom = std::clamp<int>(bottom_row, screen.window_top, rows);
    screen.window_right = std::clamp<int>(right_column, screen.window_left, columns);
}

void set_text_position(std::int16_t row, std::int16_t column) {
    if (!screen.mode) return;
    if (screen.changed) show_canvas();
    const int text_row = std::clamp(screen.window_top + row - 1, screen.window_top, screen.window_bottom);
    const int text_column = std::clamp(screen.window_left + column - 1, screen.window_left, screen.window_right);
    screen.text_row = text_row;
    screen.text_column = text_column;
    move_to_text_position();
    set_repaint_hook(repaint_chart);
    video_forget_cursor();
}

Canvas make_mode_canvas(std::int16_t mode) {
    const ModeInfo* found = find_mode(mode);
    return found == nullptr ? Canvas{} : make_canvas(found->width, found->height);
}

std::int16_t video_mode() { return screen.mode ? screen.mode->mode : -1; }

const Canvas& last_shown_canvas() { return last_canvas; }

std::vector<std::string> take_written_snapshots() { return std::exchange(written_snapshots, {}); }

}  // namespace platform
