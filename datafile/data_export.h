// Data files written for other tools: CSV or TSV with a header row (the
// index, the time or frequency axis, then one column a component), or sox's
// text format. Numbers are written with the shortest text that reads back
// to the same double.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace datafile {

enum class ExportFormat { csv, tsv, sox_dat };

// The axis column: none, or point k at k * step + start, as the printer
// listing computes it for time or frequency data.
enum class AxisName { none, time, frequency };
struct ExportAxis {
    AxisName name = AxisName::none;
    double start = 0.0;
    double step = 0.0;  // for sox's format, the sampling interval
};

struct ExportOptions {
    ExportFormat format = ExportFormat::csv;
    ExportAxis axis;
};

struct Exported {
    std::string text;
    std::string error;  // why nothing could be written; empty when it could
};

// The text of one or two components, equal in length (the files' counts).
Exported export_text(std::span<const std::span<const double>> components, const ExportOptions& options);

}  // namespace datafile
