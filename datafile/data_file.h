// The data file format: a header "count minimum maximum" and one value a
// line. The reader zero-fills to a power of two; the writer puts the count,
// minimum and maximum in the header.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace datafile {

// One component of a data set: N doubles, N a power of two up to 4096.
using ComponentArray = std::vector<double>;

constexpr std::int16_t max_points = 4096;

struct LoadedData {
    ComponentArray values;   // N values, places from the file's count on 0.0
    std::int16_t n = 0;      // N, the padded length
    double header_min = 0.0; // the header's minimum, as read
    double header_max = 0.0; // the header's maximum, as read
};

// Reads a data file: the header, then the values up to the count, never
// more, in memory that does not grow with the file. A file that cannot be
// opened after four attempts ends the program (its message, the reason on
// standard error, status 255). A count that is not a plain positive
// integer, a count above 4096, a read error, and anything but a regular
// file are refused with a message and a key, and the result is empty.
std::optional<LoadedData> load_data_file(const std::string& path);

// A data file read as load_data_file reads it, without the notice, the
// refusals and the fatal ends, which are left to the caller.
struct DataText {
    bool count_valid = false;        // the count is a plain integer above 0
    int count = 0;                   // as read (0 when it could not be read)
    long long n = 0;                 // the smallest power of two not below count
    std::optional<LoadedData> data;  // present when count_valid and n <= max_points
};
struct TextStream;
DataText read_data_text(TextStream& stream);
DataText parse_data_text(std::string_view text);

enum class WriteOutcome { written, declined, open_failed, write_failed };

// Writes the first `count` values after the overwrite question.
WriteOutcome write_data_file(const std::string& path, std::span<const double> values,
                             std::int16_t count);

void find_min_max(std::span<const double> values, std::int16_t count, double& minimum,
                  double& maximum);
bool file_exists(const std::string& path);

// Asks for one output name per component (one only while coord_system is
// 3) and writes `count` values of each; direction is that of the transform
// that produced them.
void save_components(std::span<const double> first, std::span<const double> second,
                     std::int16_t count, std::int16_t direction);

// "Real", "Imaginary", "Amplitude", "Phase" or "Power".
std::string component_name(std::int16_t direction, std::int16_t which);

// The text write_data_file writes: the header "%d %lg %lg\n" and each of
// the first `count` values as "%lg\n".
std::string data_file_text(std::span<const double> values, std::int16_t count);

}  // namespace datafile
