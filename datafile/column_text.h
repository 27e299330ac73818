// Columns of numbers in text, as instruments, loggers and spreadsheets write
// them: comma-, tab-, semicolon- or blank-separated fields (quoted as RFC
// 4180 quotes them), header and comment lines before the data, a decimal
// comma where the delimiter is not a comma, a plain column without any
// header, and sox's text format ("; Sample Rate N" and "; Channels N", then
// the time and one column a channel).
//
// The layout is found from the first window of the stream (64 KB): the last
// row in it that holds a number stands for the data, and the data begin at
// the first row like it (as many fields, a number among them, and never
// text where it has a number, nor a number where it has text); what stands
// before is header. The rest of the file is then read a row at a time, in
// memory that does not grow with it, and every data row must have as many
// fields.
#pragma once

#include <string>
#include <string_view>

#include "datafile/import_options.h"

namespace datafile {

struct TextStream;

Imported read_column_text(TextStream& stream, const ImportOptions& options);
Imported parse_column_text(std::string_view text, const ImportOptions& options);

// The rows the reader finds in `text` with the delimiter (tab, ';', ',' or
// ' ' for blanks), a line of text each: the line, the cells and their text.
// Read from the window in place, or with in_place false a byte at a time, as
// the reader reads quoted cells and lines longer than the window; the block
// scanner is tested against the byte reader through it.
std::string row_listing(std::string_view text, char delimiter, bool in_place);

// A cell as a number: one finite decimal number, blanks around it allowed;
// with `decimal_comma` a comma between digits may stand for the point.
bool cell_number(std::string_view cell, bool decimal_comma, double& value);

}  // namespace datafile
