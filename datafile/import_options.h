// What an import of outside data asks for and what it gives back: the
// points of one column or channel, with the notices a user should read
// ("skipped 3 header lines") and, on a refusal, one message.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "datafile/data_file.h"

namespace datafile {

struct ImportOptions {
    std::string column;                // a column's number (from 1) or header name; empty: the default
    int channel = 0;                   // a sound or sox file's channel (from 1); 0: the first
    bool decimal_comma = false;        // commas are decimal points, never the delimiter
    bool check_spacing = false;        // unevenly spaced times are refused
    std::size_t from = 0;              // the first point taken, counted from 0
    std::optional<std::size_t> count;  // how many points are taken; none: all from `from` on
    std::size_t point_limit = max_points;  // the most points one import takes
};

struct Imported {
    std::vector<double> values;        // the points taken
    std::vector<std::string> notices;  // what the user should know, one line each
    std::optional<double> interval;    // the sampling interval the data gives, in seconds
    std::string error;                 // why the data was refused; empty when it was not
};

// "sample rate 48000 Hz: sampling interval 2.0833333333333333e-05 s": both
// in full, so that either can be typed back (--rate, --interval).
std::string rate_notice(double rate, double interval);

// An import refused for that reason.
inline Imported refused_import(std::string error) {
    Imported imported;
    imported.error = std::move(error);
    return imported;
}

}  // namespace datafile
