// Numbers read from a data file a window at a time, so that memory never
// grows with the file: a file of any size, a line of any length and a number
// of any number of digits are read in the same fixed room.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace datafile {

// The lookahead a read may need (the n-characters of "nan(...)") is bounded
// by the window; everything else is read with a few bytes of it.
constexpr std::size_t stream_window = 65536;

struct TextStream {
    int fd = -1;                // read from here when the window runs dry; -1: text only
    std::vector<char> buffer;   // the window, when reading a descriptor
    const char* data = nullptr; // the window's bytes
    std::size_t begin = 0;      // the unread bytes are data[begin, end)
    std::size_t end = 0;
    std::size_t consumed = 0;   // bytes taken so far
    bool drained = false;       // nothing more will come
    int error = 0;              // errno of a failed read; 0 when none failed
};

// A stream over an open descriptor (which stays the caller's).
TextStream stream_over_descriptor(int fd);
// A stream over text held in memory, which must outlive it.
TextStream stream_over_text(std::string_view text);

// The byte `offset` places ahead, or -1 at the end (or after a read error).
int stream_peek(TextStream& stream, std::size_t offset = 0);
void stream_skip(TextStream& stream, std::size_t count);

// The unread bytes the window holds, good until the stream is next filled
// (a peek past them, or stream_fill_more).
std::string_view stream_held(const TextStream& stream);
// Reads more into the window, first moving its unread bytes to the front;
// false when nothing more came (the end, a read error, or a full window).
bool stream_fill_more(TextStream& stream);

// One "%lg" read as the data-file reader makes it: blanks and line ends
// skipped, then the longest text strtod takes (signs, exponents,
// hexadecimal, inf, nan), converted exactly as strtod converts it. False,
// with nothing but the blanks taken, when no number stands there.
bool stream_read_number(TextStream& stream, double& value);

// stream_read_number into each of values in turn, up to the first that
// does not read; how many read. The numbers the window holds whole are
// read straight from its bytes.
std::size_t stream_read_numbers(TextStream& stream, std::span<double> values);

// A count: blanks, an optional sign, decimal digits that fit an int, and
// then a blank or the end. Anything else ("8.0", "8e0", "8x", a number too
// large) is no count; the stream is then left anywhere.
bool stream_read_count(TextStream& stream, int& count);
// The same grammar with any number of digits, the count saturated at the
// range of a long long, so that a count too large for an int is told from
// no count at all.
bool stream_read_wide_count(TextStream& stream, long long& count);

// One "%lf" as the C library's fscanf reads it: blanks skipped, then the
// characters that can still begin a number taken one by one, the first
// that cannot put back. True when they convert; the value is strtod's of
// the text taken.
bool stream_scan_double(TextStream& stream, double& value);

}  // namespace datafile
