#include "datafile/column_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "datafile/decimal_text.h"
#include "datafile/number_stream.h"
#include "datafile/number_text.h"
#include "datafile/point_range.h"
#include "platform/parallel.h"
#include "platform/safe_file.h"
#include "platform/utf8.h"

namespace datafile {

namespace {

// A cell keeps at most this many bytes (no number needs as many; a longer
// cell is text), and a row at most this many cells, so that a row of any
// length is read in bounded room.
constexpr std::size_t cell_limit = 256;
constexpr std::size_t column_limit = 4096;
// The rows of the first window that the layout is found from.
constexpr std::size_t sample_row_limit = 2000;
// A cell is shown in a message with at most this many bytes.
constexpr std::size_t shown_cell_limit = 40;

enum class Delimiter { tab, semicolon, comma, blanks };

struct Cell {
    std::string_view text;  // the first cell_limit bytes, quotes removed: in the
                            // stream's window, or in `held`; good until the next row
    bool cut = false;       // longer than cell_limit
    std::string held;       // the text of a cell read a byte at a time
};

struct Row {
    std::vector<Cell> cells;  // the first column_limit cells
    std::size_t width = 0;    // how many cells the row has
    std::size_t line = 0;     // the line the row begins on, from 1
    bool comment = false;     // a line that begins with '#', '%' or ';'
    bool blank = false;       // no cell holds anything
};

struct RowReader {
    TextStream& stream;
    Delimiter delimiter;
    std::size_t line = 1;  // the line the next byte stands on
    // Where the search for the next line feed stands, in bytes from the
    // stream's start, so that no byte is searched twice (a file of carriage
    // returns alone has no line feed to find).
    bool newline_found = false;
    std::size_t newline_at = 0;  // the line feed found, when found
    std::size_t scanned_to = 0;  // else: no line feed before here
    bool in_place = true;        // false: every row a byte at a time (the block scanner's oracle)
};

char delimiter_byte(Delimiter delimiter) {
    switch (delimiter) {
    case Delimiter::tab: return '\t';
    case Delimiter::semicolon: return ';';
    case Delimiter::comma: return ',';
    case Delimiter::blanks: return ' ';
    }
    return ' ';
}

bool is_line_end(int c) { return c == '\n' || c == '\r'; }

// Blanks that never belong to a cell: spaces, and tabs unless they delimit.
bool is_padding(const RowReader& reader, int c) {
    return c == ' ' || (c == '\t' && reader.delimiter != Delimiter::tab);
}

bool ends_bare_cell(const RowReader& reader, int c) {
    if (c < 0 || is_line_end(c)) return true;
    if (reader.delimiter == Delimiter::blanks) return c == ' ' || c == '\t';
    return c == delimiter_byte(reader.delimiter);
}

// Takes a line end (CR LF, LF or CR) standing at the front.
void take_line_end(RowReader& reader) {
    const int c = stream_peek(reader.stream);
    if (!is_line_end(c)) return;
    stream_skip(reader.stream, 1);
    if (c == '\r' && stream_peek(reader.stream) == '\n') stream_skip(reader.stream, 1);
    ++reader.line;
}

void skip_padding(RowReader& reader) {
    while (is_padding(reader, stream_peek(reader.stream))) stream_skip(reader.stream, 1);
}

// Skips the bytes `keep_going` takes, a window at a time, up to the first
// it does not (or the end).
template <typename Test>
void skip_while(TextStream& stream, const Test& keep_going) {
    for (;;) {
        const std::string_view held = stream_held(stream);
        std::size_t at = 0;
        while (at < held.size() && keep_going(static_cast<unsigned char>(held[at]))) ++at;
        stream_skip(stream, at);
        if (at < held.size() || !stream_fill_more(stream)) return;
    }
}

void append(Cell* cell, int c) {
    if (cell == nullptr) return;
    if (cell->held.size() < cell_limit) {
        cell->held += static_cast<char>(c);
    } else {
        cell->cut = true;
    }
}

// A quoted cell: "" stands for one quote, and delimiters and line ends
// inside the quotes belong to the cell. Text after the closing quote is
// kept too, as a lenient reader keeps it.
void read_quoted(RowReader& reader, Cell* cell) {
    stream_skip(reader.stream, 1);
    for (int c = stream_peek(reader.stream); c >= 0; c = stream_peek(reader.stream)) {
        if (c == '"') {
            stream_skip(reader.stream, 1);
            if (stream_peek(reader.stream) != '"') break;
        } else if (is_line_end(c)) {
            append(cell, '\n');
            take_line_end(reader);
            continue;
        }
        append(cell, c);
        stream_skip(reader.stream, 1);
    }
}

// The next cell, a byte at a time (quotes, and lines longer than the window).
void read_cell(RowReader& reader, Row& row) {
    Cell* cell = nullptr;
    if (row.width < column_limit) {
        if (row.cells.size() <= row.width) row.cells.emplace_back();
        cell = &row.cells[row.width];
        cell->held.clear();
        cell->cut = false;
    }
    ++row.width;
    skip_padding(reader);
    if (stream_peek(reader.stream) == '"') read_quoted(reader, cell);
    for (int c = stream_peek(reader.stream); !ends_bare_cell(reader, c); c = stream_peek(reader.stream)) {
        if (cell == nullptr || cell->cut) {
            // Nothing more of it is kept: the rest goes a window at a time.
            skip_while(reader.stream, [&reader](int b) { return !ends_bare_cell(reader, b); });
            return;
        }
        append(cell, c);
        stream_skip(reader.stream, 1);
    }
}

void skip_line(RowReader& reader) {
    skip_while(reader.stream, [](int c) { return !is_line_end(c); });
    take_line_end(reader);
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool is_blank_row(const Row& row) {
    const std::size_t kept = std::min(row.width, row.cells.size());
    return std::all_of(row.cells.begin(), row.cells.begin() + static_cast<std::ptrdiff_t>(kept),
                       [](const Cell& cell) { return trimmed(cell.text).empty(); });
}

// A line that begins (after padding) with '#', '%' or ';' is a comment,
// unless ';' delimits.
bool begins_comment(const RowReader& reader, int first) {
    return first == '#' || first == '%' || (first == ';' && reader.delimiter != Delimiter::semicolon);
}

// The row a byte at a time, for what the block reader leaves: quotes, and
// lines longer than the window.
void read_row_bytewise(RowReader& reader, Row& row) {
    std::size_t offset = 0;
    while (is_padding(reader, stream_peek(reader.stream, offset))) ++offset;
    if (begins_comment(reader, stream_peek(reader.stream, offset))) {
        row.comment = true;
        skip_line(reader);
        return;
    }
    for (;;) {
        if (reader.delimiter == Delimiter::blanks) {
            skip_padding(reader);
            const int c = stream_peek(reader.stream);
            if (c < 0 || is_line_end(c)) break;
        }
        read_cell(reader, row);
        const int c = stream_peek(reader.stream);
        if (c < 0 || is_line_end(c)) break;
        if (reader.delimiter != Delimiter::blanks) stream_skip(reader.stream, 1);
    }
    take_line_end(reader);
    const std::size_t kept = std::min(row.width, row.cells.size());
    for (std::size_t i = 0; i < kept; ++i) row.cells[i].text = row.cells[i].held;
}

// The cell that begins at `at` in the line [at, end), found in place;
// returns where it stops (at the delimiter or the line's end), or null at a
// quote, which the byte reader reads.
const char* take_cell_in_place(const RowReader& reader, Row& row, const char* at, const char* end) {
    while (at < end && is_padding(reader, static_cast<unsigned char>(*at))) ++at;
    const char* stop = at;
    if (reader.delimiter == Delimiter::blanks) {
        while (stop < end && *stop != ' ' && *stop != '\t' && *stop != '"') ++stop;
    } else {
        // Cells are short: a plain loop beats memchr's start-up.
        const char delimiter = delimiter_byte(reader.delimiter);
        while (stop < end && *stop != delimiter && *stop != '"') ++stop;
    }
    if (stop < end && *stop == '"') return nullptr;
    if (row.width < column_limit) {
        if (row.cells.size() <= row.width) row.cells.emplace_back();
        Cell& cell = row.cells[row.width];
        const std::size_t length = static_cast<std::size_t>(stop - at);
        cell.cut = length > cell_limit;
        cell.text = std::string_view(at, std::min(length, cell_limit));
    }
    ++row.width;
    return stop;
}

// The cells of the line [at, end) split in place; false at a quote.
bool split_line(const RowReader& reader, Row& row, const char* at, const char* end) {
    for (;;) {
        if (reader.delimiter == Delimiter::blanks) {
            while (at < end && is_padding(reader, static_cast<unsigned char>(*at))) ++at;
            if (at == end) return true;
        }
        at = take_cell_in_place(reader, row, at, end);
        if (at == nullptr) return false;
        if (at == end) return true;
        if (reader.delimiter != Delimiter::blanks) ++at;
    }
}

// The first line end (CR or LF) in the window's bytes, or null when none
// is there.
const char* find_line_end(RowReader& reader, std::string_view held) {
    const std::size_t base = reader.stream.consumed;
    if (!reader.newline_found || reader.newline_at < base) {
        const std::size_t from = reader.scanned_to > base ? reader.scanned_to - base : 0;
        const void* newline = std::memchr(held.data() + from, '\n', held.size() - from);
        reader.newline_found = newline != nullptr;
        if (newline != nullptr) {
            reader.newline_at = base + static_cast<std::size_t>(static_cast<const char*>(newline) - held.data());
        } else {
            reader.scanned_to = base + held.size();
        }
    }
    const char* limit = held.data() + (reader.newline_found ? reader.newline_at - base : held.size());
    const void* carriage = std::memchr(held.data(), '\r', static_cast<std::size_t>(limit - held.data()));
    if (carriage != nullptr) return static_cast<const char*>(carriage);
    return reader.newline_found ? limit : nullptr;
}

// The row read in place from the window when the whole line stands in it
// without a quote; false, with nothing taken, when it does not.
bool read_row_in_place(RowReader& reader, Row& row) {
    std::string_view held = stream_held(reader.stream);
    const char* line_end = find_line_end(reader, held);
    while (line_end == nullptr && stream_fill_more(reader.stream)) {
        held = stream_held(reader.stream);
        line_end = find_line_end(reader, held);
    }
    const char* begin = held.data();
    const char* held_end = begin + held.size();
    if (line_end == nullptr) {
        if (!reader.stream.drained) return false;  // longer than the window
        line_end = held_end;
    }
    // A CR last in the window may have its LF still to come.
    if (line_end + 1 == held_end && *line_end == '\r' && !reader.stream.drained) return false;
    const char* first = begin;
    while (first < line_end && is_padding(reader, static_cast<unsigned char>(*first))) ++first;
    if (first < line_end && begins_comment(reader, static_cast<unsigned char>(*first))) {
        row.comment = true;
    } else if (!split_line(reader, row, begin, line_end)) {
        row.width = 0;  // a quote: the byte reader reads the row again from its start
        return false;
    }
    std::size_t taken = static_cast<std::size_t>(line_end - begin);
    if (line_end < held_end) {
        // CR LF, LF or CR, as take_line_end takes them.
        taken += *line_end == '\r' && line_end + 1 < held_end && line_end[1] == '\n' ? 2 : 1;
        ++reader.line;
    }
    stream_skip(reader.stream, taken);
    return true;
}

// The next row, or false at the end of the text. The cells past the row's
// width keep their room for the next row.
bool read_row(RowReader& reader, Row& row) {
    row.width = 0;
    row.comment = row.blank = false;
    row.line = reader.line;
    if (stream_peek(reader.stream) < 0) return false;
    if (!reader.in_place || !read_row_in_place(reader, row)) read_row_bytewise(reader, row);
    row.blank = !row.comment && is_blank_row(row);
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The cell's text ready for from_chars, in place where it can be: no '+'
// in front, and a decimal comma made a point in `copy`. False when it
// cannot be a number.
bool number_text(std::string_view cell, bool decimal_comma, std::string& copy, std::string_view& text) {
    text = trimmed(cell);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return false;
    }
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return true;
    // One comma between digits, and no point beside it.
    if (!decimal_comma || text.find(',', comma + 1) != std::string_view::npos ||
        text.find('.') != std::string_view::npos || comma == 0 || comma + 1 == text.size() ||
        !is_digit(text[comma - 1]) || !is_digit(text[comma + 1])) {
        return false;
    }
    copy.assign(text);
    copy[comma] = '.';
    text = copy;
    return true;
}

enum class Kind { number, empty, text };

struct Classified {
    Kind kind = Kind::text;
    bool comma = false;  // a number only with a decimal comma
};

Classified classify(const Cell& cell, bool comma_allowed, bool comma_forced) {
    if (cell.cut) return {};
    if (trimmed(cell.text).empty()) return {Kind::empty};
    double value = 0.0;
    if (cell_number(cell.text, comma_forced, value)) {
        return {Kind::number, comma_forced && cell.text.find(',') != std::string::npos};
    }
    if (comma_allowed && !comma_forced && cell_number(cell.text, true, value)) return {Kind::number, true};
    return {};
}

// A row of the first window, with what each of its cells is.
struct SampleRow {
    std::size_t line = 0;
    std::size_t width = 0;
    std::vector<Classified> kinds;
    std::vector<std::string> texts;
};

bool has_number(const SampleRow& row) {
    return std::any_of(row.kinds.begin(), row.kinds.end(),
                       [](const Classified& c) { return c.kind == Kind::number; });
}

std::size_t count_kind(const SampleRow& row, Kind kind) {
    return static_cast<std::size_t>(std::count_if(
        row.kinds.begin(), row.kinds.end(), [kind](const Classified& c) { return c.kind == kind; }));
}

// Rows of the same data: as many cells, and never a number in one where the
// other has text.
bool alike(const SampleRow& a, const SampleRow& b) {
    if (a.width != b.width || a.kinds.size() != b.kinds.size()) return false;
    for (std::size_t i = 0; i < a.kinds.size(); ++i) {
        const Kind x = a.kinds[i].kind, y = b.kinds[i].kind;
        if ((x == Kind::number && y == Kind::text) || (x == Kind::text && y == Kind::number)) return false;
    }
    return true;
}

std::optional<std::size_t> reference_row(const std::vector<SampleRow>& rows) {
    std::map<std::size_t, std::size_t> rows_of_width;
    for (const SampleRow& row : rows) {
        if (has_number(row)) ++rows_of_width[row.width];
    }
    std::optional<std::size_t> width;
    std::size_t most = 0;
    for (std::size_t r = rows.size(); r-- > 0;) {
        if (!has_number(rows[r])) continue;
        const std::size_t count = rows_of_width[rows[r].width];
        if (count > most) {
            most = count;
            width = rows[r].width;
        }
    }
    if (!width) return std::nullopt;
    std::optional<std::size_t> reference;
    std::size_t numbers = 0;
    for (std::size_t r = rows.size(); r-- > 0;) {
        if (rows[r].width != *width || !has_number(rows[r])) continue;
        const std::size_t count = count_kind(rows[r], Kind::number);
        if (count > numbers) {
            numbers = count;
            reference = r;
        }
    }
    return reference;
}

struct Layout {
    Delimiter delimiter = Delimiter::comma;
    bool decimal_comma = false;      // commas are read as decimal points
    bool commas_seen = false;        // and the first window has such numbers
    std::size_t first_line = 1;      // the line the data begins on
    std::size_t width = 0;           // cells in every data row
    std::vector<bool> numeric;       // a column with numbers in the first window, text in none
    std::vector<std::string> names;  // the header row's cells; empty without one
    std::vector<std::vector<std::string>> unit_rows;  // rows of text between it and the data ("s,V")
    std::size_t block_rows = 0;      // data rows found in the first window
    std::size_t texts = 0;           // text cells in the last row
};

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

Layout layout_from(const std::vector<SampleRow>& rows, std::size_t reference, std::size_t start,
                   Delimiter delimiter, bool comma_forced);

// A comma in a cell of text (a header "a,b"), which no decimal comma is.
bool comma_in_text(const std::vector<SampleRow>& rows) {
    for (const SampleRow& row : rows) {
        for (std::size_t i = 0; i < row.kinds.size() && i < row.texts.size(); ++i) {
            if (row.kinds[i].kind == Kind::text && row.texts[i].find(',') != std::string::npos) return true;
        }
    }
    return false;
}

// The layout the sample has with this delimiter, or none (no row of
// numbers).
std::optional<Layout> layout_with(std::string_view sample, bool whole, Delimiter delimiter,
                                  bool comma_forced) {
    TextStream stream = stream_over_text(sample);
    RowReader reader{stream, delimiter};
    std::vector<SampleRow> rows;
    Row row;
    const bool comma_allowed = delimiter != Delimiter::comma;
    while (rows.size() < sample_row_limit && read_row(reader, row)) {
        if (row.comment || row.blank) continue;
        SampleRow sampled{row.line, row.width, {}, {}};
        for (std::size_t i = 0; i < std::min(row.width, row.cells.size()); ++i) {
            sampled.kinds.push_back(classify(row.cells[i], comma_allowed, comma_forced));
            sampled.texts.emplace_back(trimmed(row.cells[i].text));
        }
        rows.push_back(std::move(sampled));
    }
    // The window may have cut the last row short.
    if (!whole && rows.size() > 1) rows.pop_back();
    // One row stands for the data: of the width most rows with a number
    // have (the later on a tie), the last with the most numbers. The data
    // begin at the first row like it; rows unlike it after that are the
    // data's faults, which the read names.
    const std::optional<std::size_t> reference = reference_row(rows);
    if (!reference) return std::nullopt;
    const SampleRow& last = rows[*reference];
    std::size_t start = 0;
    while (!(has_number(rows[start]) && alike(rows[start], last))) ++start;
    // A row of numbers alone before that, of another width, is data too: the
    // data begin there, and the read names the first row that breaks their
    // pattern, however short the file.
    std::size_t from = *reference;
    for (std::size_t r = 0; r < start; ++r) {
        const bool data_file_header = r == 0 && rows[r].width == 3 && last.width == 1 && all_digits(rows[r].texts[0]);
        if (has_number(rows[r]) && count_kind(rows[r], Kind::text) == 0 && rows[r].width != last.width &&
            !data_file_header) {
            from = start = r;
            break;
        }
    }
    Layout layout = layout_from(rows, from, start, delimiter, comma_forced);
    // A comma read as a decimal point only where every comma of the sample
    // stands in a number: a comma in text ("a,b") makes commas delimiters,
    // and a ragged CSV never becomes a regular column of decimal commas.
    if (layout.commas_seen && !comma_forced && comma_in_text(rows)) return std::nullopt;
    return layout;
}

// The layout of the data that row `reference` stands for, beginning at row
// `start`.
Layout layout_from(const std::vector<SampleRow>& rows, std::size_t reference, std::size_t start,
                   Delimiter delimiter, bool comma_forced) {
    const SampleRow& last = rows[reference];

    Layout layout;
    layout.delimiter = delimiter;
    layout.first_line = rows[start].line;
    layout.width = last.width;
    layout.texts = count_kind(last, Kind::text);
    layout.numeric.assign(last.kinds.size(), true);
    std::vector<bool> seen(last.kinds.size(), false);
    for (std::size_t r = start; r < rows.size(); ++r) {
        if (!has_number(rows[r]) || !alike(rows[r], last)) continue;
        ++layout.block_rows;
        for (std::size_t i = 0; i < rows[r].kinds.size(); ++i) {
            const Classified kind = rows[r].kinds[i];
            if (kind.kind == Kind::text) layout.numeric[i] = false;
            if (kind.kind == Kind::number) seen[i] = true;
            layout.commas_seen = layout.commas_seen || kind.comma;
        }
    }
    for (std::size_t i = 0; i < seen.size(); ++i) layout.numeric[i] = layout.numeric[i] && seen[i];
    layout.decimal_comma = comma_forced || layout.commas_seen;
    // The header row: the first of the rows of text just above the data
    // with as many fields; those after it (units) name the columns too.
    std::size_t header = start;
    while (header > 0 && rows[header - 1].width == last.width && !has_number(rows[header - 1])) --header;
    if (header < start) layout.names = rows[header].texts;
    for (std::size_t r = header + 1; r < start; ++r) layout.unit_rows.push_back(rows[r].texts);
    return layout;
}

// Better: more numbers in a data row, then less text, then more rows.
bool better(const Layout& a, std::size_t a_numbers, const Layout& b, std::size_t b_numbers) {
    if (a_numbers != b_numbers) return a_numbers > b_numbers;
    if (a.texts != b.texts) return a.texts < b.texts;
    return a.block_rows > b.block_rows;
}

std::size_t numeric_count(const Layout& layout) {
    return static_cast<std::size_t>(std::count(layout.numeric.begin(), layout.numeric.end(), true));
}

std::optional<Layout> find_layout(std::string_view sample, bool whole, bool comma_forced, bool sox) {
    if (sox) return layout_with(sample, whole, Delimiter::blanks, comma_forced);
    std::optional<Layout> best;
    for (Delimiter delimiter : {Delimiter::tab, Delimiter::semicolon, Delimiter::comma, Delimiter::blanks}) {
        if (comma_forced && delimiter == Delimiter::comma) continue;
        std::optional<Layout> layout = layout_with(sample, whole, delimiter, comma_forced);
        if (layout && (!best || better(*layout, numeric_count(*layout), *best, numeric_count(*best)))) {
            best = std::move(layout);
        }
    }
    return best;
}

// sox's text format: the first line "; Sample Rate N", then "; Channels N".
struct SoxHeader {
    bool present = false;
    double rate = 0.0;
};

SoxHeader sox_header(std::string_view sample) {
    std::size_t at = sample.find_first_not_of(" \t");
    if (at == std::string_view::npos) return {};
    constexpr std::string_view mark = "; Sample Rate ";
    if (sample.substr(at, mark.size()) != mark) return {};
    const std::size_t end = sample.find_first_of("\r\n", at);
    double rate = 0.0;
    if (!cell_number(sample.substr(at + mark.size(), end == std::string_view::npos ? end : end - at - mark.size()),
                     false, rate) ||
        rate <= 0.0) {
        return {};
    }
    return {true, rate};
}

std::string shown_cell(std::string_view text) {
    std::string shown = platform::printable_name(std::string(text.substr(0, shown_cell_limit)));
    if (text.size() > shown_cell_limit) shown += "...";
    return shown;
}

std::string plural(std::size_t count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}


bool same_name(std::string_view a, std::string_view b, bool ignore_case) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (ignore_case) {
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) return false;
    }
    return true;
}

std::string name_list(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + shown_cell(name);
    return list;
}

// The value column (from 0) as asked for, or the reason it cannot be.
std::size_t choose_column(const Layout& layout, const ImportOptions& options, bool sox, std::string& error) {
    const std::string& asked = options.column;
    if (asked.empty() && sox) {
        const std::size_t channels = layout.width - 1;
        const std::size_t channel = options.channel > 0 ? static_cast<std::size_t>(options.channel) : 1;
        if (channel > channels) {
            error = "channel " + std::to_string(channel) + " is out of range: the file has " +
                    plural(channels, "channel");
        }
        return channel;
    }
    if (asked.empty()) {
        std::size_t column = 0;
        for (std::size_t i = 0; i < layout.numeric.size(); ++i) {
            if (layout.numeric[i]) column = i;
        }
        return column;
    }
    if (all_digits(asked)) {
        const unsigned long long number = std::strtoull(asked.c_str(), nullptr, 10);
        if (number == 0 || asked.size() > 18 || number > layout.width) {
            error = "column " + asked + " is out of range: the data rows have " + plural(layout.width, "column");
            return 0;
        }
        return static_cast<std::size_t>(number - 1);
    }
    for (bool ignore_case : {false, true}) {
        for (std::size_t i = 0; i < layout.names.size(); ++i) {
            if (same_name(layout.names[i], asked, ignore_case)) return i;
        }
        for (const std::vector<std::string>& units : layout.unit_rows) {
            for (std::size_t i = 0; i < units.size(); ++i) {
                if (same_name(units[i], asked, ignore_case)) return i;
            }
        }
    }
    error = "no column is named \"" + shown_cell(asked) + "\"" +
            (layout.names.empty() ? std::string("; the file has no header row, so give the column's number")
                                  : "; the header row names " + name_list(layout.names));
    return 0;
}

// A heading of a time column: its first word "time" in one of the
// languages instruments and spreadsheets write (Zeit, temps, tiempo, tempo,
// tid, czas), or a unit of it, with or without a unit after it: "Time (s)",
// "Zeit [s]", "temps/s", "t".
bool names_time(std::string_view name) {
    std::string lower;
    for (char c : trimmed(name)) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower.starts_with("time")) return true;
    std::size_t letters = 0;
    while (letters < lower.size() && lower[letters] >= 'a' && lower[letters] <= 'z') ++letters;
    const std::string_view word = std::string_view(lower).substr(0, letters);
    const std::string_view rest = trimmed(std::string_view(lower).substr(letters));
    // After the word: nothing, or a unit in brackets or after a slash.
    if (!rest.empty() && rest.front() != '(' && rest.front() != '[' && rest.front() != '/') return false;
    for (std::string_view time : {"zeit", "temps", "tiempo", "tempo", "tid", "czas", "t"}) {
        if (word == time) return true;
    }
    return rest.empty() && (word == "s" || word == "sec" || word == "seconds");
}

// The heading that names column i a time: in the header row or in a row
// of text under it, since a preamble line as wide as the data ("Device,DL-1")
// is taken for the header row as well as one of units.
std::string time_heading(const Layout& layout, std::size_t i) {
    if (i < layout.names.size() && names_time(layout.names[i])) return layout.names[i];
    for (const std::vector<std::string>& units : layout.unit_rows) {
        if (i < units.size() && names_time(units[i])) return units[i];
    }
    return "";
}

// The time column (from 0), if the file has one: sox's first column, a
// numeric column headed "time" (or "Time (s)", "t", ...), or the first of
// exactly two numeric columns in a file without a header row.
std::optional<std::size_t> time_column(const Layout& layout, std::size_t value_column, bool sox) {
    if (sox) return 0;
    for (std::size_t i = 0; i < layout.numeric.size(); ++i) {
        if (i != value_column && layout.numeric[i] && !time_heading(layout, i).empty()) return i;
    }
    if (!layout.names.empty() || numeric_count(layout) != 2) return std::nullopt;
    const std::size_t first = static_cast<std::size_t>(
        std::find(layout.numeric.begin(), layout.numeric.end(), true) - layout.numeric.begin());
    if (first == value_column) return std::nullopt;
    return first;
}

// No place: a plain integer, taken as exact.
constexpr long no_place = std::numeric_limits<long>::max();
// A written exponent beyond this makes the same power (infinity or zero)
// as any larger one, so it is held here, far from no_place.
constexpr long place_limit = no_place / 4;

// The last place a time is written with, as a power of ten: "9.996e-04"
// has -7, so its steps may differ by about that much from rounding alone.
// A plain integer has no_place.
long written_place(std::string_view cell) {
    cell = trimmed(cell);
    const std::size_t exponent_at = cell.find_first_of("eE");
    const std::string_view mantissa = cell.substr(0, exponent_at);
    const std::size_t point = mantissa.find_first_of(".,");
    if (exponent_at == std::string_view::npos && point == std::string_view::npos) return no_place;
    long exponent = 0;
    if (exponent_at != std::string_view::npos) {
        exponent = std::strtol(std::string(cell.substr(exponent_at + 1)).c_str(), nullptr, 10);
        exponent = std::clamp(exponent, -place_limit, place_limit);
    }
    const long decimals = point == std::string_view::npos ? 0 : static_cast<long>(mantissa.size() - point - 1);
    return exponent - decimals;
}

// The finer of two places; no_place is coarser than any.
long finer(long a, long b) { return std::min(a, b); }

struct TimeCheck {
    std::size_t taken = 0;
    double first = 0.0, last = 0.0;
    double first_step = 0.0;
    long first_step_place = no_place, last_place = no_place;
    // The allowance of the last place asked for, kept: the places seldom
    // change from row to row, and a power costs more than the rest.
    long allowance_place = no_place;
    double allowance = 0.0;
};

// One and a half units of the place, 0 for no place.
double place_allowance(TimeCheck& check, long place) {
    if (place == no_place) return 0.0;
    if (check.allowance_place != place) {
        check.allowance_place = place;
        check.allowance = 1.5 * std::pow(10.0, static_cast<double>(place));
    }
    return check.allowance;
}

// The reason the time's step is not the first step, to within one and a
// half units of the finest place the times involved are written with.
std::string spacing_error(const TimeCheck& check, double time, double step, std::size_t line) {
    if (step <= 0.0) {
        return "line " + std::to_string(line) + ": the time " + printed_number(time) + " does not come after " +
               printed_number(check.last);
    }
    return "line " + std::to_string(line) + ": the time " + printed_number(time) + " is not evenly spaced (a step of " +
           printed_number(step) + ", the first step " + printed_number(check.first_step) + ")";
}

// Adds the time of the next point taken; false, with the reason in
// `error`, when its step is not the first step.
bool add_time(TimeCheck& check, double time, long place, bool check_spacing, std::size_t line, std::string& error) {
    if (check.taken != 0) {
        const double step = time - check.last;
        if (check.taken == 1) {
            check.first_step = step;
            check.first_step_place = finer(place, check.last_place);
        }
        if (check_spacing) {
            const long finest = finer(check.first_step_place, finer(place, check.last_place));
            const double allowed = place_allowance(check, finest) + 1e-9 * std::fabs(check.first_step);
            if (step <= 0.0 || std::fabs(step - check.first_step) > allowed) {
                error = spacing_error(check, time, step, line);
                return false;
            }
        }
    } else {
        check.first = time;
    }
    check.last = time;
    check.last_place = place;
    ++check.taken;
    return true;
}

std::string cell_refusal(const Row& row, std::size_t column) {
    const std::string where = "line " + std::to_string(row.line) + ", column " + std::to_string(column + 1);
    const Cell& cell = row.cells[column];
    if (cell.cut) return where + ": a cell of more than " + std::to_string(cell_limit) + " characters is not a number";
    if (trimmed(cell.text).empty()) return where + " is empty";
    return where + ": \"" + shown_cell(trimmed(cell.text)) + "\" is not a number";
}

// "column 2 (\"volts\")": the column's heading in the header row, or the one given.
std::string column_title(const Layout& layout, std::size_t column, std::string heading = "") {
    if (heading.empty() && column < layout.names.size()) heading = layout.names[column];
    std::string title = "column " + std::to_string(column + 1);
    if (!heading.empty()) title += " (\"" + shown_cell(heading) + "\")";
    return title;
}

// The first window of the stream, and whether it holds the whole stream.
std::string first_window(TextStream& stream, bool& whole) {
    const std::size_t room = stream_window - 1;
    (void)stream_peek(stream, room - 1);  // fills the window as far as the stream goes
    const std::string_view held = stream_held(stream);
    std::string sample(held.substr(0, room));
    whole = sample.size() < room || stream_peek(stream, sample.size()) < 0;
    return sample;
}

// What a read of the data rows found.
struct Reading {
    std::size_t total = 0;  // points in the file (up to where a given count ends)
    bool past_limit = false;  // the read stopped at more points than can be taken (an endless input)
    TimeCheck times;
    std::string error;
};

// The row's number in each numeric column, for ImportOptions::every_column.
std::string add_every_column(const Row& row, const Layout& layout, std::vector<ImportedColumn>& columns) {
    for (ImportedColumn& column : columns) {
        double value = 0.0;
        if (!cell_number(row.cells[column.number - 1].text, layout.decimal_comma, value)) {
            return cell_refusal(row, column.number - 1);
        }
        column.values.push_back(value);
    }
    return {};
}

std::vector<ImportedColumn> numeric_columns(const Layout& layout) {
    std::vector<ImportedColumn> columns;
    for (std::size_t i = 0; i < layout.numeric.size(); ++i) {
        if (layout.numeric[i]) columns.push_back({i + 1, i < layout.names.size() ? layout.names[i] : "", {}});
    }
    return columns;
}

// What the rows of the data are read for: the layout, the columns taken and
// the options, and the points found so far.
struct PointRead {
    const Layout& layout;
    std::size_t value_column;
    std::optional<std::size_t> time_at;
    const ImportOptions& options;
    std::vector<double>& values;
    std::vector<ImportedColumn>& columns;
    std::size_t keep = 0;  // the most points taken
    std::size_t end = 0;   // no row is read once this many points are read
    Reading reading;
};

// Where the rows can be read in blocks: the whole text of a stream over
// text, or a regular file read at offsets (pread), so that a row reader can
// take over at any line. Not for a pipe or a device, nor where every
// numeric column is kept.
struct BlockSource {
    bool usable = false;
    std::string_view text;  // the stream's text, when it reads text
    int fd = -1;            // else the regular file
    std::size_t size = 0;   // the source's bytes when it was opened
};

// The source's offset of a stream's first byte: the stream has taken
// `consumed` bytes and holds the next ones unread.
std::optional<std::size_t> stream_start(const TextStream& stream) {
    if (stream.fd < 0) return stream.begin - stream.consumed;
    const off_t at = ::lseek(stream.fd, 0, SEEK_CUR);
    const std::size_t read = stream.end - stream.begin + stream.consumed;
    if (at < 0 || static_cast<std::size_t>(at) < read) return std::nullopt;
    return static_cast<std::size_t>(at) - read;
}

BlockSource block_source(const TextStream& stream, const ImportOptions& options) {
    BlockSource source;
    if (options.every_column) return source;
    if (stream.fd < 0) {
        source.text = std::string_view(stream.data, stream.end);
        source.size = source.text.size();
        source.usable = true;
        return source;
    }
    struct stat status{};
    if (::fstat(stream.fd, &status) != 0 || !S_ISREG(status.st_mode)) return source;
    source.fd = stream.fd;
    source.size = static_cast<std::size_t>(status.st_size);
    source.usable = true;
    return source;
}

// What a data row's value and time cells gave.
enum class RowPoint { read, too_wide, other_width, no_value, no_time };

// The value and time of a data row, as the row reader reads them.
RowPoint row_point(const PointRead& read, const Row& row, double& value, double& time) {
    const Layout& layout = read.layout;
    if (row.width > column_limit) return RowPoint::too_wide;
    if (row.width != layout.width) return RowPoint::other_width;
    // A cell cut to its first bytes is never read as a number.
    const Cell& value_cell = row.cells[read.value_column];
    if (value_cell.cut || !cell_number(value_cell.text, layout.decimal_comma, value)) return RowPoint::no_value;
    if (read.time_at) {
        const Cell& time_cell = row.cells[*read.time_at];
        if (time_cell.cut || !cell_number(time_cell.text, layout.decimal_comma, time)) return RowPoint::no_time;
    }
    return RowPoint::read;
}

// Why a row's point was refused.
std::string row_refusal(const PointRead& read, const Row& row, RowPoint found) {
    switch (found) {
        case RowPoint::too_wide:
            return "line " + std::to_string(row.line) + " has more than " + std::to_string(column_limit) + " columns";
        case RowPoint::other_width:
            return "line " + std::to_string(row.line) + " has " + plural(row.width, "column") +
                   "; the data rows before it have " + std::to_string(read.layout.width);
        case RowPoint::no_value: return cell_refusal(row, read.value_column);
        case RowPoint::no_time: return cell_refusal(row, *read.time_at);
        case RowPoint::read: break;
    }
    return {};
}

// Adds the row's point, as the row reader reads it; false with the reason
// in the reading's error.
bool add_row(PointRead& read, const Row& row) {
    const Layout& layout = read.layout;
    Reading& reading = read.reading;
    double value = 0.0, time = 0.0;
    if (const RowPoint found = row_point(read, row, value, time); found != RowPoint::read) {
        reading.error = row_refusal(read, row, found);
        return false;
    }
    const std::optional<std::size_t> time_at = read.time_at;
    const std::size_t point = reading.total++;
    if (point < read.options.from || read.values.size() >= read.keep) return true;
    read.values.push_back(value);
    if (read.options.every_column) {
        reading.error = add_every_column(row, layout, read.columns);
        if (!reading.error.empty()) return false;
    }
    if (time_at) {
        return add_time(reading.times, time, written_place(row.cells[*time_at].text), read.options.check_spacing,
                        row.line, reading.error);
    }
    return true;
}

// Rows read by the row reader from `stream` (which stands at line `line`,
// `start` bytes into the source) until the read ends, or, when `switch_at`
// is given, until it stands at a data row's start at least that far into
// the source: then true, with where it stands.
bool read_rows(PointRead& read, TextStream& stream, std::size_t start, std::size_t& line,
               std::optional<std::size_t> switch_at, std::size_t& offset) {
    RowReader reader{stream, read.layout.delimiter};
    reader.line = line;
    Row row;
    Reading& reading = read.reading;
    while (reading.total < read.end) {
        if (switch_at && stream.error == 0 && start + stream.consumed >= *switch_at &&
            reader.line >= read.layout.first_line) {
            line = reader.line;
            offset = start + stream.consumed;
            return true;
        }
        if (!read_row(reader, row)) break;
        if (row.line < read.layout.first_line || row.comment || row.blank) continue;
        if (!add_row(read, row)) return false;
    }
    if (stream.error != 0) reading.error = "reading failed: " + platform::file_error_text(stream.error);
    return false;
}

// The rows of one piece of a block, whole lines without a quote or a lone
// carriage return: their values and times, read as the row reader reads
// them. It stops at the first row that is anything else (a quote, a lone
// CR, a refusal), which the row reader reads again.
struct alignas(64) Piece {  // a cache line of its own: the threads fill them side by side
    const char* begin = nullptr;
    const char* end = nullptr;
    std::vector<double> values, times;
    std::vector<long> places;     // the times' places, for --check-spacing
    std::size_t lines = 0;        // line feeds before `stop`
    const char* stop = nullptr;   // the row it stopped at; null when it read all
    // With --check-spacing and the first step known before the block: the
    // first row whose step from the row before it is refused (its index,
    // from 1), else none.
    bool steps_checked = false;
    std::optional<std::size_t> uneven_from;
};

// The cell of a plain line that holds the number at `at` (after its
// padding): the number, then padding, then the delimiter or the line's
// end, at most cell_limit bytes in all. Where it stops; null for any other
// cell, which cell_number reads.
const char* plain_number(const char* at, const char* end, char delimiter, double& value) {
    const char* stop = nullptr;
    if (!read_short_decimal(at, end, value, stop)) return nullptr;
    const char* after = stop;
    while (after < end && (*after == ' ' || (*after == '\t' && delimiter != '\t'))) ++after;
    if ((after < end && *after != delimiter) || static_cast<std::size_t>(after - at) > cell_limit) return nullptr;
    return after;
}

// A line of plain cells (a comma, semicolon or tab between them, no quote)
// whose value and time cells are short decimals, read straight from its
// bytes; false for any other line, which split_line and cell_number read.
bool read_plain_line(const PointRead& read, const char* at, const char* end, double& value, double& time,
                     std::string_view& time_text) {
    const Layout& layout = read.layout;
    const char delimiter = delimiter_byte(layout.delimiter);
    const std::size_t time_at = read.time_at.value_or(column_limit);
    for (std::size_t cell = 0;; ++cell) {
        if (cell >= layout.width) return false;
        while (at < end && (*at == ' ' || (*at == '\t' && delimiter != '\t'))) ++at;
        if (cell == read.value_column || cell == time_at) {
            const char* first = at;
            at = plain_number(at, end, delimiter, cell == time_at ? time : value);
            if (at == nullptr) return false;
            if (cell == time_at) time_text = std::string_view(first, static_cast<std::size_t>(at - first));
        } else {
            while (at < end && *at != delimiter && *at != '"') ++at;
            if (at < end && *at == '"') return false;
        }
        if (at == end) return cell + 1 == layout.width;
        ++at;
    }
}

// The first step refused between the piece's own times, by the time check
// `settled` (which has its first step), as add_time refuses them.
std::optional<std::size_t> first_uneven(const Piece& piece, TimeCheck settled) {
    for (std::size_t i = 1; i < piece.times.size(); ++i) {
        settled.last = piece.times[i - 1];
        settled.last_place = piece.places[i - 1];
        std::string error;
        if (!add_time(settled, piece.times[i], piece.places[i], true, 0, error)) return i;
    }
    return std::nullopt;
}

void read_piece(const PointRead& read, Piece& piece) {
    const Layout& layout = read.layout;
    TextStream none = stream_over_text({});
    const RowReader reader{none, layout.delimiter};
    const bool spacing = read.options.check_spacing;
    const bool plain = layout.delimiter != Delimiter::blanks && !layout.decimal_comma && layout.width <= column_limit;
    const bool returns = std::memchr(piece.begin, '\r', static_cast<std::size_t>(piece.end - piece.begin)) != nullptr;
    Row row;
    const char* at = piece.begin;
    while (at < piece.end) {
        const auto* feed = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(piece.end - at)));
        std::size_t length = static_cast<std::size_t>((feed != nullptr ? feed : piece.end) - at);
        if (returns) {
            if (feed != nullptr && length > 0 && at[length - 1] == '\r') --length;
            if (std::memchr(at, '\r', length) != nullptr) break;
        }
        const char* line_end = at + length;
        const char* first = at;
        while (first < line_end && is_padding(reader, static_cast<unsigned char>(*first))) ++first;
        if (first == line_end || !begins_comment(reader, static_cast<unsigned char>(*first))) {
            double value = 0.0, time = 0.0;
            std::string_view time_text;
            bool data_row = true;  // a blank row is none
            if (!plain || !read_plain_line(read, at, line_end, value, time, time_text)) {
                row.width = 0;
                if (!split_line(reader, row, at, line_end)) break;
                if (is_blank_row(row)) {
                    data_row = false;
                } else {
                    if (row_point(read, row, value, time) != RowPoint::read) break;
                    if (read.time_at) time_text = row.cells[*read.time_at].text;
                }
            }
            if (data_row) {
                if (read.time_at) {
                    piece.times.push_back(time);
                    if (spacing) piece.places.push_back(written_place(time_text));
                }
                piece.values.push_back(value);
            }
        }
        if (feed == nullptr) {
            at = piece.end;
            break;
        }
        ++piece.lines;
        at = feed + 1;
    }
    piece.stop = at < piece.end ? at : nullptr;
    piece.steps_checked = read.options.check_spacing && read.time_at && read.reading.times.taken >= 2;
    if (piece.steps_checked) piece.uneven_from = first_uneven(piece, read.reading.times);
}

// Takes a piece's points in order, as add_row takes them; false, with
// nothing taken, where the time check refuses one of them (the row reader
// then reads the piece again for the message).
bool take_piece(PointRead& read, const Piece& piece) {
    Reading& reading = read.reading;
    const std::size_t rows = std::min(piece.values.size(), read.end - reading.total);
    const std::size_t skip = read.options.from > reading.total ? std::min(read.options.from - reading.total, rows) : 0;
    const std::size_t take = std::min(rows - skip, read.keep - std::min(read.keep, read.values.size()));
    if (read.time_at && take > 0) {
        TimeCheck check = reading.times;
        std::string error;
        const bool spacing = read.options.check_spacing;
        // The piece checked its own steps where the first step was known
        // before its block; a step it refused is the row reader's to name.
        const bool checked = spacing && piece.steps_checked && skip == 0;
        if (checked && piece.uneven_from && *piece.uneven_from < take) return false;
        const std::size_t last = skip + take - 1;
        for (std::size_t i = skip; i <= last;) {
            if (!add_time(check, piece.times[i], spacing ? piece.places[i] : no_place, spacing, 0, error)) {
                return false;
            }
            ++i;
            // Once the first step is known, the rows between need only be
            // counted: without the spacing check, or checked in the piece.
            if ((!spacing || checked) && check.taken >= 2 && i < last) {
                check.taken += last - i;
                check.last = piece.times[last - 1];
                check.last_place = spacing ? piece.places[last - 1] : no_place;
                i = last;
            }
        }
        reading.times = check;
    }
    read.values.insert(read.values.end(), piece.values.begin() + static_cast<std::ptrdiff_t>(skip),
                       piece.values.begin() + static_cast<std::ptrdiff_t>(skip + take));
    reading.total += rows;
    return true;
}

// Up to `size` bytes of the file from `offset`, read in `parts` parts on
// threads of their own (a copy from the page cache is most of the cost);
// false on a failed read.
bool read_at(int fd, std::size_t offset, std::vector<char>& buffer, std::size_t size, unsigned parts,
             std::size_t& got) {
    buffer.resize(size);
    std::vector<std::size_t> read(parts, 0);
    std::vector<char> failed(parts, 0);
    platform::run_in_parts(parts, parts, [&](std::size_t first, std::size_t after) {
        for (std::size_t part = first; part < after; ++part) {
            const std::size_t from = size * part / parts, to = size * (part + 1) / parts;
            std::size_t& done = read[part];
            while (from + done < to) {
                const ssize_t count =
                    ::pread(fd, buffer.data() + from + done, to - from - done, static_cast<off_t>(offset + from + done));
                if (count < 0 && errno == EINTR) continue;
                if (count < 0) failed[part] = 1;
                if (count <= 0) break;
                done += static_cast<std::size_t>(count);
            }
        }
    });
    // The bytes up to the first part that came short (the file's end).
    got = 0;
    for (std::size_t part = 0; part < parts; ++part) {
        if (failed[part] != 0) return false;
        got += read[part];
        if (size * part / parts + read[part] < size * (part + 1) / parts) break;
    }
    return true;
}

// Where a read in blocks left off for the row reader: the offset and line
// it stands at, and the offset past which blocks may be read again.
struct Handover {
    std::size_t offset = 0;
    std::size_t line = 0;
    std::size_t resume_at = 0;
};

// [begin, end) (whole lines) split at line feeds into `count` pieces
// (fewer when it has fewer lines), whose room is kept from block to block.
void split_block(const char* begin, const char* end, std::size_t count, std::vector<Piece>& pieces) {
    const std::size_t size = static_cast<std::size_t>(end - begin);
    const char* at = begin;
    std::size_t made = 0;
    for (std::size_t i = 1; i <= count && at < end; ++i) {
        const char* cut = i == count ? end : std::max(at, begin + size * i / count);
        if (cut < end) {
            const void* feed = std::memchr(cut, '\n', static_cast<std::size_t>(end - cut));
            cut = feed != nullptr ? static_cast<const char*>(feed) + 1 : end;
        }
        if (pieces.size() <= made) pieces.emplace_back();
        Piece& piece = pieces[made++];
        piece.begin = at;
        piece.end = cut;
        piece.values.clear();
        piece.times.clear();
        piece.places.clear();
        piece.lines = 0;
        piece.stop = nullptr;
        piece.steps_checked = false;
        piece.uneven_from.reset();
        at = cut;
    }
    pieces.resize(made);
}

// Room for the points the rest of the source holds if its rows are like
// the first block's, so that they are not copied as the room grows; room
// not filled is never touched, and so takes no memory.
void reserve_points(PointRead& read, const BlockSource& source, const std::vector<Piece>& pieces,
                    std::size_t offset, std::size_t block) {
    std::size_t rows = 0;
    for (const Piece& piece : pieces) rows += piece.values.size();
    if (rows == 0 || block == 0 || source.size <= offset) return;
    const double expected = static_cast<double>(rows) * (static_cast<double>(source.size - offset) / static_cast<double>(block));
    const std::size_t most = std::min(read.keep, read.end);
    const double wanted = static_cast<double>(read.values.size()) + expected * 1.01 + 16;
    read.values.reserve(wanted >= static_cast<double>(most) ? most : static_cast<std::size_t>(wanted));
}

// The rows from `offset` (line `line`) read in blocks, a block of
// block_bytes a job split among the jobs; true when the read ended there,
// false with where the row reader is to take over.
bool read_blocks(PointRead& read, const BlockSource& source, std::size_t offset, std::size_t line,
                 Handover& handover) {
    const std::size_t jobs = std::clamp<std::size_t>(read.options.jobs, 1, 16);
    // A block, and the points read from it, stay small beside the points
    // of the whole file: at most an eighth of the file.
    const std::size_t per_job = std::max<std::size_t>(read.options.block_bytes, 1);
    const std::size_t block = std::min(per_job * jobs, std::max(source.size / 8, per_job));
    std::vector<char> buffer;
    std::vector<Piece> pieces;
    bool first_block = true;
    Reading& reading = read.reading;
    while (reading.total < read.end) {
        std::string_view bytes;
        bool last = false;
        if (source.fd < 0) {
            bytes = source.text.substr(std::min(offset, source.text.size()), block);
            last = offset + bytes.size() >= source.text.size();
        } else {
            // No more room than the rest of the file needs (and a byte to
            // tell its end), unless it has grown since.
            const std::size_t wanted = source.size > offset ? std::min(block, source.size - offset + 1) : block;
            std::size_t got = 0;
            if (!read_at(source.fd, offset, buffer, wanted, static_cast<unsigned>(jobs), got)) {
                handover = {offset, line, offset};
                return false;
            }
            bytes = std::string_view(buffer.data(), got);
            last = got < wanted;
        }
        if (bytes.empty()) return true;
        std::size_t whole = bytes.size();
        if (!last) {
            const std::size_t feed = bytes.rfind('\n');
            if (feed == std::string_view::npos) {
                // A line longer than the block: the row reader reads it in its window.
                handover = {offset, line, offset + bytes.size()};
                return false;
            }
            whole = feed + 1;
        }
        split_block(bytes.data(), bytes.data() + whole, jobs, pieces);
        platform::run_in_parts(pieces.size(), static_cast<unsigned>(jobs), [&](std::size_t first, std::size_t after) {
            for (std::size_t i = first; i < after; ++i) read_piece(read, pieces[i]);
        });
        if (first_block) reserve_points(read, source, pieces, offset, whole);
        first_block = false;
        for (const Piece& piece : pieces) {
            const std::size_t piece_offset = offset + static_cast<std::size_t>(piece.begin - bytes.data());
            const std::size_t piece_end = offset + static_cast<std::size_t>(piece.end - bytes.data());
            if (!take_piece(read, piece)) {
                handover = {piece_offset, line, piece_end};
                return false;
            }
            if (reading.total == read.end) return true;
            if (piece.stop != nullptr) {
                handover = {offset + static_cast<std::size_t>(piece.stop - bytes.data()), line + piece.lines,
                            piece_end};
                return false;
            }
            line += piece.lines;
        }
        offset += whole;
    }
    return true;
}

// The data rows: the first window's by the row reader, then, in a large
// file, in blocks, with the row reader taking over for what blocks do not
// read (quotes, lone carriage returns, very long lines, refusals), so that
// every message and line number is the row reader's.
Reading read_points(TextStream& stream, const Layout& layout, std::size_t value_column,
                    std::optional<std::size_t> time_at, const ImportOptions& options,
                    std::vector<double>& values, std::vector<ImportedColumn>& columns) {
    PointRead read{layout, value_column, time_at, options, values, columns, 0, 0, {}};
    read.keep = points_to_keep(options);
    // Without a count, one point past the limit decides the refusal; the
    // rest (of an endless input too) is not read.
    read.end = options.count ? options.from + *options.count : options.from + options.point_limit + 1;
    const BlockSource source = block_source(stream, options);
    const std::optional<std::size_t> start = source.usable ? stream_start(stream) : std::nullopt;
    std::optional<std::size_t> switch_at;
    if (start) switch_at = *start + std::min(options.blocks_after, SIZE_MAX - *start);
    std::size_t line = 1, offset = 0;
    if (read_rows(read, stream, start.value_or(0), line, switch_at, offset)) {
        for (;;) {
            Handover handover;
            if (read_blocks(read, source, offset, line, handover)) break;
            // The row reader from where the blocks stopped.
            TextStream resumed;
            if (source.fd < 0) {
                resumed = stream_over_text(source.text.substr(handover.offset));
            } else {
                if (::lseek(source.fd, static_cast<off_t>(handover.offset), SEEK_SET) < 0) {
                    read.reading.error = "reading failed: " + platform::file_error_text(errno);
                    break;
                }
                resumed = stream_over_descriptor(source.fd);
            }
            line = handover.line;
            if (!read_rows(read, resumed, handover.offset, line, handover.resume_at, offset)) break;
        }
    }
    Reading& reading = read.reading;
    reading.past_limit = reading.error.empty() && !options.count && reading.total == read.end;
    return reading;
}

}  // namespace

bool cell_number(std::string_view cell, bool decimal_comma, double& value) {
    std::string copy;
    std::string_view text;
    if (!number_text(cell, decimal_comma, copy, text) || text.empty()) return false;
    const char* end = text.data() + text.size();
    double result = 0.0;
    const char* stop = nullptr;
    if (!read_short_decimal(text.data(), end, result, stop)) {
        const std::from_chars_result read = std::from_chars(text.data(), end, result);
        if (read.ec != std::errc()) return false;
        stop = read.ptr;
    }
    if (stop != end || !std::isfinite(result)) return false;
    value = result;
    return true;
}

Imported read_column_text(TextStream& stream, const ImportOptions& options) {
    if (std::string refusal = count_refusal(options); !refusal.empty()) return refused_import(refusal);
    bool whole = false;
    const std::string sample = first_window(stream, whole);
    if (whole && sample.find_first_not_of(" \t\r\n") == std::string::npos) return refused_import("the file is empty");
    const SoxHeader sox = sox_header(sample);
    if (!options.column.empty() && options.channel > 0) return refused_import("give --column or --channel, not both");
    if (!sox.present && options.channel > 0) {
        return refused_import("--channel is for sound files and sox's text files; a column is chosen with --column");
    }
    const std::optional<Layout> layout = find_layout(sample, whole, options.decimal_comma, sox.present);
    if (!layout) return refused_import("the file has no numeric column");

    std::string error;
    const std::size_t value_column = choose_column(*layout, options, sox.present, error);
    if (!error.empty()) return refused_import(error);
    const std::optional<std::size_t> time_at = time_column(*layout, value_column, sox.present);
    if (options.check_spacing && !time_at) return refused_import("--check-spacing needs a time column; the file has none");

    Imported imported;
    if (value_column < layout->names.size()) imported.heading = layout->names[value_column];
    if (options.every_column) imported.columns = numeric_columns(*layout);
    Reading reading = read_points(stream, *layout, value_column, time_at, options, imported.values, imported.columns);
    if (!reading.error.empty()) return refused_import(reading.error);
    if (reading.total == 0) return refused_import("the file has no numeric column");
    if (std::string refusal = range_refusal(reading.total, options, imported.notices, reading.past_limit);
        !refusal.empty()) {
        return refused_import(refusal);
    }

    std::vector<std::string> notices;
    if (layout->first_line > 1) notices.push_back("skipped " + plural(layout->first_line - 1, "header line"));
    if (layout->commas_seen && !options.decimal_comma) notices.push_back("read commas as decimal points");
    if (!sox.present) notices.push_back("took " + column_title(*layout, value_column));
    // An interval is taken only where it is a finite number above 0; a
    // rate or a time column that gives none is named and left aside.
    if (sox.present) {
        const double interval = 1.0 / sox.rate;
        if (std::isfinite(interval) && interval > 0.0) {
            imported.interval = interval;
            if (time_at) imported.time_column = *time_at + 1;
            notices.push_back(rate_notice(sox.rate, interval));
        } else {
            notices.push_back("sample rate " + printed_number(sox.rate) +
                              " Hz gives no sampling interval: none taken");
        }
    } else if (time_at && reading.times.taken >= 2) {
        const double interval =
            (reading.times.last - reading.times.first) / static_cast<double>(reading.times.taken - 1);
        const std::string column = column_title(*layout, *time_at, time_heading(*layout, *time_at));
        if (std::isfinite(interval) && interval > 0.0) {
            imported.interval = interval;
            imported.time_column = *time_at + 1;
            // The mean step of times written with a few digits: twelve of
            // its digits are more than the times hold, and read back as typed.
            std::string shown;
            append_digits(shown, interval, Digits{12, false});
            notices.push_back("sampling interval " + shown + " s, from " + column);
        } else {
            notices.push_back("the times of " + column + " do not increase: no sampling interval taken from them");
        }
    }
    notices.insert(notices.end(), imported.notices.begin(), imported.notices.end());
    imported.notices = std::move(notices);
    return imported;
}

std::string row_listing(std::string_view text, char delimiter, bool in_place) {
    TextStream stream = stream_over_text(text);
    const Delimiter chosen = delimiter == '\t' ? Delimiter::tab
                             : delimiter == ';' ? Delimiter::semicolon
                             : delimiter == ',' ? Delimiter::comma
                                                : Delimiter::blanks;
    RowReader reader{stream, chosen};
    reader.in_place = in_place;
    Row row;
    std::string listing;
    while (read_row(reader, row)) {
        listing += "line " + std::to_string(row.line) + ", " + plural(row.width, "cell") +
                   (row.comment ? ", comment" : "") + (row.blank ? ", blank" : "") + ":";
        for (std::size_t i = 0; i < std::min(row.width, row.cells.size()); ++i) {
            listing += " [" + std::string(row.cells[i].text) + (row.cells[i].cut ? "]+" : "]");
        }
        listing += '\n';
    }
    return listing;
}

Imported parse_column_text(std::string_view text, const ImportOptions& options) {
    TextStream stream = stream_over_text(text);
    return read_column_text(stream, options);
}

}  // namespace datafile
