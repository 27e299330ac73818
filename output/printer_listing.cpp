/*
 * Formats a data file as text, row by row, in one buffer that is passed on in pieces. listing_axis
 * supplies the start and step that turn a point's index into its time or frequency.
 * put_listing_text writes the heading and rows to a sink, and listing_text runs it with a sink
 * that joins the pieces into one string.
 */
#include "output/printer_listing.h"

#include <algorithm>
#include <cstdio>

#include "datafile/number_text.h"

namespace output {

Axis listing_axis(Domain domain, double number, std::size_t n, settings::FreqLayout layout) {
    if (domain == Domain::time) return {0.0, number};
    if (layout == settings::FreqLayout::centred) {
        const std::size_t half = n / 2;
        // A single point of a centred spectrum is frequency 0.
        if (half == 0) return {0.0, 0.0};
        // With n = 8 and number = 100, half is 4 and the step 25: point 0 is at -100, point 4 at
        // 0, point 7 at 75.
        return {-number, number / static_cast<double>(half)};
    }
    return {0.0, number / static_cast<double>(n)};
}

bool put_listing_text(const std::string& name, std::span<const double> values, std::size_t n,
                      Domain domain, Axis axis, int precision, const platform::ContentSink& sink) {
    constexpr std::size_t piece = 65536;
    std::string text = "DATAFILE: ";
    for (const char byte : name) {
        const auto code = static_cast<unsigned char>(byte);
        text += code < 0x20 || code == 0x7f ? '?' : byte;
    }
    text += "\n\n";
    text += domain == Domain::time ? "Data in (seconds, magnitude) format\n"
                                   : "Data in (frequency, magnitude) format\n";
    const std::size_t count = std::min(n, values.size());
    for (std::size_t row = 0; row < count; row += 3) {
        for (std::size_t k = row; k < row + 3 && k < count; ++k) {
            datafile::append_formatted(text, "%zu. %.*g, %.*g  ", k + 1, precision,
                             static_cast<double>(k) * axis.step + axis.start, precision, values[k]);
        }
        text += "\n";
        // Tested only after a whole row, so a piece may exceed 65536 bytes but ends on a row
        // boundary.
        if (text.size() >= piece) {
            if (!sink(text)) return false;
            text.clear();
        }
    }
    return text.empty() || sink(text);
}

std::string listing_text(const std::string& name, std::span<const double> values, std::size_t n,
                         Domain domain, Axis axis, int precision) {
    std::string text;
    put_listing_text(name, values, n, domain, axis, precision, [&text](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

}  // namespace output
