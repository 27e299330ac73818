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
    bool every_column = false;         // a text file's numeric columns are all kept (Imported::columns)
    // A large text file's rows are read in blocks split among `jobs`
    // threads, past its first `blocks_after` bytes, `block_bytes` a thread
    // at a time; the result is the same with any of them (the tests set
    // them small).
    unsigned jobs = 1;
    std::size_t blocks_after = std::size_t{1} << 16;
    std::size_t block_bytes = std::size_t{1} << 20;
};

// One numeric column of a text file, kept with ImportOptions::every_column.
struct ImportedColumn {
    std::size_t number = 0;            // from 1, as --column counts
    std::string name;                  // its heading in the header row; empty without one
    std::vector<double> values;        // the points taken, as for the chosen column
};

struct Imported {
    std::vector<double> values;        // the points taken
    std::vector<std::string> notices;  // what the user should know, one line each
    std::optional<double> interval;    // the sampling interval the data gives, in seconds
    std::optional<std::size_t> time_column;  // the column (from 1) that gave it, in a text file
    std::string heading;               // the taken column's heading in a text file's header row
    int channels = 0;                  // a sound file's channels (one of them taken)
    std::vector<ImportedColumn> columns;     // with every_column: the numeric columns, in order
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
