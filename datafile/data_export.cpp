#include "datafile/data_export.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "datafile/number_text.h"

namespace datafile {

namespace {

// sox reads its sample rate as a whole number.
std::optional<long long> whole_rate(double interval) {
    const double rate = 1.0 / interval;
    const double whole = std::round(rate);
    if (!(whole >= 1.0) || whole > 1e15 || std::fabs(rate - whole) > 1e-9 * whole) return std::nullopt;
    return static_cast<long long>(whole);
}

void append_header(std::string& text, AxisName axis, std::size_t components, char delimiter) {
    text += "index";
    if (axis == AxisName::time) text += delimiter + std::string("time");
    if (axis == AxisName::frequency) text += delimiter + std::string("frequency");
    if (components == 1) {
        text += delimiter + std::string("value");
    } else {
        for (std::size_t c = 1; c <= components; ++c) text += delimiter + ("value" + std::to_string(c));
    }
    text += '\n';
}

}  // namespace

Exported export_text(std::span<const std::span<const double>> components, const ExportOptions& options) {
    Exported exported;
    if (components.empty()) return exported;
    const std::size_t count = components[0].size();
    for (std::span<const double> component : components) {
        if (component.size() != count) {
            exported.error = "the files hold different numbers of points (" + std::to_string(count) + " and " +
                             std::to_string(component.size()) + ")";
            return exported;
        }
    }
    const ExportAxis& axis = options.axis;
    std::string& text = exported.text;
    char delimiter = options.format == ExportFormat::tsv ? '\t' : ',';
    if (options.format == ExportFormat::sox_dat) {
        if (axis.name != AxisName::time) {
            exported.error = "sox's format holds time data: give the sampling interval with --interval";
            return exported;
        }
        const std::optional<long long> rate = whole_rate(axis.step);
        if (!rate) {
            exported.error = "sox's format needs a whole sample rate, and 1/" + printed_number(axis.step) + " s is " +
                             printed_number(1.0 / axis.step) + " Hz";
            return exported;
        }
        text += "; Sample Rate " + std::to_string(*rate) + "\n; Channels " + std::to_string(components.size()) + "\n";
        delimiter = ' ';
    } else {
        append_header(text, axis.name, components.size(), delimiter);
    }
    for (std::size_t k = 0; k < count; ++k) {
        if (options.format != ExportFormat::sox_dat) {
            text += std::to_string(k);
            text += delimiter;
        }
        if (axis.name != AxisName::none) {
            // The listing's own expression, so that both show the same axis.
            append_shortest(text, static_cast<double>(k) * axis.step + axis.start);
            text += delimiter;
        }
        for (std::size_t c = 0; c < components.size(); ++c) {
            if (c > 0) text += delimiter;
            append_shortest(text, components[c][k]);
        }
        text += '\n';
    }
    return exported;
}

}  // namespace datafile
