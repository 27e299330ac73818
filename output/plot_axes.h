// The axes of a plot: which values get a tick and a label (round numbers,
// 1, 2 or 5 times a power of ten, on linear and logarithmic scales), and
// where a value falls along an axis. Shared by every picture a plot or a
// heat map is drawn into (terminal text, SVG, PNG, PDF).
//
//     PlotAxis x = choose_axis({0.0, 1.023}, AxisScale::linear, 8, AxisEnds::data);
//     // ticks 0, 0.2, ..., 1 labelled "0", "0.2", ..., "1"
//     double where = axis_fraction(x, 0.5);  // 0.5 / 1.023 of the way along
#pragma once

#include <string>
#include <vector>

namespace output {

enum class AxisScale { linear, log };

// Where an axis ends: at the data's own ends, or widened to the ticks just
// outside them so that the data stand between two labelled ticks.
enum class AxisEnds { data, ticks };

struct ValueRange {
    double low = 0.0;
    double high = 0.0;
};

struct Tick {
    double value = 0.0;
    std::string label;  // the value as a reader reads it: "0.2", "1e-05"
};

struct PlotAxis {
    AxisScale scale = AxisScale::linear;
    double low = 0.0;   // the value at the start of the axis
    double high = 1.0;  // the value at its end, above low
    std::vector<Tick> ticks;           // labelled, within [low, high], ascending
    std::vector<double> minor_ticks;   // unlabelled (2 to 9 times each decade of a log axis)
};

// The axis over `range` (finite; on a log scale both ends above 0) with at
// most `max_ticks` labelled ticks (at least 2 are allowed, 3 where the ends
// are widened to ticks). A range of
// one value is widened around it: by a tenth of the value each way (by 1
// each way at 0), a decade each way on a log scale.
PlotAxis choose_axis(ValueRange range, AxisScale scale, int max_ticks, AxisEnds ends);

// The smallest step of 1, 2 or 5 times a power of ten that puts at most
// `max_ticks` multiples of it in [low, high] (widened to the multiples just
// outside, for AxisEnds::ticks); as a mantissa and an exponent so that each
// tick's value is the nearest double to an exact decimal.
struct TickStep {
    int mantissa = 1;  // 1, 2 or 5
    int exponent = 0;
};
TickStep linear_step(ValueRange range, int max_ticks, AxisEnds ends);

// How far along the axis the value lies: 0 at low, 1 at high, outside
// [0, 1] beyond the ends (on a log scale, measured in decades; a value at
// or below 0 there lies at -infinity).
double axis_fraction(const PlotAxis& axis, double value);

// A tick's label text: the value with as many digits as the step between
// ticks needs, in "%g" form ("0.25", "1e-05", "120000").
std::string tick_label(double value, TickStep step);

}  // namespace output
