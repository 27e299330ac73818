/*
 * Formats correlation peaks as a fixed heading followed by lines of three entries, the last line
 * shorter if the count does not divide. Peaks are printed in the order given, so the caller has to
 * put the largest first.
 */
#include "output/peak_table.h"

#include "datafile/number_text.h"

namespace output {
namespace {

using transform::Peak;

std::string format_entry(const Peak& peak, double interval, double reference, int precision) {
    // A largest peak of 0.0 has no finite quotient: show the value itself.
    const double shown = reference == 0.0 ? peak.value : peak.value / reference;
    const double seconds = peak.lag * interval;
    std::string entry;
    // Lag 12 at an interval of 0.5, value 3 and reference 4, gives "12,6,0.75" and four blanks.
    datafile::append_formatted(entry, "%d,%.*g,%.*g    ", peak.lag, precision, seconds, precision, shown);
    return entry;
}

}  // namespace

std::string peak_table_text(const std::vector<Peak>& peaks, double interval, int precision) {
    std::string text =
        "TABLE OF CORRELATION PEAKS (POSITIVE LAG ONLY) IN DESCENDING ORDER\n\n"
        "Format: lag count, lag in seconds, normalized correlation.\n"
        "LAG COUNT is the number of sampling intervals the spectrum was shifted.\n"
        "LAG in seconds is just LAG COUNT times the sampling interval.\n\n";
    // Must precede the reading of the first peak; an empty list gives the heading alone.
    if (peaks.empty()) return text;
    const double reference = peaks[0].value;
    for (std::size_t row = 0; row < peaks.size(); row += 3) {
        for (std::size_t k = row; k < row + 3 && k < peaks.size(); ++k) {
            text += format_entry(peaks[k], interval, reference, precision);
        }
        text += "\n";
    }
    return text;
}

}  // namespace output
