// The data file format: a header "count minimum maximum" and one value a
// line. The reader zero-fills to a power of two; the writer puts the count,
// minimum and maximum in the header. Nothing here talks to the user: the
// reader says why it refused a file, and the caller tells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/number_text.h"
#include "platform/file_handle.h"
#include "platform/safe_file.h"

namespace datafile {

// One component of a data set: N doubles, N a power of two.
using ComponentArray = std::vector<double>;

// The most points the menus read: a 16-bit count of 4096 values at most.
constexpr std::size_t max_points = 4096;

struct LoadedData {
    ComponentArray values;   // N values, places from the file's count on 0.0
    std::size_t n = 0;       // N, the padded length
    std::size_t points = 0;  // the file's count: the values before the zero fill
    double header_min = 0.0; // the header's minimum, as read
    double header_max = 0.0; // the header's maximum, as read
};

// A data file read as the reader reads it, without the refusals, which
// are left to the caller.
struct DataText {
    bool count_valid = false;        // the count is a plain integer above 0
    int count = 0;                   // as read (0 when it could not be read)
    long long written_count = 0;     // the count however large, negative too (saturated); 0 for none
    long long n = 0;                 // the smallest power of two not below count
    std::optional<LoadedData> data;  // present when count_valid and n <= the limit
};
struct TextStream;
// Whether the values are padded with zeros to N as the menus read them, or
// held as the file has them (values and n the count): an analysis of the
// samples alone need not hold the fill.
enum class Padding { to_power_of_two, none };
// The header, then the values up to the count, never more, in memory that
// does not grow with the file; no data when N would exceed `limit`.
DataText read_data_text(TextStream& stream, std::size_t limit = max_points,
                        Padding padding = Padding::to_power_of_two);
DataText parse_data_text(std::string_view text, std::size_t limit = max_points);

// What became of a read.
enum class ReadStatus {
    read,          // data holds the values
    open_failed,   // the file could not be opened (four attempts)
    not_regular,   // a directory, a FIFO or a device in the file's place
    read_failed,   // reading failed part way (error)
    bad_count,     // the count is not a plain positive integer
    too_many,      // the count pads beyond the limit
};

struct ReadResult {
    ReadStatus status = ReadStatus::read;
    int error = 0;           // errno of an open or read failure, or platform::not_regular_file
    int count = 0;           // the header's count, as read
    long long written_count = 0;  // the count however large, negative too (saturated); 0 for none
    std::size_t limit = 0;   // the limit the read applied
    LoadedData data;         // the values when status is read

    // The count was padded with zeros to a power of two.
    bool zero_filled() const { return status == ReadStatus::read && data.n != static_cast<std::size_t>(count); }
};

// Reads the data file at `path` (a regular file only, never waited on; a
// failed open is tried four times) with at most `limit` points.
ReadResult read_data_file(const std::string& path, std::size_t limit = max_points);
// The same on an open descriptor (standard input), which stays the caller's.
ReadResult read_data_descriptor(int fd, std::size_t limit = max_points);
// The same on a stream.
ReadResult read_data_stream(TextStream& stream, std::size_t limit = max_points,
                            Padding padding = Padding::to_power_of_two);
// The file at `path` opened as read_data_file opens it; -1 with the failed
// read's status and error in `failure` when it cannot be.
platform::FileDescriptor open_data_file(const std::string& path, ReadResult& failure);

// The messages for a refused read of the file shown as `shown`, each
// line ended by '\n'; the system's reason (error) is the caller's to add.
std::string refusal_text(const ReadResult& result, const std::string& shown);

// The zero-fill notice, two lines.
std::string zero_fill_text(const ReadResult& result);

void find_min_max(std::span<const double> values, std::size_t count, double& minimum,
                  double& maximum);
bool file_exists(const std::string& path);

// The value range a chart of the data spans: the header's, or, when that
// carries none (minimum equal to maximum, or not a number at all), that of
// the values.
void chart_range(const LoadedData& data, double& minimum, double& maximum);

// The text a data file holds: the header "%d %lg %lg\n" and each of the
// first `count` values as "%lg\n" (the menus' form, the default), or with
// the digits asked for (every digit: the shortest text that reads back).
std::string data_file_text(std::span<const double> values, std::size_t count, Digits digits = {});
// The same text a piece of about 64 KB at a time, for a save that streams
// it (memory then never holds the whole text); false as soon as the sink
// refuses a piece. With more than one job a large text is formatted in
// blocks on that many threads, the same bytes in the same order.
bool put_data_file_text(std::span<const double> values, std::size_t count,
                        const platform::ContentSink& sink, Digits digits = {}, unsigned jobs = 1);

// The values as lines, without a header, in pieces of about 64 KB (of
// 16384 lines on several threads, from `parallel_lines` lines on).
constexpr std::size_t parallel_lines = 131072;
bool put_number_lines(std::span<const double> values, const platform::ContentSink& sink, Digits digits = {},
                      unsigned jobs = 1);

// Replaces the file at `path` with what `produce` puts out, safely (four
// attempts where it cannot be opened).
platform::SafeWriteResult save_streamed(const std::string& path, const platform::ContentProducer& produce);

}  // namespace datafile
