// The graphics library: video modes with a canvas of their size, lines,
// and the canvas shown in the terminal (sixel graphics or Unicode Braille
// dots), optionally kept as PNG snapshots.
//
// Drawing collects in the canvas; the canvas is sent to the terminal when
// text is placed over it (set_text_position), because by then the picture
// is complete. Then KORVANE_SNAPSHOT=DIR also writes it as DIR/chart-NNNN.png.
//
// KORVANE_GRAPHICS=sixel forces sixel output, KORVANE_GRAPHICS=braille forces
// Braille. Unset, sixel is used only when the output is a terminal whose TERM
// names one that always shows sixels (foot, mlterm, yaft, contour, wezterm).
// The terminal is never asked, so no answer can get mixed into the keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal.h"

namespace platform {

// One byte a pixel, row-major from the top left: 0 is the background
// (black), anything else the drawing colour (white).
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

constexpr std::uint8_t background_colour = 0;
constexpr std::uint8_t default_colour = 1;

Canvas make_canvas(int width, int height);
// Pixels outside the canvas read as background and are not written.
std::uint8_t pixel_at(const Canvas& canvas, int x, int y);
void set_pixel(Canvas& canvas, int x, int y, std::uint8_t colour);
// One-pixel Bresenham line, both end points included, clipped to the canvas.
void draw_line(Canvas& canvas, int x0, int y0, int x1, int y1, std::uint8_t colour);

// The canvas as Braille dots (2 x 4 per cell), OR-reduced to fit `cells`:
// at most 2 dots a column and 4 a row of the terminal, never more dots
// than pixels, and every lit pixel lights its dot. `bits` holds one byte a
// cell (bit k is Braille dot k + 1), row-major.
struct BrailleCells {
    int columns = 0;
    int rows = 0;
    std::vector<std::uint8_t> bits;
};
BrailleCells braille_cells(const Canvas& canvas, TerminalSize cells);
// The bytes that draw the cells from the top-left corner of a cleared
// screen: one cursor move a row holding dots, then its UTF-8 characters
// up to the last one with dots. Nothing is written past the given rows.
std::string braille_text(const BrailleCells& cells);

// The canvas OR-reduced to at most max_width x max_height pixels (no
// reduction where the canvas is smaller).
Canvas reduce_canvas(const Canvas& canvas, int max_width, int max_height);
// A complete sixel image of the canvas (DCS ... ST): background black,
// drawing colour white, 1:1 pixels.
std::string sixel_image(const Canvas& canvas);

// Writes the canvas as a new 8-bit greyscale PNG file (background 0, drawing
// colour 255), never replacing one; returns 0, or the errno of the failure
// (EIO when the encoder failed, ELIBACC when libpng cannot be loaded: it is
// loaded on the first call), and then leaves no file behind.
int write_png(const std::string& path, const Canvas& canvas);
// The same PNG image in memory: its bytes, or empty when it could not be
// made (libpng included).
std::string png_image(const Canvas& canvas);
// The next free snapshot name in dir: one past the highest chart-NNNN.png.
std::string next_snapshot_path(const std::string& dir);

// The full paths of the snapshots written since the last call, in order
// (for the note on what a command wrote); the call forgets them.
std::vector<std::string> take_written_snapshots();

// The library's operations, as the charts call them.
// Mode 6 and 14: 640 x 200, 17: 640 x 480, 8: 720 x 348; any of these
// clears the screen and starts a blank canvas. -1 returns to the text
// screen and redraws nothing (the caller clears it). Other modes are ignored.
void set_video_mode(std::int16_t mode);
// Clears the whole canvas to the background (area 0 is the whole screen).
void clear_graphics(std::int16_t area = 0);
void move_to(std::int16_t x, std::int16_t y);
void line_to(std::int16_t x, std::int16_t y);
// Rows and columns count from 1 in the mode's text grid (80 x 30 in mode 17,
// 80 x 25 in modes 6 and 14, 90 x 25 in mode 8). The window only places the
// text position; the one-line texts printed over a chart are not cut.
void set_text_window(std::int16_t top_row, std::int16_t left_column, std::int16_t bottom_row,
                     std::int16_t right_column);
// Shows the canvas if it changed and moves the terminal's cursor to the
// cell over the chart that matches this text position.
void set_text_position(std::int16_t row, std::int16_t column);

// A blank canvas of the mode's size (empty for a mode not in the table).
Canvas make_mode_canvas(std::int16_t mode);
// True where charts are shown as sixel images: KORVANE_GRAPHICS=sixel, or
// unset and a terminal known to show them (see above).
bool sixel_wanted();

// -1 in text mode.
std::int16_t video_mode();
// The canvas last sent to the terminal (kept after mode -1, for tests).
const Canvas& last_shown_canvas();

}  // namespace platform
