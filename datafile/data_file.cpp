#include "datafile/data_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "datafile/number_stream.h"
#include "datafile/number_text.h"
#include "platform/file_handle.h"
#include "platform/parallel.h"
#include "platform/safe_file.h"

namespace datafile {

namespace {

constexpr int open_attempts = 4;

// The smallest power of two not below count.
long long padded_length(int count) {
    // The count is above 0 here. 1000 gives 1024, 1024 stays 1024, and the largest int gives 2^31,
    // which fits a long long but not an int.
    long long n = 1;
    while (n < count) n <<= 1;
    return n;
}

// The file's descriptor, or -1 with the reason in `error`: no regular file
// (refused at once) or no file that opens in four attempts.
platform::FileDescriptor open_for_reading(const std::string& path, int& error) {
    for (int attempt = 0; attempt < open_attempts; ++attempt) {
        platform::FileDescriptor file(platform::open_regular_for_reading(path, error));
        if (file.fd >= 0 || platform::refused_as_not_regular(error)) return file;
    }
    return platform::FileDescriptor(-1);
}

ReadResult settle(DataText parsed, int error, std::size_t limit) {
    ReadResult result;
    result.limit = limit;
    result.count = parsed.count;
    result.written_count = parsed.written_count;
    result.error = error;
    if (error != 0) {
        result.status = ReadStatus::read_failed;
    } else if (!parsed.count_valid) {
        result.status = ReadStatus::bad_count;
    } else if (!parsed.data) {
        result.status = ReadStatus::too_many;
    } else {
        result.data = std::move(*parsed.data);
    }
    return result;
}

// The values go on to a printf-style format, so each must have the very type its specifier asks
// for; hence the char pointer and the cast to unsigned in the callers.
std::string line_of(const char* format, auto... values) {
    std::string text;
    append_formatted(text, format, values...);
    return text;
}

}  // namespace

DataText read_data_text(TextStream& stream, std::size_t limit, Padding padding) {
    DataText parsed;
    // Any whole number, so that a count too large or below 1 can be told
    // from no count at all; only a count an int holds is a valid one.
    long long written = 0;
    if (!stream_read_wide_count(stream, written)) return parsed;
    parsed.written_count = written;
    if (written <= 0 || written > INT_MAX) return parsed;
    const int count = static_cast<int>(written);
    parsed.count_valid = true;
    parsed.count = count;
    parsed.n = padded_length(count);
    if (static_cast<unsigned long long>(parsed.n) > limit) return parsed;
    LoadedData data;
    // Like the one formatted read "%d %lg %lg": a field that does not read
    // stops everything after it, and the missing places stay 0.0. Nothing
    // after the count-th value is read.
    bool reading = stream_read_number(stream, data.header_min) &&
                   stream_read_number(stream, data.header_max);
    const std::size_t held = padding == Padding::none ? static_cast<std::size_t>(count)
                                                      : static_cast<std::size_t>(parsed.n);
    // Read a few thousand at a time and appended, so that the values'
    // memory is written once (the zeros only after what the file holds).
    data.values.reserve(held);
    constexpr std::size_t chunk_size = 4096;
    double chunk[chunk_size];
    for (std::size_t left = reading ? static_cast<std::size_t>(count) : 0; left > 0;) {
        const std::size_t asked = std::min(left, chunk_size);
        const std::size_t read = stream_read_numbers(stream, {chunk, asked});
        data.values.insert(data.values.end(), chunk, chunk + read);
        if (read < asked) break;
        left -= read;
    }
    data.values.resize(held, 0.0);
    data.n = held;
    data.points = static_cast<std::size_t>(count);
    parsed.data = std::move(data);
    return parsed;
}

DataText parse_data_text(std::string_view text, std::size_t limit) {
    TextStream stream = stream_over_text(text);
    return read_data_text(stream, limit);
}

ReadResult read_data_stream(TextStream& stream, std::size_t limit, Padding padding) {
    DataText parsed = read_data_text(stream, limit, padding);
    return settle(std::move(parsed), stream.error, limit);
}

ReadResult read_data_descriptor(int fd, std::size_t limit) {
    TextStream stream = stream_over_descriptor(fd);
    return read_data_stream(stream, limit);
}

platform::FileDescriptor open_data_file(const std::string& path, ReadResult& failure) {
    int error = 0;
    platform::FileDescriptor file = open_for_reading(path, error);
    if (file.fd < 0) {
        failure = ReadResult{};
        failure.error = error;
        failure.status = platform::refused_as_not_regular(error) ? ReadStatus::not_regular
                                                                 : ReadStatus::open_failed;
        // A directory is refused as a read of it would fail.
        if (error == EISDIR) failure.status = ReadStatus::read_failed;
    }
    return file;
}

ReadResult read_data_file(const std::string& path, std::size_t limit) {
    ReadResult failure;
    platform::FileDescriptor file = open_data_file(path, failure);
    if (file.fd < 0) {
        failure.limit = limit;
        return failure;
    }
    return read_data_descriptor(file.fd, limit);
}

std::string refusal_text(const ReadResult& result, const std::string& shown) {
    const char* name = shown.c_str();
    switch (result.status) {
    case ReadStatus::bad_count:
        return line_of("Data file %s does not begin with a valid number of points.\n", name) +
               "A data file begins with a line \"count minimum maximum\".\n";
    case ReadStatus::too_many:
        return line_of("Data file %s holds %d points; at most %zu points can be read.\n", name,
                       result.count, result.limit);
    case ReadStatus::read_failed:
        return line_of("Error reading data file %s.\n", name);
    case ReadStatus::not_regular:
    case ReadStatus::open_failed:
        return line_of("Error opening data file %s\n.\n", name);
    case ReadStatus::read: break;
    }
    return {};
}

// Meant for a result whose zero_filled() holds, since data.n is set only by a read that succeeded;
// 1000 points are announced as a 1024 point set.
std::string zero_fill_text(const ReadResult& result) {
    return "NOTICE: Number of points in data file is not a power of 2.\n" +
           line_of("The program will zero-fill the %d data points to make a %u point set\n",
                   result.count, static_cast<unsigned>(result.data.n));
}

bool put_data_file_text(std::span<const double> values, std::size_t count,
                        const platform::ContentSink& sink, Digits digits, unsigned jobs) {
    if (count > values.size()) count = values.size();
    double minimum = 0.0, maximum = 0.0;
    find_min_max(values, count, minimum, maximum);
    std::string header = std::to_string(count);
    header += ' ';
    append_digits(header, minimum, digits);
    header += ' ';
    append_digits(header, maximum, digits);
    header += '\n';
    if (!sink(header)) return false;
    return put_number_lines(values.first(count), sink, digits, jobs);
}

namespace {

// Calls use with the writer of one number in the digits asked for: "%lg",
// the menus' form and the default, is written without asking the digits
// each time.
template <class Use>
auto with_number_writer(Digits digits, const Use& use) {
    if (!digits.full && digits.significant == 6) {
        return use([](char* at, double value) { return write_number(at, value); });
    }
    return use([digits](char* at, double value) { return write_digits(at, value, digits); });
}

// Numbers are written straight into a piece of about 64 KB, which goes to
// the sink whenever it fills.
bool put_lines_here(std::span<const double> values, const platform::ContentSink& sink, Digits digits) {
    return with_number_writer(digits, [&](const auto& write) {
        constexpr std::size_t piece = 65536;
        std::string text(piece + number_room + 1, '\0');
        char* const begin = text.data();
        char* at = begin;
        for (double value : values) {
            at = write(at, value);
            *at++ = '\n';
            if (static_cast<std::size_t>(at - begin) >= piece) {
                if (!sink(std::string_view(begin, static_cast<std::size_t>(at - begin)))) return false;
                at = begin;
            }
        }
        return at == begin || sink(std::string_view(begin, static_cast<std::size_t>(at - begin)));
    });
}

// The lines a thread formats at a time, about 200 KB of text.
constexpr std::size_t parallel_block = 16384;

// The lines of the values as the text.
void append_lines(std::span<const double> values, std::string& text, Digits digits) {
    // A line takes the widest number and its line end, and the writer needs
    // number_room at the end.
    text.resize(values.size() * (widest_number(digits) + 1) + number_room);
    char* const begin = text.data();
    char* at = begin;
    with_number_writer(digits, [&](const auto& write) {
        for (double value : values) {
            at = write(at, value);
            *at++ = '\n';
        }
    });
    text.resize(static_cast<std::size_t>(at - begin));
}

}  // namespace

bool put_number_lines(std::span<const double> values, const platform::ContentSink& sink, Digits digits,
                      unsigned jobs) {
    if (jobs <= 1 || values.size() < parallel_lines) return put_lines_here(values, sink, digits);
    const std::size_t pieces = (values.size() + parallel_block - 1) / parallel_block;
    return platform::make_pieces_in_order(
        pieces, jobs,
        [values, digits](std::size_t i, std::string& text) {
            const std::size_t first = i * parallel_block;
            append_lines(values.subspan(first, std::min(parallel_block, values.size() - first)), text, digits);
        },
        sink);
}

std::string data_file_text(std::span<const double> values, std::size_t count, Digits digits) {
    std::string text;
    text.reserve(std::min(count, values.size()) * 14 + 32);
    put_data_file_text(
        values, count,
        [&text](std::string_view piece) {
            text += piece;
            return true;
        },
        digits);
    return text;
}

platform::SafeWriteResult save_streamed(const std::string& path, const platform::ContentProducer& produce) {
    platform::SafeWriteResult result;
    for (int attempt = 0; attempt < open_attempts; ++attempt) {
        result = platform::replace_file_streamed(path, produce);
        // Only a failed open is tried again; success or another kind of failure ends the loop, and
        // the last attempt's result is returned.
        if (!result.open_failed) break;
    }
    return result;
}

namespace {

// The first value equal to zero (there is one).
const double* first_zero_in(const double* v, std::size_t count) {
    std::size_t i = 0;
#if defined(__x86_64__)
    const __m128d zero = _mm_setzero_pd();
    for (; i + 8 <= count; i += 8) {
        const __m128d any = _mm_or_pd(_mm_or_pd(_mm_cmpeq_pd(_mm_loadu_pd(v + i), zero),
                                                _mm_cmpeq_pd(_mm_loadu_pd(v + i + 2), zero)),
                                      _mm_or_pd(_mm_cmpeq_pd(_mm_loadu_pd(v + i + 4), zero),
                                                _mm_cmpeq_pd(_mm_loadu_pd(v + i + 6), zero)));
        if (_mm_movemask_pd(any) != 0) break;
    }
#endif
    return std::find(v + i, v + count, 0.0);
}

}  // namespace

void find_min_max(std::span<const double> values, std::size_t count, double& minimum,
                  double& maximum) {
    count = std::min(count, values.size());
    if (count == 0) {
        minimum = maximum = 0.0;
        return;
    }
    // Four running extremes side by side, each from the first value on: the
    // same values as one running extreme, which keeps the first value and
    // then each one below (above) it; only of zeros of both signs would that
    // keep the first it meets, so a zero extreme is the first zero.
    const double* v = values.data();
    std::size_t i = 1;
#if defined(__x86_64__)
    // minpd and maxpd keep their second operand unless the first is below
    // (above) it: the comparisons of the running extreme.
    __m128d low[2] = {_mm_set1_pd(v[0]), _mm_set1_pd(v[0])};
    __m128d high[2] = {low[0], low[0]};
    for (; i + 4 <= count; i += 4) {
        const __m128d a = _mm_loadu_pd(v + i), b = _mm_loadu_pd(v + i + 2);
        low[0] = _mm_min_pd(a, low[0]);
        low[1] = _mm_min_pd(b, low[1]);
        high[0] = _mm_max_pd(a, high[0]);
        high[1] = _mm_max_pd(b, high[1]);
    }
    double lows[4], highs[4];
    _mm_storeu_pd(lows, low[0]);
    _mm_storeu_pd(lows + 2, low[1]);
    _mm_storeu_pd(highs, high[0]);
    _mm_storeu_pd(highs + 2, high[1]);
#else
    double lows[4] = {v[0], v[0], v[0], v[0]}, highs[4] = {v[0], v[0], v[0], v[0]};
    for (; i + 4 <= count; i += 4) {
        for (std::size_t j = 0; j < 4; ++j) {
            lows[j] = v[i + j] < lows[j] ? v[i + j] : lows[j];
            highs[j] = v[i + j] > highs[j] ? v[i + j] : highs[j];
        }
    }
#endif
    for (; i < count; ++i) {
        lows[0] = v[i] < lows[0] ? v[i] : lows[0];
        highs[0] = v[i] > highs[0] ? v[i] : highs[0];
    }
    minimum = lows[0];
    maximum = highs[0];
    for (std::size_t j = 1; j < 4; ++j) {
        if (lows[j] < minimum) minimum = lows[j];
        if (highs[j] > maximum) maximum = highs[j];
    }
    if (minimum == 0.0 || maximum == 0.0) {
        const double first_zero = *first_zero_in(v, count);
        if (minimum == 0.0) minimum = first_zero;
        if (maximum == 0.0) maximum = first_zero;
    }
}

void chart_range(const LoadedData& data, double& minimum, double& maximum) {
    minimum = data.header_min;
    maximum = data.header_max;
    if (minimum == maximum || std::isnan(minimum) || std::isnan(maximum))
        find_min_max(data.values, data.n, minimum, maximum);
}

bool file_exists(const std::string& path) {
    // Ordinary files only, as the overwrite question is about them: a device
    // or a directory is not "a filespec you already have".
    struct stat info {};
    // stat follows symbolic links, so a link to an ordinary file counts; a path that cannot be
    // examined counts as absent.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace datafile
