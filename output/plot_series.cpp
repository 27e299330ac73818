/*
 * Turns the series of a plot into axes and into the few points a picture can show. frame_plot
 * comes first: it gathers the extents over the series, stops at the first one with nothing to
 * show, and otherwise chooses both axes. reduce_series then takes one series with those axes and
 * thins it column by column. Both rest on shown_on, so a value that cannot widen an axis also
 * breaks the line. to_decibels changes values in place and has to run before frame_plot if the
 * axes are to fit its results.
 */
#include "output/plot_series.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace output {

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

bool shown_on(AxisScale scale, double value) {
    return std::isfinite(value) && (scale == AxisScale::linear || value > 0);
}

// The smallest and largest value the scale can show, or none.
std::optional<ValueRange> extent(std::span<const double> values, AxisScale scale) {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (double v : values) {
        if (!shown_on(scale, v)) continue;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // The start values are crossed, so low stays above high only when no value was shown. A single
    // value gives a range with equal ends.
    if (low > high) return std::nullopt;
    return ValueRange{low, high};
}

// None is neutral, so the first extent merged in sets the range by itself.
std::optional<ValueRange> merged(std::optional<ValueRange> a, std::optional<ValueRange> b) {
    if (!a) return b;
    if (!b) return a;
    return ValueRange{std::min(a->low, b->low), std::max(a->high, b->high)};
}

std::optional<ValueRange> x_extent(const PlotSeries& series, AxisScale scale) {
    if (!series.x.empty()) return extent(series.x, scale);
    if (series.y.empty()) return std::nullopt;
    const double first = x_of(series, 0);
    const double last = x_of(series, series.y.size() - 1);
    if (scale == AxisScale::log) {
        // The points from the first one above 0.
        std::optional<ValueRange> shown;
        // With x_start 0, x_step 1 and five points, 0 is passed over and the range is 1 to 4.
        for (std::size_t i = 0; i < series.y.size() && !shown; ++i) {
            if (x_of(series, i) > 0) shown = ValueRange{x_of(series, i), std::max(x_of(series, i), last)};
        }
        return shown;
    }
    return ValueRange{std::min(first, last), std::max(first, last)};
}

// A point is counted once even when neither its x nor its y can be shown.
std::size_t count_left_out(const PlotSeries& series, AxisScale x_scale, AxisScale y_scale) {
    std::size_t left_out = 0;
    for (std::size_t i = 0; i < series.y.size(); ++i) {
        const double y = series.y[i];
        if (!std::isfinite(y)) continue;  // not a value at all, on any axis
        if (!shown_on(y_scale, y) || !shown_on(x_scale, x_of(series, i))) ++left_out;
    }
    return left_out;
}

}  // namespace

double x_of(const PlotSeries& series, std::size_t i) {
    // The index is not checked: a non-empty x must be at least as long as y.
    if (!series.x.empty()) return series.x[i];
    return series.x_start + static_cast<double>(i) * series.x_step;
}

// After an error the axes are not chosen and left_out may be short, so callers must look at error
// first.
PlotFrame frame_plot(const Plot& plot, int x_ticks, int y_ticks) {
    PlotFrame frame;
    std::optional<ValueRange> xs;
    std::optional<ValueRange> ys;
    for (const PlotSeries& series : plot.series) {
        const auto finite = extent(series.y, AxisScale::linear);
        if (!finite) {
            frame.error = (series.name.empty() ? std::string("a series") : series.name) + " holds no finite value";
            return frame;
        }
        frame.left_out.push_back(count_left_out(series, plot.x_scale, plot.y_scale));
        // The extent is needed beside the count: of NaN and -1 only one is counted as left out,
        // yet a log axis can show neither.
        if (frame.left_out.back() == series.y.size() || !extent(series.y, plot.y_scale)) {
            frame.error = (series.name.empty() ? std::string("a series") : series.name) +
                          " holds no value above 0 for the log axis";
            return frame;
        }
        xs = merged(xs, x_extent(series, plot.x_scale));
        ys = merged(ys, extent(series.y, plot.y_scale));
    }
    if (!xs || !ys) {
        frame.error = "nothing to plot";
        return frame;
    }
    if (plot.x_range) xs = plot.x_range;
    if (plot.y_range) ys = plot.y_range;
    frame.x = choose_axis(*xs, plot.x_scale, x_ticks, AxisEnds::data);
    // Bars stand on 0: a linear value axis of positive (or negative) values
    // reaches down (up) to it.
    if (plot.style == PlotStyle::bars && plot.y_scale == AxisScale::linear && !plot.y_range) {
        // Values from 3 to 8 give 0 to 8, and values from -5 to -2 give -5 to 0.
        ys = ValueRange{std::min(ys->low, 0.0), std::max(ys->high, 0.0)};
    }
    frame.y = choose_axis(*ys, plot.y_scale, y_ticks, plot.y_range ? AxisEnds::data : AxisEnds::ticks);
    return frame;
}

std::vector<PlotPoint> reduce_series(const PlotSeries& series, const PlotAxis& x_axis, const PlotAxis& y_axis,
                                     int columns) {
    std::vector<PlotPoint> out;
    columns = std::max(columns, 1);
    // The run of points in one column: its first, lowest, highest and last.
    long column = -1;
    std::size_t first = 0, low = 0, high = 0, last = 0;
    bool in_run = false;
    auto close_run = [&] {
        if (!in_run) return;
        // First and last bound the run, so these indices never decrease and equal ones are
        // neighbours. Values 3, 9, 1, 4 give four points; 5, 5, 5 give two, the first and the
        // last.
        std::size_t order[4] = {first, low < high ? low : high, low < high ? high : low, last};
        std::size_t previous = series.y.size();
        for (std::size_t i : order) {
            if (i != previous) out.push_back({x_of(series, i), series.y[i]});
            previous = i;
        }
        in_run = false;
    };
    for (std::size_t i = 0; i < series.y.size(); ++i) {
        const double x = x_of(series, i);
        const double y = series.y[i];
        if (!shown_on(y_axis.scale, y) || !shown_on(x_axis.scale, x)) {
            close_run();
            // One NaN stands for a whole stretch of values that cannot be shown.
            if (out.empty() || !std::isnan(out.back().y)) out.push_back({x, not_a_number});
            column = -1;
            continue;
        }
        const double where = axis_fraction(x_axis, x) * columns;
        // Points left of the axis share column -1 and those from its right end on share column
        // `columns`. Clamping before the cast keeps far values within a long.
        const long c = static_cast<long>(std::clamp(std::floor(where), -1.0, static_cast<double>(columns)));
        if (!in_run || c != column) {
            close_run();
            column = c;
            first = low = high = last = i;
            in_run = true;
            continue;
        }
        if (y < series.y[low]) low = i;
        if (y > series.y[high]) high = i;
        last = i;
    }
    close_run();
    return out;
}

void to_decibels(std::span<double> values, Decibels kind) {
    for (double& v : values) {
        if (kind == Decibels::power) {
            v = v > 0 ? 10 * std::log10(v) : not_a_number;
        } else {
            // An amplitude of -10 gives 20 dB, as does a power of 100.
            v = v != 0 && std::isfinite(v) ? 20 * std::log10(std::fabs(v)) : not_a_number;
        }
    }
}

}  // namespace output
