// Data files written for other tools: CSV or TSV with a header row (the
// index, the time or frequency axis, then one column a component), or sox's
// text format. Numbers are written with the shortest text that reads back
// to the same double.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace datafile {

enum class ExportFormat { csv, tsv, sox_dat };

// Point k stands at k * step + start on the time or frequency axis.
struct AxisScale {
    double start = 0.0;
    double step = 0.0;
};

// The axis of `n` points (n the padded length) as the printer listing
// computes it: time data at multiples of the sampling interval; frequency
// data from -nyquist with both halves, from 0 with the positive half only.
AxisScale time_axis(double interval);
AxisScale frequency_axis(double nyquist, std::size_t n, bool positive_half);

struct ExportOptions {
    ExportFormat format = ExportFormat::csv;
    std::optional<double> interval;  // time data: the sampling interval, s
    std::optional<double> nyquist;   // frequency data: the Nyquist frequency
    bool positive_half = false;      // frequency data holds the positive half only
};

struct Exported {
    std::string text;
    std::string error;  // why nothing could be written; empty when it could
};

// The text of one or two components (equal in length: the files' counts),
// `padded` the length they were zero-filled to when read.
Exported export_text(std::span<const std::span<const double>> components, std::size_t padded,
                     const ExportOptions& options);

// The shortest text that reads back to exactly this double.
void append_shortest(std::string& text, double value);

}  // namespace datafile
