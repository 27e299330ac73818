#include "datafile/data_export.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "datafile/number_text.h"
#include "platform/parallel.h"

namespace datafile {

namespace {

// sox reads its sample rate as a whole number.
std::optional<long long> whole_rate(double interval) {
    const double rate = 1.0 / interval;
    const double whole = std::round(rate);
    // The negated comparison also turns away NaN, and the upper bound an infinite rate from a step
    // of 0, before the cast. The tolerance is relative because a rounded interval need not invert
    // exactly: 0.000125 gives 8000, while 0.0003 gives 3333.33 and is refused.
    if (!(whole >= 1.0) || whole > 1e15 || std::fabs(rate - whole) > 1e-9 * whole) return std::nullopt;
    return static_cast<long long>(whole);
}

void append_header(std::string& text, AxisName axis, std::size_t components, char delimiter) {
    text += "index";
    // The std::string is needed: a char plus a bare literal would be pointer arithmetic.
    if (axis == AxisName::time) text += delimiter + std::string("time");
    if (axis == AxisName::frequency) text += delimiter + std::string("frequency");
    if (components == 1) {
        text += delimiter + std::string("value");
    } else {
        for (std::size_t c = 1; c <= components; ++c) text += delimiter + ("value" + std::to_string(c));
    }
    text += '\n';
}

char delimiter_of(const ExportOptions& options) {
    if (options.format == ExportFormat::tsv) return '\t';
    return options.format == ExportFormat::sox_dat ? ' ' : ',';
}

// The text before the rows: the header row, or sox's two comment lines.
std::string head_text(std::size_t components, const ExportOptions& options) {
    std::string text;
    if (options.format == ExportFormat::sox_dat) {
        text += "; Sample Rate " + std::to_string(*whole_rate(options.axis.step)) + "\n; Channels " +
                std::to_string(components) + "\n";
    } else {
        append_header(text, options.axis.name, components, delimiter_of(options));
    }
    return text;
}

// The rows [first, last) appended to `text`, each number the shortest text
// that reads back to it.
void append_rows(std::span<const std::span<const double>> components, const ExportOptions& options,
                 std::size_t first, std::size_t last, std::string& text) {
    const ExportAxis& axis = options.axis;
    const char delimiter = delimiter_of(options);
    const bool indexed = options.format != ExportFormat::sox_dat;
    // sox's times are those of the whole rate its file declares, for an
    // interval typed within 1e-9 of it.
    const double step = indexed ? axis.step : 1.0 / static_cast<double>(whole_rate(axis.step).value_or(0));
    // An index, an axis value and each component, with their delimiters and
    // the writers' room at the end.
    const std::size_t row_room = 24 + (1 + components.size()) * (number_room + 1);
    std::size_t at = text.size();
    for (std::size_t k = first; k < last; ++k) {
        if (text.size() < at + row_room) text.resize(std::max(2 * text.size(), at + row_room));
        char* out = text.data() + at;
        if (indexed) {
            out = std::to_chars(out, out + 24, k).ptr;
            *out++ = delimiter;
        }
        if (axis.name != AxisName::none) {
            // The listing's own expression, so that both show the same axis.
            out = write_shortest(out, static_cast<double>(k) * step + axis.start);
            *out++ = delimiter;
        }
        for (std::size_t c = 0; c < components.size(); ++c) {
            if (c > 0) *out++ = delimiter;
            out = write_digits(out, components[c][k], options.digits);
        }
        *out++ = '\n';
        at = static_cast<std::size_t>(out - text.data());
    }
    text.resize(at);
}

// The rows a piece holds: about 64 KB of text for one component.
constexpr std::size_t piece_rows = 4096;

}  // namespace

std::string export_refusal(std::span<const std::span<const double>> components, const ExportOptions& options) {
    if (components.empty()) return {};
    const std::size_t count = components[0].size();
    for (std::span<const double> component : components) {
        if (component.size() != count) {
            return "the files hold different numbers of points (" + std::to_string(count) + " and " +
                   std::to_string(component.size()) + ")";
        }
    }
    if (options.format != ExportFormat::sox_dat) return {};
    if (options.axis.name != AxisName::time) {
        return "sox's format holds time data: give the sampling interval with --interval";
    }
    if (!whole_rate(options.axis.step)) {
        std::string interval, frequency;
        append_shortest(interval, options.axis.step);
        append_shortest(frequency, 1.0 / options.axis.step);
        return "sox's format needs a whole sample rate, and 1/" + interval + " s is " + frequency + " Hz";
    }
    return {};
}

bool put_export_text(std::span<const std::span<const double>> components, const ExportOptions& options,
                     const platform::ContentSink& sink, unsigned jobs) {
    if (components.empty()) return true;
    if (!sink(head_text(components.size(), options))) return false;
    const std::size_t count = components[0].size();
    const std::size_t pieces = (count + piece_rows - 1) / piece_rows;
    return platform::make_pieces_in_order(
        pieces, count >= parallel_export_rows ? jobs : 1,
        [&](std::size_t i, std::string& text) {
            append_rows(components, options, i * piece_rows, std::min(count, (i + 1) * piece_rows), text);
        },
        sink);
}

}  // namespace datafile
