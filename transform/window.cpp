/*
 * Computes taper windows and straight-line trends, and converts windows and detrend modes to and
 * from their text names. Text parsed by window_choice_named becomes a WindowChoice; window_points
 * adds the point count and any shared scale, and window_point then yields single values that
 * window_values collects and window_sums totals. The cosine-sum windows come from one coefficient
 * table, while the Kaiser and Tukey shapes have their own formulas. Every shape is periodic: point
 * count, which would close the symmetric window, is left out. Totals are accumulated in long
 * double and rounded to double at the end.
 */
#include "transform/window.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <system_error>
#include <utility>

#include "transform/two_pi.h"

namespace transform {
namespace {

using Coefficients = std::array<double, 5>;

// a0 .. a4 of each window, in the order of enum Window. Hamming's 0.54 and
// 0.46, Blackman's 0.42, 0.5, 0.08 and the flat top's five terms are the
// values the common signal-processing libraries use.
constexpr std::array<Coefficients, 5> coefficients = {{
    {1.0, 0.0, 0.0, 0.0, 0.0},
    {0.5, 0.5, 0.0, 0.0, 0.0},
    {0.54, 0.46, 0.0, 0.0, 0.0},
    {0.42, 0.5, 0.08, 0.0, 0.0},
    {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368},
}};

// Parsing and printing both search this table, so a name that is read in prints back unchanged.
constexpr std::array<std::pair<std::string_view, Window>, 5> window_names = {{
    {"rect", Window::rect},
    {"hann", Window::hann},
    {"hamming", Window::hamming},
    {"blackman", Window::blackman},
    {"flattop", Window::flattop},
}};

constexpr std::array<std::pair<std::string_view, Detrend>, 3> detrend_names = {{
    {"none", Detrend::none},
    {"mean", Detrend::mean},
    {"linear", Detrend::linear},
}};

// The match is exact and case-sensitive; an unknown name gives nullopt rather than a default.
template <class Value, std::size_t size>
std::optional<Value> find_named(const std::array<std::pair<std::string_view, Value>, size>& table,
                                std::string_view name) {
    for (const auto& [text, value] : table) {
        if (text == name) return value;
    }
    return std::nullopt;
}

// A value absent from the table gives an empty view, so a new enumerator needs its row there too.
template <class Value, std::size_t size>
std::string_view find_name(const std::array<std::pair<std::string_view, Value>, size>& table,
                           Value value) {
    for (const auto& [text, entry] : table) {
        if (entry == value) return text;
    }
    return {};
}

}  // namespace

std::optional<Window> window_named(std::string_view name) { return find_named(window_names, name); }
std::optional<Detrend> detrend_named(std::string_view name) { return find_named(detrend_names, name); }
std::string_view name_of(Window window) { return find_name(window_names, window); }
std::string_view name_of(Detrend detrend) { return find_name(detrend_names, detrend); }

// The enumerator's number is the row index, so the enum and the coefficient rows must stay in the
// same order.
std::array<double, 5> cosine_terms(Window window) { return coefficients[static_cast<std::size_t>(window)]; }

double window_value(Window window, std::size_t i, std::size_t count) {
    const Coefficients& a = coefficients[static_cast<std::size_t>(window)];
    // The periodic window of one point would be its value at 0, which is 0
    // for Hann and Blackman: a lone sample keeps its value instead, and the
    // coherent gain stays 1 (never a division by zero).
    if (window == Window::rect || count <= 1) return 1.0;
    // Dividing by count rather than count - 1 makes the window periodic: Hann over 4 points is 0,
    // 0.5, 1, 0.5.
    const double x = two_pi * static_cast<double>(i) / static_cast<double>(count);
    double w = a[0];
    double sign = -1.0;
    // Signs alternate from minus, so Blackman is 0.42 - 0.5 cos x + 0.08 cos 2x. The loop ends at
    // the first zero coefficient, so a row must not have a zero between two used terms.
    for (std::size_t k = 1; k < a.size() && a[k] != 0.0; ++k, sign = -sign) {
        w += sign * a[k] * std::cos(static_cast<double>(k) * x);
    }
    return w;
}

// The mean of the window's points: for Hann over 4 points, (0 + 0.5 + 1 + 0.5) / 4 = 0.5.
double coherent_gain(Window window, std::size_t count) {
    if (window == Window::rect || count == 0) return 1.0;
    long double sum = 0.0L;
    for (std::size_t i = 0; i < count; ++i) sum += window_value(window, i, count);
    return static_cast<double>(sum / static_cast<long double>(count));
}

// The line a + b t against the centred index t = i - (N-1)/2, for which
// sum t = 0: a is the mean, b = sum t x / sum t^2 with
// sum t^2 = N (N^2 - 1) / 12.
Trend trend_of(std::span<const double> values, Detrend detrend) {
    Trend trend;
    if (values.empty() || detrend == Detrend::none) return trend;
    const auto n = static_cast<long double>(values.size());
    long double sum = 0.0L;
    // A lone value takes the mean even when a line is asked for, because the slope's divisor N
    // (N^2 - 1) / 12 would be 0.
    if (detrend == Detrend::mean || values.size() == 1) {
        for (double v : values) sum += v;
        trend.kind = Detrend::mean;
        trend.mean = static_cast<double>(sum / n);
        return trend;
    }
    // The linear case fills line_mean, centre and slope but leaves mean alone, so kind tells which
    // fields to read.
    trend.kind = Detrend::linear;
    trend.centre = (n - 1.0L) / 2.0L;
    long double moment = 0.0L;
    for (std::size_t i = 0; i < values.size(); ++i) {
        sum += values[i];
        moment += (static_cast<long double>(i) - trend.centre) * values[i];
    }
    trend.line_mean = sum / n;
    // For the values 1, 3, 5 the moment is -1 + 0 + 5 = 4 and the divisor 3 * 8 / 12 = 2, giving a
    // slope of 2 about the mean 3.
    trend.slope = moment / (n * (n * n - 1.0L) / 12.0L);
    return trend;
}

namespace {

// I0(x), the power series sum ((x/2)^k / k!)^2 in long double: every term
// is positive, so nothing cancels, and for x <= 700 it converges well
// inside the long double's range.
long double bessel_i0(long double x) {
    const long double quarter_square = x * x / 4.0L;
    long double term = 1.0L, sum = 1.0L;
    for (int k = 1; k < 10000; ++k) {
        // Each term is the previous one times (x/2)^2 / k^2, so no factorial or large power is
        // formed on its own.
        term *= quarter_square / (static_cast<long double>(k) * k);
        sum += term;
        // Terms grow until k is near x/2 and then shrink, and a growing term is too large a share
        // of the sum to stop the loop early.
        if (term < sum * 1e-21L) break;
    }
    return sum;
}

// Point i of the symmetric (count + 1)-point Kaiser window; scale is I0(beta).
double kaiser_value(std::size_t i, std::size_t count, double beta, long double scale) {
    const auto half = static_cast<long double>(count) / 2.0L;
    // t runs from -1 at point 0 to 0 at the middle, where the value is 1. Count must not be 0;
    // window_point answers counts of 0 and 1 itself.
    const long double t = (static_cast<long double>(i) - half) / half;
    const long double root = std::sqrt(std::max(0.0L, 1.0L - t * t));
    return static_cast<double>(bessel_i0(beta * root) / scale);
}

// Point i of the symmetric (count + 1)-point Tukey window: cosine tapers of
// alpha/2 of the length at each end, flat between.
double tukey_value(std::size_t i, std::size_t count, double alpha) {
    const std::size_t m = count + 1;
    const double last = static_cast<double>(m - 1);
    // The number of steps in each taper. With count 8 and alpha 0.5 it is 2, and the points are 0,
    // 0.5, 1, 1, 1, 1, 1, 0.5. Alpha must be above 0, since both tapers divide by it.
    const auto width = static_cast<std::size_t>(std::floor(alpha * last / 2.0));
    constexpr double pi = std::numbers::pi;
    const double n = static_cast<double>(i);
    if (i <= width) return 0.5 * (1.0 + std::cos(pi * (-1.0 + 2.0 * n / alpha / last)));
    if (i >= m - width - 1) return 0.5 * (1.0 + std::cos(pi * (-2.0 / alpha + 1.0 + 2.0 * n / alpha / last)));
    return 1.0;
}

std::optional<double> number_in(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number, so "0.5x" and an empty text fail; from_chars also accepts
    // "inf" and "nan", which isfinite rejects.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<WindowChoice> window_choice_named(std::string_view text) {
    const auto colon = text.find(':');
    // Without a colon only the cosine windows match: a bare "kaiser" is refused because it has no
    // parameter.
    if (colon == std::string_view::npos) {
        const std::optional<Window> cosines = window_named(text);
        if (!cosines) return std::nullopt;
        return WindowChoice{WindowChoice::Shape::cosines, *cosines, 0.0};
    }
    const std::string_view shape = text.substr(0, colon);
    const std::optional<double> parameter = number_in(text.substr(colon + 1));
    if (!parameter) return std::nullopt;
    // The upper limit of 700 keeps beta within the range bessel_i0 is meant for.
    if (shape == "kaiser" && *parameter >= 0.0 && *parameter <= 700.0) {
        return WindowChoice{WindowChoice::Shape::kaiser, Window::rect, *parameter};
    }
    if (shape == "tukey" && *parameter >= 0.0 && *parameter <= 1.0) {
        return WindowChoice{WindowChoice::Shape::tukey, Window::rect, *parameter};
    }
    return std::nullopt;
}

std::string name_of(const WindowChoice& window) {
    if (window.shape == WindowChoice::Shape::cosines) return std::string(name_of(window.cosines));
    char digits[32];
    // to_chars without a precision writes the shortest text that reads back to the same value, so
    // window_choice_named recovers the parameter exactly.
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, window.parameter);
    const std::string parameter = error == std::errc() ? std::string(digits, end) : std::string();
    return (window.shape == WindowChoice::Shape::kaiser ? "kaiser:" : "tukey:") + parameter;
}

// I0(beta) is the same for every point, so it is summed once here instead of again in each
// kaiser_value call.
WindowPoints window_points(const WindowChoice& window, std::size_t count) {
    return {window, count, window.shape == WindowChoice::Shape::kaiser ? bessel_i0(window.parameter) : 1.0L};
}

double window_point(const WindowPoints& points, std::size_t i) {
    const WindowChoice& w = points.window;
    if (points.count <= 1) return 1.0;
    switch (w.shape) {
        case WindowChoice::Shape::cosines:
            return window_value(w.cosines, i, points.count);
        case WindowChoice::Shape::kaiser:
            return kaiser_value(i, points.count, w.parameter, points.kaiser_scale);
        case WindowChoice::Shape::tukey:
            // Alpha 1 is the Hann window and alpha 0 is flat; handling both here keeps a zero
            // alpha out of tukey_value's divisions.
            if (w.parameter >= 1.0) return window_value(Window::hann, i, points.count);
            if (w.parameter > 0.0) return tukey_value(i, points.count, w.parameter);
            return 1.0;
    }
    return 1.0;
}

std::vector<double> window_values(const WindowChoice& window, std::size_t count) {
    const WindowPoints points = window_points(window, count);
    std::vector<double> w(count);
    for (std::size_t i = 0; i < count; ++i) w[i] = window_point(points, i);
    return w;
}

// Hann over 4 points gives a sum of 2 and a square sum of 1.5. Spectrum scaling divides by these,
// the sum squared or the square sum times the rate; an empty span gives 0 for both.
WindowSums window_sums(std::span<const double> values) {
    long double sum = 0.0L, squares = 0.0L;
    for (double w : values) {
        sum += w;
        squares += static_cast<long double>(w) * w;
    }
    return WindowSums{static_cast<double>(sum), static_cast<double>(squares)};
}

}  // namespace transform
