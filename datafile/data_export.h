// Data files written for other tools: CSV or TSV with a header row (the
// index, the time or frequency axis, then one column a component), or sox's
// text format. Numbers are written with the shortest text that reads back
// to the same double.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/safe_file.h"
#include "datafile/number_text.h"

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
    Digits digits{6, true};  // every digit: the shortest text that reads back
};

// Why the components cannot be written as asked (lengths that differ, sox's
// format without a whole sample rate), or empty.
std::string export_refusal(std::span<const std::span<const double>> components, const ExportOptions& options);

// The text of components export_refusal accepts, a piece of about 64 KB at
// a time, so that memory never holds the whole of it; from
// parallel_export_rows rows on it is made on `jobs` threads, the same bytes.
constexpr std::size_t parallel_export_rows = 65536;
bool put_export_text(std::span<const std::span<const double>> components, const ExportOptions& options,
                     const platform::ContentSink& sink, unsigned jobs = 1);

}  // namespace datafile
