// The points of a one-pixel straight line, as the screen charts' pixels
// and the terminal plots' braille dots are drawn.
#pragma once

#include <cstdlib>

namespace platform {

// Each point of the Bresenham line from (x0, y0) to (x1, y1), both ends
// included, in order from the first, to visit(x, y).
template <class Visit>
void for_each_line_point(long long x0, long long y0, long long x1, long long y1, Visit visit) {
    const long long dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
    const long long sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    long long error = dx + dy;
    for (;;) {
        visit(x0, y0);
        if (x0 == x1 && y0 == y1) return;
        const long long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

}  // namespace platform
