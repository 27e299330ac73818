// A heat map: a matrix of values (frames x frequencies, a spectrogram's)
// drawn in the perceptually uniform colour map viridis against labelled
// time and frequency axes, with a colour bar for the values. As a picture
// (a Figure for PNG, SVG or PDF) and as coloured cells for a terminal,
// with the same axes and words as the plots.
//
//     output::HeatMap map;
//     map.frames = 400; map.bins = 257;       // values[frame * bins + bin]
//     map.values = ...;                        // in dB, say
//     map.time = {0.0, 4.0};                   // seconds, the picture's edges
//     map.frequency = {0.0, 24000.0};          // Hz, the same
//     map.time_label = "time (s)"; map.frequency_label = "frequency (Hz)";
//     map.value_label = "power (dB)";
//     Figure figure = output::heat_map_figure(map, 1200, 800);
//     std::string text = output::heat_map_text(map, {cols, rows}, depth);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "output/figure.h"
#include "output/plot_axes.h"
#include "output/plot_terminal.h"

namespace output {

struct HeatMap {
    std::size_t frames = 0;     // along the time axis (x)
    std::size_t bins = 0;       // along the frequency axis (y), bin 0 at the bottom
    std::vector<double> values; // frames * bins, a frame's bins together
    ValueRange time;            // the left and right edges of the first and last frame
    ValueRange frequency;       // the lower edge of bin 0 and the upper edge of the last
    std::string title;
    std::string time_label = "time (s)";
    std::string frequency_label = "frequency (Hz)";
    std::string value_label;    // the colour bar's name: "power (dB)"
    // The values at the colour map's ends; none: the finite values' range.
    std::optional<ValueRange> value_range;
};

// Why the map cannot be drawn (no frames or bins, values not frames *
// bins, no finite value, an empty time or frequency range); empty when it
// can.
std::string heat_map_error(const HeatMap& map);

// The values' colour scale: value_range, or the finite values' own range.
ValueRange heat_map_scale(const HeatMap& map);

// The map for a picture of width x height pixels, the colour bar at the
// right. Where the matrix has more frames or bins than the plot area has
// pixels, each pixel shows the largest value of those it covers, so that
// a short burst or a narrow tone is never lost.
Figure heat_map_figure(const HeatMap& map, int width, int height);

// The map as coloured cells filling `cells`: each cell two of the map's
// rows (an upper half block in the upper row's colour on the lower row's),
// with the axes, their labels and a colour bar in text. At ColourDepth::none
// the cells are shades (" ░▒▓█") instead.
std::string heat_map_text(const HeatMap& map, CellSize cells, ColourDepth depth);

}  // namespace output
