// Plots drawn as text for a terminal: the series in Braille dots (2 x 4 a
// cell), each series in its own colour where the terminal has colours,
// with the tick labels, axis names, title and legend in text around them;
// or as one sixel image. The pieces that place the axes are shared with
// the heat map's coloured cells.
#pragma once

#include <string>
#include <vector>

#include "output/figure.h"
#include "output/plot_axes.h"
#include "output/plot_figure.h"
#include "output/plot_series.h"

namespace output {

// How the terminal shows colour: not at all (not a terminal, TERM=dumb,
// NO_COLOR set), in 256 colours, or in 24-bit colour (COLORTERM truecolor
// or 24bit).
enum class ColourDepth { none, palette256, truecolor };
ColourDepth colour_depth(bool is_terminal, const char* term, const char* colorterm, const char* no_color);

// "\x1b[38;...m" (foreground) or "\x1b[48;...m" (background) for the
// colour at that depth; empty at ColourDepth::none.
std::string foreground_sgr(Rgb colour, ColourDepth depth);
std::string background_sgr(Rgb colour, ColourDepth depth);
// The 256-colour index nearest the colour among the 6 x 6 x 6 cube and
// the grey ramp.
int palette256_index(Rgb colour);

struct CellSize {
    int columns = 80;
    int rows = 24;
};

// The most labelled ticks a drawing of that many cells is given.
int text_x_ticks(CellSize cells);
int text_y_ticks(CellSize cells);

// The plot in `cells`, as lines each ended by a line feed (rows + columns
// of the drawing, never wider than cells.columns).
std::string plot_text(const Plot& plot, const PlotFrame& frame, CellSize cells, ColourDepth depth);

// Where the axes of a text drawing go: `left` columns of y labels and the
// axis line before the area, its size in cells, and the rows around it.
struct TextLayout {
    int left = 0;     // columns before the area (labels and the axis line)
    int columns = 1;  // of the area
    int rows = 1;     // of the area
    int width = 0;    // of the whole drawing
};
// `right_extra` columns are kept at the right, `below` rows under the x
// axis's names.
TextLayout text_layout(CellSize cells, const PlotAxis& y, const AxesWords& words, int right_extra, int below);
// The area's row (from 0 at the top) and column of a value, and of the
// fraction along an axis.
int text_row_of(const TextLayout& layout, const PlotAxis& y, double value);
int text_column_of(const TextLayout& layout, const PlotAxis& x, double value);
// The lines above the area (the title and the y axis's name), the prefix of
// area row `row` (its tick label and the axis line), and the lines below
// (the x axis, its labels and name).
std::string text_head(const TextLayout& layout, const AxesWords& words);
std::string text_row_prefix(const TextLayout& layout, const PlotAxis& y, int row);
std::string text_foot(const TextLayout& layout, const PlotAxis& x, const AxesWords& words);

// An RGB raster as a sixel image (DCS ... ST) in the 216 colours of the
// 6 x 6 x 6 cube.
std::string sixel_from_raster(int width, int height, const std::vector<Rgb>& pixels);

}  // namespace output
