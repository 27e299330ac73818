#include "output/plot_axes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "datafile/number_text.h"

namespace output {

namespace {

// Quotients within this of a whole number count as whole: 1 / 0.2 is a
// tick, however the division rounds.
constexpr double whole_slack = 1e-9;

double first_multiple(double low, double step) { return std::ceil(low / step - whole_slack); }
double last_multiple(double high, double step) { return std::floor(high / step + whole_slack); }

// The nearest double to multiple * mantissa * 10^exponent, read from its
// decimal text so that 0.1 steps give 0.3 and not 0.30000000000000004.
double exact_decimal(long long multiple, int exponent) {
    const std::string text = std::to_string(multiple) + 'e' + std::to_string(exponent);
    return std::strtod(text.c_str(), nullptr);
}

double step_value(TickStep step) { return exact_decimal(step.mantissa, step.exponent); }

TickStep next_step(TickStep step) {
    if (step.mantissa == 1) return {2, step.exponent};
    if (step.mantissa == 2) return {5, step.exponent};
    return {1, step.exponent + 1};
}

// How many ticks the step puts on the axis.
double tick_count(ValueRange range, TickStep step, AxisEnds ends) {
    const double size = step_value(step);
    if (ends == AxisEnds::ticks) {
        return std::ceil(range.high / size - whole_slack) - std::floor(range.low / size + whole_slack) + 1;
    }
    return last_multiple(range.high, size) - first_multiple(range.low, size) + 1;
}

ValueRange widened_single_value(ValueRange range, AxisScale scale) {
    if (range.low != range.high) return range;
    const double v = range.low;
    if (scale == AxisScale::log) return {v / 10, v * 10};
    if (v == 0) return {-1.0, 1.0};
    return {v - std::fabs(v) / 10, v + std::fabs(v) / 10};
}

Tick make_tick(long long multiple, TickStep step) {
    const double value = exact_decimal(multiple * step.mantissa, step.exponent);
    return {value, tick_label(value, step)};
}

// Labelled ticks at the multiples of the step within [low, high].
std::vector<Tick> linear_ticks(ValueRange range, TickStep step) {
    const double size = step_value(step);
    std::vector<Tick> ticks;
    const auto first = static_cast<long long>(first_multiple(range.low, size));
    const auto last = static_cast<long long>(last_multiple(range.high, size));
    for (long long k = first; k <= last; ++k) ticks.push_back(make_tick(k, step));
    return ticks;
}

PlotAxis linear_axis(ValueRange range, int max_ticks, AxisEnds ends) {
    const TickStep step = linear_step(range, max_ticks, ends);
    PlotAxis axis;
    axis.scale = AxisScale::linear;
    axis.low = range.low;
    axis.high = range.high;
    if (ends == AxisEnds::ticks) {
        const double size = step_value(step);
        // A datum a hair beyond its tick (the slack) stays inside the axis.
        axis.low = std::min(range.low, exact_decimal(static_cast<long long>(std::floor(range.low / size + whole_slack)) *
                                                         step.mantissa,
                                                     step.exponent));
        axis.high = std::max(range.high, exact_decimal(static_cast<long long>(std::ceil(range.high / size - whole_slack)) *
                                                           step.mantissa,
                                                       step.exponent));
    }
    axis.ticks = linear_ticks({axis.low, axis.high}, step);
    return axis;
}

// The decades k (10^k) from first to last, every `every`-th.
std::vector<Tick> decade_ticks(int first, int last, int every) {
    std::vector<Tick> ticks;
    for (int k = first; k <= last; ++k) {
        if (k % every == 0) ticks.push_back(make_tick(1, TickStep{1, k}));
    }
    return ticks;
}

// 1, 2 and 5 times each decade, within [low, high].
std::vector<Tick> one_two_five_ticks(double low, double high, int first_decade, int last_decade) {
    std::vector<Tick> ticks;
    for (int k = first_decade - 1; k <= last_decade; ++k) {
        for (int m : {1, 2, 5}) {
            Tick tick = make_tick(1, TickStep{m, k});
            if (tick.value >= low * (1 - whole_slack) && tick.value <= high * (1 + whole_slack)) {
                ticks.push_back(std::move(tick));
            }
        }
    }
    return ticks;
}

std::vector<double> minor_decade_ticks(double low, double high, int first_decade, int last_decade,
                                       const std::vector<Tick>& labelled) {
    std::vector<double> minor;
    for (int k = first_decade - 1; k <= last_decade; ++k) {
        for (int m = 2; m <= 9; ++m) {
            const double value = exact_decimal(m, k);
            if (value < low || value > high) continue;
            const bool has_label = std::any_of(labelled.begin(), labelled.end(),
                                               [&](const Tick& t) { return t.value == value; });
            if (!has_label) minor.push_back(value);
        }
    }
    return minor;
}

int decades_shown(int first, int last, int every) {
    int shown = 0;
    for (int k = first; k <= last; ++k) shown += k % every == 0 ? 1 : 0;
    return shown;
}

int floor_decade(double value) { return static_cast<int>(std::floor(std::log10(value) + whole_slack)); }
int ceil_decade(double value) { return static_cast<int>(std::ceil(std::log10(value) - whole_slack)); }

PlotAxis log_axis(ValueRange range, int max_ticks, AxisEnds ends) {
    PlotAxis axis;
    axis.scale = AxisScale::log;
    axis.low = range.low;
    axis.high = range.high;
    if (ends == AxisEnds::ticks) {
        axis.low = std::min(range.low, exact_decimal(1, floor_decade(range.low)));
        axis.high = std::max(range.high, exact_decimal(1, ceil_decade(range.high)));
    }
    const int first = ceil_decade(axis.low);
    const int last = floor_decade(axis.high);
    const int decades = last - first + 1;
    // Few decades: 1, 2 and 5 times each, if they fit.
    if (decades < 3) {
        std::vector<Tick> ticks = one_two_five_ticks(axis.low, axis.high, first, last);
        if (ticks.size() >= 2 && ticks.size() <= static_cast<std::size_t>(max_ticks)) {
            axis.minor_ticks = minor_decade_ticks(axis.low, axis.high, first, last, ticks);
            axis.ticks = std::move(ticks);
            return axis;
        }
    }
    if (decades >= 2) {
        // Too many decades: every 2nd, 5th, 10th, ... decade.
        int every = 1;
        for (TickStep step{1, 0}; decades_shown(first, last, every) > max_ticks && every < 1000;) {
            step = next_step(step);
            every = static_cast<int>(step_value(step));
        }
        axis.ticks = decade_ticks(first, last, every);
        if (axis.ticks.size() >= 2) {
            if (every == 1) axis.minor_ticks = minor_decade_ticks(axis.low, axis.high, first, last, axis.ticks);
            return axis;
        }
    }
    // Less than a decade: round numbers as on a linear axis.
    axis.ticks = linear_ticks({axis.low, axis.high}, linear_step({axis.low, axis.high}, max_ticks, AxisEnds::data));
    return axis;
}

}  // namespace

TickStep linear_step(ValueRange range, int max_ticks, AxisEnds ends) {
    // Widened ends across 0 need a tick at 0 and one either side.
    max_ticks = std::max(max_ticks, ends == AxisEnds::ticks ? 3 : 2);
    const double span = range.high - range.low;
    if (!(span > 0)) return {};
    // Start a decade below the step that would put max_ticks ticks on the
    // span and go up through 1, 2, 5 until the ticks fit.
    TickStep step{1, static_cast<int>(std::floor(std::log10(span / max_ticks))) - 1};
    while (tick_count(range, step, ends) > max_ticks) step = next_step(step);
    return step;
}

PlotAxis choose_axis(ValueRange range, AxisScale scale, int max_ticks, AxisEnds ends) {
    if (range.low > range.high) std::swap(range.low, range.high);
    range = widened_single_value(range, scale);
    max_ticks = std::max(max_ticks, 2);
    return scale == AxisScale::log ? log_axis(range, max_ticks, ends) : linear_axis(range, max_ticks, ends);
}

double axis_fraction(const PlotAxis& axis, double value) {
    if (axis.scale == AxisScale::log) {
        if (!(value > 0)) return -std::numeric_limits<double>::infinity();
        return (std::log10(value) - std::log10(axis.low)) / (std::log10(axis.high) - std::log10(axis.low));
    }
    return (value - axis.low) / (axis.high - axis.low);
}

std::string tick_label(double value, TickStep step) {
    // Digits from the value's leading one down to the step's last one, and
    // never fewer than "%g" shows or a whole number of up to 7 digits needs,
    // so that 100000 stays "100000" and 1000000 stands beside 800000.
    const int leading = value != 0 ? static_cast<int>(std::floor(std::log10(std::fabs(value)))) : step.exponent;
    const int digits = std::clamp(std::max(leading - step.exponent + 1, std::min(leading + 1, 7)), 6, 17);
    std::string text;
    datafile::append_digits(text, value, datafile::Digits{digits, false});
    return text;
}

}  // namespace output
