// The printer listing of a data file: a heading and the values with a
// time or frequency axis, three to a line.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/safe_file.h"
#include "settings/settings.h"

namespace output {

enum class Domain { time, frequency };

// Point k (from 0) stands at k * step + start on the time or frequency axis.
struct Axis {
    double start = 0.0;
    double step = 0.0;
};

// The axis of n points: `number` is the sampling interval of time data, the
// Nyquist frequency of frequency data in the given layout.
Axis listing_axis(Domain domain, double number, std::size_t n, settings::FreqLayout layout);

// The listing's text: "DATAFILE: <name>", the format line, then "k. axis,
// value" for each of the first n values. The name passes as it is but for
// its control bytes, which never reach the printer: each is a '?'.
std::string listing_text(const std::string& name, std::span<const double> values, std::size_t n,
                         Domain domain, Axis axis, int precision);
// The same text a piece of about 64 KB at a time, so that a large listing
// never stands whole in memory; false as soon as the sink refuses a piece.
bool put_listing_text(const std::string& name, std::span<const double> values, std::size_t n,
                      Domain domain, Axis axis, int precision, const platform::ContentSink& sink);

}  // namespace output
