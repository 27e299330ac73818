// What a drawing on standard output may take: the window's size in cells
// and pixels, its colours, and whether a sixel image is asked for. Shared
// by the commands that draw there (plot, and the heat maps' commands).
#pragma once

#include "output/plot_terminal.h"

namespace cli {

// The window that shows standard output, one row short so that the
// shell's prompt after the drawing does not scroll it away; 80 x 24 cells
// (and no pixels) when standard output is no terminal.
struct OutputWindow {
    output::CellSize cells;
    int pixel_width = 0;   // 0 where the terminal does not say
    int pixel_height = 0;
};
OutputWindow output_window();

// The colours standard output shows (see output::colour_depth).
output::ColourDepth output_colour_depth();

// KORVANE_GRAPHICS=sixel.
bool sixel_asked();

}  // namespace cli
