// A plot laid out as a picture: the plot area with its grid, the series
// (lines, bars or dots), the frame with ticks outside it, the tick labels,
// the axis names, the title and, for more than one series, a legend. The
// pieces that place axes and words are shared with the heat map, so that
// both kinds of picture read alike.
#pragma once

#include <string>

#include "output/figure.h"
#include "output/plot_series.h"

namespace output {

// The most labelled ticks a picture of that many pixels is given along x
// and along y.
int picture_x_ticks(int width);
int picture_y_ticks(int height);

// The plot for a picture of width x height pixels; the frame is
// frame_plot's for the plot, without an error.
Figure plot_figure(const Plot& plot, const PlotFrame& frame, int width, int height);

// Where the axes of a picture go.
struct AxesLayout {
    FigureRect area;     // the plot area
    double font = 16.0;  // the em of the tick labels, in pixels
};
struct AxesWords {
    std::string title;
    std::string x_label;
    std::string y_label;
};
// The plot area of a picture with these axes and words, leaving
// `right_extra` pixels at the right for what stands beside the area (a
// colour bar).
AxesLayout axes_layout(int width, int height, const PlotAxis& x, const PlotAxis& y, const AxesWords& words,
                       double right_extra);
double x_pixel(const AxesLayout& layout, const PlotAxis& x, double value);
double y_pixel(const AxesLayout& layout, const PlotAxis& y, double value);
// The grid lines at the ticks, under what the area shows.
void add_grid(Figure& figure, const AxesLayout& layout, const PlotAxis& x, const PlotAxis& y);
// The frame, ticks, tick labels, axis names and title, over it.
void add_axes(Figure& figure, const AxesLayout& layout, const PlotAxis& x, const PlotAxis& y, const AxesWords& words);

}  // namespace output
