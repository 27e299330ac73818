// Figures drawn by cairo, anti-aliased, with their words in DejaVu Sans:
// as PNG or PDF bytes, or as pixels (for a sixel image). cairo and
// FreeType are loaded when the first such picture is made (see
// platform/shared_library.h), never at start-up.
//
// The font is the file KORVANE_FONT names, else DejaVu Sans where the
// common distributions put it (Debian's fonts-dejavu-core).
#pragma once

#include <string>
#include <vector>

#include "output/figure.h"

namespace output {

struct DrawnPicture {
    std::string bytes;
    std::string error;  // one line: why nothing was drawn
};
DrawnPicture cairo_png(const Figure& figure);
// One PDF point a pixel.
DrawnPicture cairo_pdf(const Figure& figure);

struct Raster {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row-major from the top left
    std::string error;
};
Raster cairo_raster(const Figure& figure);

// The image's cells as a PNG of one pixel a cell (for an SVG to embed);
// empty when cairo cannot be loaded.
std::string cells_png(const FigureImage& image);

}  // namespace output
