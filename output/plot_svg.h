// A figure as an SVG document: every word an SVG <text> element (so that
// a report's reader can select and search it), lines as paths, in the
// figure's pixels. Writing one needs no library.
#pragma once

#include <functional>
#include <string>

#include "output/figure.h"

namespace output {

// The PNG bytes of an image's cells (one pixel a cell), to embed; empty
// when none can be made, and the cells are then drawn as rectangles.
using CellsToPng = std::function<std::string(const FigureImage& image)>;

std::string svg_picture(const Figure& figure, const CellsToPng& png = {});

}  // namespace output
