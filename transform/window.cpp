#include "transform/window.h"

#include <array>
#include <cmath>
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

template <class Value, std::size_t size>
std::optional<Value> find_named(const std::array<std::pair<std::string_view, Value>, size>& table,
                                std::string_view name) {
    for (const auto& [text, value] : table) {
        if (text == name) return value;
    }
    return std::nullopt;
}

template <class Value, std::size_t size>
std::string_view find_name(const std::array<std::pair<std::string_view, Value>, size>& table,
                           Value value) {
    for (const auto& [text, entry] : table) {
        if (entry == value) return text;
    }
    return {};
}

void remove_mean(std::span<double> values) {
    long double sum = 0.0L;
    for (double v : values) sum += v;
    const auto mean = static_cast<double>(sum / static_cast<long double>(values.size()));
    for (double& v : values) v -= mean;
}

// The line a + b t against the centred index t = i - (N-1)/2, for which
// sum t = 0: a is the mean, b = sum t x / sum t^2 with
// sum t^2 = N (N^2 - 1) / 12.
void remove_line(std::span<double> values) {
    const auto n = static_cast<long double>(values.size());
    const long double centre = (n - 1.0L) / 2.0L;
    long double sum = 0.0L, moment = 0.0L;
    for (std::size_t i = 0; i < values.size(); ++i) {
        sum += values[i];
        moment += (static_cast<long double>(i) - centre) * values[i];
    }
    const long double mean = sum / n;
    const long double slope = moment / (n * (n * n - 1.0L) / 12.0L);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const long double line = mean + slope * (static_cast<long double>(i) - centre);
        values[i] = static_cast<double>(values[i] - line);
    }
}

}  // namespace

std::optional<Window> window_named(std::string_view name) { return find_named(window_names, name); }
std::optional<Detrend> detrend_named(std::string_view name) { return find_named(detrend_names, name); }
std::string_view name_of(Window window) { return find_name(window_names, window); }
std::string_view name_of(Detrend detrend) { return find_name(detrend_names, detrend); }

double window_value(Window window, std::size_t i, std::size_t count) {
    const Coefficients& a = coefficients[static_cast<std::size_t>(window)];
    // The periodic window of one point would be its value at 0, which is 0
    // for Hann and Blackman: a lone sample keeps its value instead, and the
    // coherent gain stays 1 (never a division by zero).
    if (window == Window::rect || count <= 1) return 1.0;
    const double x = two_pi * static_cast<double>(i) / static_cast<double>(count);
    double w = a[0];
    double sign = -1.0;
    for (std::size_t k = 1; k < a.size() && a[k] != 0.0; ++k, sign = -sign) {
        w += sign * a[k] * std::cos(static_cast<double>(k) * x);
    }
    return w;
}

double apply_window(std::span<double> values, Window window, std::span<const double> table) {
    if (window == Window::rect || values.empty()) return 1.0;
    const bool tabled = table.size() == values.size();
    long double sum = 0.0L;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double w = tabled ? table[i] : window_value(window, i, values.size());
        sum += w;
        values[i] *= w;
    }
    return static_cast<double>(sum / static_cast<long double>(values.size()));
}

double coherent_gain(Window window, std::size_t count) {
    if (window == Window::rect || count == 0) return 1.0;
    long double sum = 0.0L;
    for (std::size_t i = 0; i < count; ++i) sum += window_value(window, i, count);
    return static_cast<double>(sum / static_cast<long double>(count));
}

WindowSums window_sums(Window window, std::size_t count) {
    long double sum = 0.0L, squares = 0.0L;
    for (std::size_t i = 0; i < count; ++i) {
        const double w = window_value(window, i, count);
        sum += w;
        squares += static_cast<long double>(w) * w;
    }
    return {static_cast<double>(sum), static_cast<double>(squares)};
}

std::vector<double> window_table(Window window, std::size_t count) {
    std::vector<double> table(count);
    for (std::size_t i = 0; i < count; ++i) table[i] = window_value(window, i, count);
    return table;
}

double prepare_samples(std::span<double> samples, const Preparation& preparation, std::span<const double> table) {
    remove_trend(samples, preparation.detrend);
    const double gain = apply_window(samples, preparation.window, table);
    if (preparation.divide_gain) {
        for (double& v : samples) v /= gain;
    }
    return gain;
}

void remove_trend(std::span<double> values, Detrend detrend) {
    if (values.empty() || detrend == Detrend::none) return;
    if (detrend == Detrend::mean || values.size() == 1) {
        remove_mean(values);
    } else {
        remove_line(values);
    }
}

}  // namespace transform
