// What an input holds, told from its content alone: korvane's data file,
// columns of numbers in text, or a sound file. The command line reads every
// input by what it holds (the menus read data files only).
#pragma once

#include <cstddef>
#include <string>

namespace datafile {

struct TextStream;

enum class InputKind {
    data_file,  // a first line of a whole count and two numbers, then one number a line
    columns,    // anything else in text: a column of numbers, CSV, sox's text format
    sound,      // a sound file's magic word, or a zero byte near the start
};

// The kind of what the stream holds, from its first bytes (at most the
// stream's window); nothing is taken from the stream. A data file's first
// line is three numbers, the first a whole number; the next line
// that holds anything holds one number (or nothing follows the first line).
// One number a line from the first line on is a column.
InputKind input_kind(TextStream& stream);

// Numbers that stand after a data file's values, counted to the end of the
// stream (which is taken): the values its count leaves unread.
std::size_t numbers_left(TextStream& stream);

}  // namespace datafile
