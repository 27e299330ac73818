// A picture as a list of things to draw, in pixels from the top left:
// lines, filled rectangles, dots, words and images of coloured cells. The
// plot and the heat map are laid out into one; the SVG writer and cairo
// (PNG, PDF) draw it, so every format shows the same picture with the same
// words at the same places.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace output {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr Rgb white{255, 255, 255};
constexpr Rgb black{0, 0, 0};

// The colours of the series, in order (those of the common plotting
// libraries, told apart by most readers with a colour deficiency).
constexpr std::array<Rgb, 8> series_palette{{
    {31, 119, 180}, {255, 127, 14}, {44, 160, 44}, {214, 39, 40},
    {148, 103, 189}, {140, 86, 75}, {227, 119, 194}, {23, 190, 207},
}};
Rgb series_colour(std::size_t index);

// The perceptually uniform colour map viridis at t in [0, 1] (clamped).
Rgb viridis(double t);

struct Pixel {
    double x = 0.0;
    double y = 0.0;
};

// A line through the points, broken where a point's y is NaN.
struct FigureLine {
    std::vector<Pixel> points;
    Rgb colour;
    double width = 1.0;
    bool clipped = false;  // drawn only inside the figure's plot area
};

// Whether a point is drawn: a NaN coordinate breaks a line and hides a dot.
inline bool is_drawn(const Pixel& p) { return !std::isnan(p.x) && !std::isnan(p.y); }

// The line's drawn points in order: to move(p) where a stroke begins (the
// first one, and the first after a break), to draw(p) along it.
template <class Move, class Draw>
void for_each_stroke_point(const FigureLine& line, Move move, Draw draw) {
    bool pen_down = false;
    for (const Pixel& p : line.points) {
        if (!is_drawn(p)) {
            pen_down = false;
            continue;
        }
        if (pen_down) {
            draw(p);
        } else {
            move(p);
        }
        pen_down = true;
    }
}
struct FigureRect {
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
    Rgb fill;
    bool clipped = false;
};
struct FigureDots {
    std::vector<Pixel> centres;
    double radius = 2.0;
    Rgb colour;
    bool clipped = true;
};
enum class TextAnchor { start, middle, end };
// Words with their baseline at y; `vertical` turns them a quarter left
// (read from the bottom up) about (x, y).
struct FigureText {
    double x = 0.0, y = 0.0;
    std::string text;  // UTF-8
    double size = 12.0;  // pixels, the em of the font
    TextAnchor anchor = TextAnchor::start;
    bool vertical = false;
    bool bold = false;
    Rgb colour;
};
// Cells of colour filling the rectangle, row-major from the top, each
// drawn as a sharp-edged block however it is scaled.
struct FigureImage {
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
    int columns = 0;
    int rows = 0;
    std::vector<Rgb> cells;
};

using FigureItem = std::variant<FigureRect, FigureImage, FigureLine, FigureDots, FigureText>;

struct Figure {
    int width = 0;
    int height = 0;
    Rgb background = white;
    FigureRect plot_area;  // where the clipped items may draw
    std::vector<FigureItem> items;  // in drawing order
};

// The advance of the text in the plots' font (DejaVu Sans) at that size,
// estimated from its widths, so that the layout is the same in every
// format whether or not the font is at hand.
double text_width(const std::string& text, double size);

}  // namespace output
