// Windows and detrending, applied to the samples before a transform so
// that a spectrum is not smeared by leakage or dominated by frequency 0.
//
//   using transform::Window;
//   const std::vector<double> w = transform::window_values(transform::cosine_window(Window::hann), n);
//   const double gain = transform::coherent_gain(Window::hann, n);
//   // ... x[i] * w[i] transformed; an amplitude divided by gain reads as the sine's own
//
// The windows are the usual ones in their periodic form (the N-point
// window is the first N points of the (N+1)-point symmetric one, as for
// spectral analysis): w[i] = a0 - a1 cos(x) + a2 cos(2x) - a3 cos(3x) +
// a4 cos(4x), x = 2 pi i / N. A window's coherent gain is its mean,
// sum w[i] / N: the factor by which it scales a sine's peak.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace transform {

enum class Window { rect, hann, hamming, blackman, flattop };
enum class Detrend { none, mean, linear };

// How samples are made ready for a transform: the trend removed, then the
// window applied, then (with divide_gain) the window's coherent gain
// divided out, so that a sine's amplitude reads as without the window.
// The segment helper (transform/segments.h) applies it.
struct Preparation {
    Detrend detrend = Detrend::none;
    Window window = Window::rect;
    bool divide_gain = false;
};

// The names a user types: "rect", "hann", "hamming", "blackman", "flattop";
// "none", "mean", "linear". An unknown name gives nothing.
std::optional<Window> window_named(std::string_view name);
std::optional<Detrend> detrend_named(std::string_view name);
std::string_view name_of(Window window);
std::string_view name_of(Detrend detrend);

// a0 .. a4 of the window's terms: w[i] = a0 - a1 cos(x) + a2 cos(2x) - ...
std::array<double, 5> cosine_terms(Window window);

// w[i] of the count-point window, i < count; 1 for a window of one point.
double window_value(Window window, std::size_t i, std::size_t count);

// The coherent gain of the count-point window (1 for rect and for no points).
double coherent_gain(Window window, std::size_t count);

// The sum of a window's values and the sum of their squares: divided by
// its count, its coherent gain (the factor by which it scales a sine's
// peak) and its power gain (by which it scales a noise's power).
struct WindowSums {
    double sum = 0.0;
    double square_sum = 0.0;
};

// The trend a segment loses before its window: the mean (mean) or the
// least-squares line through the values against their index (linear; one
// value has no slope and loses its mean). detrended(trend_of(v, d), v[i], i)
// is value i less it, so that a copy is detrended as it is made.
struct Trend {
    Detrend kind = Detrend::none;  // mean also for a line through one value
    double mean = 0.0;             // Detrend::mean
    long double line_mean = 0.0L;  // Detrend::linear: the line at the centre index
    long double slope = 0.0L;
    long double centre = 0.0L;
};
Trend trend_of(std::span<const double> values, Detrend detrend);

inline double detrended(const Trend& trend, double value, std::size_t i) {
    if (trend.kind == Detrend::mean) return value - trend.mean;
    if (trend.kind == Detrend::linear) {
        return static_cast<double>(value - (trend.line_mean + trend.slope * (static_cast<long double>(i) - trend.centre)));
    }
    return value;
}

// The windows of the spectral analyses: the five above and two shapes of
// a parameter, kaiser:BETA (0 <= BETA <= 700) and tukey:ALPHA
// (0 <= ALPHA <= 1; 0 is rect, 1 is hann). Every one is periodic, the
// N-point window being the first N points of the symmetric (N+1)-point
// one, as scipy.signal.get_window gives it with fftbins=True.
struct WindowChoice {
    enum class Shape { cosines, kaiser, tukey };
    Shape shape = Shape::cosines;
    Window cosines = Window::rect;  // the window of Shape::cosines
    double parameter = 0.0;         // kaiser's beta, tukey's alpha
};

// One of the five windows above as a choice.
constexpr WindowChoice cosine_window(Window window) { return {WindowChoice::Shape::cosines, window, 0.0}; }

// "hann", "kaiser:8.6", "tukey:0.25"; nothing for an unknown name or a
// parameter missing, not a number or out of its range.
std::optional<WindowChoice> window_choice_named(std::string_view text);
std::string name_of(const WindowChoice& window);

// The count values of the window (1 for a window of one point).
std::vector<double> window_values(const WindowChoice& window, std::size_t count);

// The same values one at a time, for a record too long to hold its
// window beside it: window_point(window_points(w, n), i) is
// window_values(w, n)[i], bit for bit.
struct WindowPoints {
    WindowChoice window;
    std::size_t count = 0;
    long double kaiser_scale = 1.0L;  // I0(beta), made once
};
WindowPoints window_points(const WindowChoice& window, std::size_t count);
double window_point(const WindowPoints& points, std::size_t i);

// The sums of a window's values (WindowSums above).
WindowSums window_sums(std::span<const double> values);

}  // namespace transform
