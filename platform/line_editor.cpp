#include "platform/line_editor.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/cell_width.h"
#include "platform/key_decoder.h"
#include "platform/utf8.h"

namespace platform {
namespace {

constexpr std::int16_t enter = 13, backspace = 8, erase_line = 0x15, erase_word = 0x17;
constexpr std::int16_t to_start = 0x01, to_end = 0x05;  // Ctrl+A, Ctrl+E

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// C1 controls, whether sent as UTF-8 or as single 8-bit bytes.
bool is_c1(char32_t c) { return c >= 0x80 && c <= 0x9F; }

// The largest window side taken (as platform/terminal.h has it).
constexpr int largest_side = 1000;

int area_cells(const LineEditor& editor) { return editor.rows * editor.columns; }

// ---- the text and the cursor ----

// A character with the combining marks after it is one step of the cursor.
bool starts_cluster(const LineEditor& editor, std::size_t index) {
    return index == 0 || index >= editor.glyphs.size() || editor.glyphs[index].width > 0;
}

std::size_t cluster_before(const LineEditor& editor, std::size_t index) {
    if (index == 0) return 0;
    --index;
    while (!starts_cluster(editor, index)) --index;
    return index;
}

std::size_t cluster_after(const LineEditor& editor, std::size_t index) {
    if (index >= editor.glyphs.size()) return editor.glyphs.size();
    ++index;
    while (!starts_cluster(editor, index)) ++index;
    return index;
}

void renumber(LineEditor& editor, std::size_t from) {
    std::size_t offset = from == 0 ? 0 : editor.glyphs[from - 1].offset + editor.glyphs[from - 1].bytes;
    for (std::size_t i = from; i < editor.glyphs.size(); ++i) {
        editor.glyphs[i].offset = offset;
        offset += editor.glyphs[i].bytes;
    }
}

// Takes the glyphs [first, last) out of the line; the cursor goes where they were.
void erase_glyphs(LineEditor& editor, std::size_t first, std::size_t last) {
    editor.full = false;
    if (first >= last) return;
    const std::size_t from = editor.glyphs[first].offset;
    const std::size_t to = last < editor.glyphs.size() ? editor.glyphs[last].offset : editor.text.size();
    editor.text.erase(from, to - from);
    editor.glyphs.erase(editor.glyphs.begin() + static_cast<std::ptrdiff_t>(first),
                        editor.glyphs.begin() + static_cast<std::ptrdiff_t>(last));
    renumber(editor, first);
    editor.cursor = first;
}

// Blanks before the cursor, then the word before them.
std::size_t word_start(const LineEditor& editor) {
    auto blank = [&](std::size_t i) { return editor.glyphs[i].shown == " "; };
    std::size_t k = editor.cursor;
    while (k > 0 && blank(k - 1)) --k;
    while (k > 0 && !blank(k - 1)) --k;
    return k;
}

void insert(LineEditor& editor, std::string_view bytes, std::string_view shown, int width) {
    if (editor.full || editor.text.size() + bytes.size() > editor.capacity) {
        editor.full = true;
        editor.cut = true;
        return;
    }
    const std::size_t at = editor.cursor;
    LineGlyph glyph;
    glyph.offset = at < editor.glyphs.size() ? editor.glyphs[at].offset : editor.text.size();
    glyph.bytes = bytes.size();
    glyph.shown = shown;
    glyph.width = width;
    editor.text.insert(glyph.offset, bytes);
    editor.glyphs.insert(editor.glyphs.begin() + static_cast<std::ptrdiff_t>(at), std::move(glyph));
    renumber(editor, at);
    // A mark joins the character before it, and a character the marks the
    // line began with: the cursor stays after the whole.
    editor.cursor = cluster_after(editor, at);
}

// A byte that is no valid UTF-8: kept (a name may hold such bytes) and shown
// as '?', unless it is an 8-bit control.
void insert_stray_byte(LineEditor& editor, unsigned char byte) {
    if (is_c1(byte)) return;
    insert(editor, std::string_view(reinterpret_cast<const char*>(&byte), 1), "?", 1);
}

void insert_partial_as_stray(LineEditor& editor) {
    for (char stray : std::exchange(editor.partial, {}))
        insert_stray_byte(editor, static_cast<unsigned char>(stray));
}

void insert_sequence(LineEditor& editor, const std::string& bytes) {
    if (utf8_char_length(bytes, 0) != bytes.size()) {
        for (char byte : bytes) insert_stray_byte(editor, static_cast<unsigned char>(byte));
        return;
    }
    const char32_t c = utf8_decode(bytes, 0, bytes.size());
    if (is_c1(c)) return;
    insert(editor, bytes, bytes, char_cells(c));
}

// Takes one byte of text, putting UTF-8 characters together.
void take_byte(LineEditor& editor, unsigned char byte) {
    if (!editor.partial.empty()) {
        if (is_continuation(byte)) {
            editor.partial.push_back(static_cast<char>(byte));
            const auto lead = static_cast<unsigned char>(editor.partial[0]);
            if (editor.partial.size() == utf8_announced_length(lead)) {
                insert_sequence(editor, std::exchange(editor.partial, {}));
            }
            return;
        }
        insert_partial_as_stray(editor);
    }
    if (byte < 0x80) {
        if (byte < 0x20 || byte == 0x7F) return;  // control bytes never become text
        const char c = static_cast<char>(byte);
        insert(editor, std::string_view(&c, 1), std::string_view(&c, 1), 1);
        return;
    }
    if (utf8_announced_length(byte) > 1) {
        editor.partial.assign(1, static_cast<char>(byte));
        return;
    }
    insert_stray_byte(editor, byte);
}

// An extended key: the cursor keys and Delete edit, the others do nothing.
void extended_key(LineEditor& editor, std::int16_t scan_code) {
    switch (scan_code) {
    case scan::left: editor.cursor = cluster_before(editor, editor.cursor); break;
    case scan::right: editor.cursor = cluster_after(editor, editor.cursor); break;
    case scan::home: editor.cursor = 0; break;
    case scan::end: editor.cursor = editor.glyphs.size(); break;
    case scan::del: erase_glyphs(editor, editor.cursor, cluster_after(editor, editor.cursor)); break;
    default: break;
    }
}

// An editing key; false when the code is text or has no role.
bool editing_key(LineEditor& editor, std::int16_t code) {
    switch (code) {
    case backspace: erase_glyphs(editor, cluster_before(editor, editor.cursor), editor.cursor); return true;
    case erase_line: erase_glyphs(editor, 0, editor.glyphs.size()); return true;
    case erase_word: erase_glyphs(editor, word_start(editor), editor.cursor); return true;
    case to_start: editor.cursor = 0; return true;
    case to_end: editor.cursor = editor.glyphs.size(); return true;
    default: return false;
    }
}

// ---- the line's rows on the screen ----

// The part of the line that is shown, laid out cell by cell over the rows.
struct View {
    std::vector<LineCell> cells;
    std::size_t last = 0;  // the first glyph not shown
    int cursor_cell = -1;  // where the cursor is shown; -1 when it is not
};

// The glyphs from `first` on, in the cells up to `limit`, after a '<' when
// text before them is hidden. Without `build` only the glyphs shown and the
// cursor's cell are worked out.
View lay_out(const LineEditor& editor, std::size_t first, int limit, bool build) {
    View view;
    if (build) view.cells.resize(static_cast<std::size_t>(area_cells(editor)));
    auto cell_at = [&](int cell) -> LineCell& { return view.cells[static_cast<std::size_t>(cell)]; };
    const int columns = editor.columns;
    int cell = editor.start_column;
    if (first > 0 && cell < limit) {
        if (build) cell_at(cell).shown.assign(1, '<');
        ++cell;
    }
    int base = -1;  // the cell of the character a mark is drawn over
    std::size_t g = first;
    for (; g < editor.glyphs.size(); ++g) {
        const LineGlyph& glyph = editor.glyphs[g];
        if (glyph.width == 0 && base >= 0) {
            if (build) cell_at(base).shown += glyph.shown;
            continue;
        }
        const int width = glyph.width == 0 ? 1 : glyph.width;
        // A wide character that does not fit the row starts the next one.
        const int at = width == 2 && cell % columns == columns - 1 ? cell + 1 : cell;
        if (at + width > limit) break;
        if (build) {
            // A mark with no character before it is drawn over a '?'.
            cell_at(at).shown = glyph.width == 0 ? "?" + glyph.shown : glyph.shown;
            if (width == 2) cell_at(at + 1).right_half = true;
        }
        if (g == editor.cursor) view.cursor_cell = at;
        base = at;
        cell = at + width;
    }
    view.last = g;
    if (g == editor.glyphs.size() && editor.cursor == g && cell < limit) view.cursor_cell = cell;
    return view;
}

// The glyphs from `first` on, with '>' in the last cell when the rest does
// not fit.
View view_from(const LineEditor& editor, std::size_t first, bool build) {
    const int end = area_cells(editor);
    View view = lay_out(editor, first, end, false);
    if (view.last < editor.glyphs.size() && end > editor.start_column) {
        view = lay_out(editor, first, end - 1, build);
        if (build) view.cells[static_cast<std::size_t>(end) - 1].shown.assign(1, '>');
    } else if (build) {
        view = lay_out(editor, first, end, true);
    }
    return view;
}

// The cursor is shown with a character of the line on either side of it,
// where the line has one.
bool shows_cursor_well(const LineEditor& editor, std::size_t first, const View& view) {
    if (view.cursor_cell < 0) return false;
    if (first > 0 && editor.cursor <= first) return false;
    return view.last == editor.glyphs.size() || editor.cursor + 1 < view.last;
}

// The first glyph of a view that shows the cursor near its middle.
std::size_t centred_first(const LineEditor& editor) {
    const int half = std::max((area_cells(editor) - editor.start_column) / 2, 1);
    std::size_t first = editor.cursor;
    int cells = 0;
    while (first > 0 && cells < half) {
        first = cluster_before(editor, first);
        cells += std::max(editor.glyphs[first].width, 1);
    }
    return first;
}

// The first glyph shown: the line's first when the whole line fits, else
// the one shown before as long as the cursor stays well in sight, else one
// that shows the part around the cursor.
std::size_t choose_first(const LineEditor& editor) {
    const View whole = view_from(editor, 0, false);
    if (whole.last == editor.glyphs.size() && whole.cursor_cell >= 0) return 0;
    std::size_t kept = std::min(editor.view_first, editor.glyphs.size());
    while (!starts_cluster(editor, kept)) --kept;
    if (shows_cursor_well(editor, kept, view_from(editor, kept, false))) return kept;
    const std::size_t centred = centred_first(editor);
    if (shows_cursor_well(editor, centred, view_from(editor, centred, false))) return centred;
    // A few cells only: the character before the cursor and the cursor.
    return cluster_before(editor, editor.cursor);
}

// ---- the bytes that bring the terminal up to date ----

void append_number(std::string& out, const char* format, int number) {
    char sequence[32];
    std::snprintf(sequence, sizeof sequence, format, number);
    out += sequence;
}

// Moves the terminal's cursor to a cell of the line's rows, by rows and
// columns from where it stands, never by a line feed: the screen never
// scrolls.
void move_to(LineEditor& editor, int cell, std::string& out) {
    if (cell == editor.terminal_cell && !editor.terminal_wrapping) return;
    const int columns = editor.columns;
    const int from_row = editor.terminal_cell / columns, from_column = editor.terminal_cell % columns;
    const int to_row = cell / columns, to_column = cell % columns;
    if (to_row < from_row) append_number(out, "\x1b[%dA", from_row - to_row);
    if (to_row > from_row) append_number(out, "\x1b[%dB", to_row - from_row);
    constexpr int short_step = 4;
    if (to_row == from_row && !editor.terminal_wrapping && from_column > to_column &&
        from_column - to_column <= short_step) {
        out.append(static_cast<std::size_t>(from_column - to_column), '\b');
    } else if (to_column != from_column || editor.terminal_wrapping) {
        append_number(out, "\x1b[%dG", to_column + 1);
    }
    editor.terminal_cell = cell;
    editor.terminal_wrapping = false;
}

// The bytes that show the cells [first, last]: a blank as a space, a wide
// character once.
void append_cells(const std::vector<LineCell>& cells, int first, int last, std::string& out) {
    for (int cell = first; cell <= last; ++cell) {
        const LineCell& shown = cells[static_cast<std::size_t>(cell)];
        if (shown.right_half) continue;
        out += shown.shown.empty() ? std::string_view(" ") : std::string_view(shown.shown);
    }
}

// Where the terminal's cursor stands once the cell `last` was written: on
// the next cell, or past the row's end when `last` ends a row.
void stand_after(LineEditor& editor, int last) {
    const int next = last + 1;
    editor.terminal_wrapping = next % editor.columns == 0;
    editor.terminal_cell = editor.terminal_wrapping ? last : next;
}

// Writes the cells [first, last] of one row as they are in `cells`.
void write_cells(LineEditor& editor, const std::vector<LineCell>& cells, int first, int last, std::string& out) {
    move_to(editor, first, out);
    append_cells(cells, first, last, out);
    stand_after(editor, last);
}

bool either_is_right_half(const LineEditor& editor, const std::vector<LineCell>& cells, int cell) {
    const auto at = static_cast<std::size_t>(cell);
    return editor.screen[at].right_half || cells[at].right_half;
}

// Sends the cells that differ from what the terminal shows, row by row;
// a wide character is always written whole.
void update_screen(LineEditor& editor, std::vector<LineCell> cells, std::string& out) {
    const int columns = editor.columns;
    for (int row = 0; row < editor.rows; ++row) {
        const int row_start = row * columns, row_end = row_start + columns;
        int first = row_start;
        while (first < row_end && editor.screen[static_cast<std::size_t>(first)] == cells[static_cast<std::size_t>(first)])
            ++first;
        if (first == row_end) continue;
        int last = row_end - 1;
        while (editor.screen[static_cast<std::size_t>(last)] == cells[static_cast<std::size_t>(last)]) --last;
        while (first > row_start && either_is_right_half(editor, cells, first)) --first;
        while (last + 1 < row_end && either_is_right_half(editor, cells, last + 1)) ++last;
        write_cells(editor, cells, first, last, out);
    }
    editor.screen = std::move(cells);
}

void show(LineEditor& editor, std::string& out) {
    if (!editor.on_screen) return;
    editor.view_first = choose_first(editor);
    View view = view_from(editor, editor.view_first, true);
    update_screen(editor, std::move(view.cells), out);
    if (view.cursor_cell >= 0) move_to(editor, view.cursor_cell, out);
}

// The last cell that shows something, -1 when none does.
int last_shown_cell(const LineEditor& editor) {
    for (int cell = area_cells(editor) - 1; cell >= 0; --cell) {
        const LineCell& shown = editor.screen[static_cast<std::size_t>(cell)];
        if (!shown.shown.empty() || shown.right_half) return cell;
    }
    return -1;
}

// The rows a line of the editor's capacity can fill from its start: a
// character takes at most two cells, and '<' and '>' one each. The rows
// below stay untouched, so that a line's memory never grows with a tall
// window.
int rows_needed(const LineEditor& editor, int columns, int start_column) {
    constexpr std::size_t most_cells = 1 << 22;
    const std::size_t cells =
        std::min(editor.capacity, most_cells) * 2 + static_cast<std::size_t>(start_column) + 2;
    return static_cast<int>(cells / static_cast<std::size_t>(columns)) + 1;
}

void place_start(LineEditor& editor, int columns, int rows, int start_column) {
    // The window's size as the terminal layer bounds it, whoever calls.
    editor.columns = std::clamp(columns, 2, largest_side);
    editor.rows = std::clamp(rows, 1, largest_side);
    editor.start_column = std::clamp(start_column, 0, editor.columns);
    editor.rows = std::min(editor.rows, rows_needed(editor, editor.columns, editor.start_column));
    editor.screen.assign(static_cast<std::size_t>(area_cells(editor)), LineCell{});
    // A prompt that filled its row leaves the cursor past the row's end.
    editor.terminal_wrapping = editor.start_column == editor.columns;
    editor.terminal_cell = editor.terminal_wrapping ? editor.columns - 1 : editor.start_column;
}

}  // namespace

LineEditor make_line_editor(std::size_t capacity, int columns, int rows, int start_column, bool bell) {
    LineEditor editor;
    editor.capacity = capacity;
    editor.bell = bell;
    place_start(editor, columns, rows, start_column);
    return editor;
}

bool line_editor_key(LineEditor& editor, std::int16_t code, std::string& echo) {
    if (editor.scan_code_next) {
        editor.scan_code_next = false;
        extended_key(editor, code);
        show(editor, echo);
        return false;
    }
    if (code == 0 || code == enter || (code > 0 && code < 0x20) || code == 0x7F) insert_partial_as_stray(editor);
    if (code == 0) {
        editor.scan_code_next = true;
        show(editor, echo);
        return false;
    }
    if (code == enter) return true;
    if (!editing_key(editor, code) && code > 0 && code <= 0xFF) {
        const bool was_full = editor.full;
        take_byte(editor, static_cast<unsigned char>(code));
        if (editor.full && !was_full && editor.bell) echo += '\a';
    }
    show(editor, echo);
    return false;
}

void line_editor_byte(LineEditor& editor, unsigned char byte, std::string& echo) {
    take_byte(editor, byte);
    show(editor, echo);
}

std::string line_editor_finish(LineEditor& editor, std::string& echo) {
    insert_partial_as_stray(editor);
    show(editor, echo);
    if (editor.on_screen) {
        const int last = last_shown_cell(editor);
        if (last >= 0) {
            move_to(editor, last, echo);
        } else {
            move_to(editor, std::min(editor.start_column, editor.columns - 1), echo);
        }
    }
    return editor.text;
}

std::string line_editor_redraw(LineEditor& editor, int columns, int rows, int start_column) {
    place_start(editor, columns, rows, start_column);
    if (!editor.on_screen) return {};
    editor.view_first = choose_first(editor);
    View view = view_from(editor, editor.view_first, true);
    editor.screen = std::move(view.cells);
    std::string out = line_editor_shown_text(editor);
    const int last = last_shown_cell(editor);
    if (last >= 0) stand_after(editor, last);
    if (view.cursor_cell >= 0) move_to(editor, view.cursor_cell, out);
    return out;
}

std::string line_editor_shown_text(const LineEditor& editor) {
    std::string out;
    append_cells(editor.screen, editor.start_column, last_shown_cell(editor), out);
    return out;
}

ScreenPlace place_after(std::string_view text, int columns, int rows) {
    columns = std::max(columns, 2);
    rows = std::max(rows, 1);
    int row = 0, column = 0;
    const int last = columns - 1, bottom = rows - 1;
    auto next_row = [&] { row = std::min(row + 1, bottom); };  // at the bottom the screen scrolls
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            next_row();
            column = 0;
        } else if (byte == '\r') {
            column = 0;
        } else if (byte == '\b') {
            column = std::max(std::min(column, last) - 1, 0);
        } else if (byte == '\t') {
            column = std::min((std::min(column, last) / 8 + 1) * 8, last);
        } else if (byte == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
            // A control sequence: parameters, then the final byte.
            std::size_t end = i + 2;
            while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
            if (end == text.size()) break;
            const std::string_view params = text.substr(i + 2, end - i - 2);
            auto number = [&](std::size_t field) {
                std::size_t from = 0;
                for (std::size_t f = 0; f < field && from != std::string_view::npos; ++f) {
                    from = params.find(';', from);
                    if (from != std::string_view::npos) ++from;
                }
                if (from == std::string_view::npos) return 1;
                int value = 0;
                for (std::size_t k = from; k < params.size() && params[k] >= '0' && params[k] <= '9'; ++k)
                    value = std::min(value * 10 + (params[k] - '0'), 10000);
                return std::max(value, 1);
            };
            switch (text[end]) {
            case 'H': case 'f':
                row = std::min(number(0) - 1, bottom);
                column = std::min(number(1) - 1, last);
                break;
            case 'G': column = std::min(number(0) - 1, last); break;
            case 'C': column = std::min(std::min(column, last) + number(0), last); break;
            case 'D': column = std::max(std::min(column, last) - number(0), 0); break;
            case 'A': row = std::max(row - number(0), 0); column = std::min(column, last); break;
            case 'B': row = std::min(row + number(0), bottom); column = std::min(column, last); break;
            default: break;
            }
            i = end + 1;
            continue;
        } else if (byte == 0x1B) {
            i += 2;  // ESC and one byte (a save or restore of the cursor, say)
            continue;
        } else if (byte >= 0x20 && byte != 0x7F) {
            const std::size_t length = utf8_char_length(text, i);
            const int width = length == 0 ? 1 : char_cells(utf8_decode(text, i, length));
            if (width > 0 && column + width > columns) {
                next_row();
                column = 0;
            }
            column += width;
            i += length == 0 ? 1 : length;
            continue;
        }
        ++i;
    }
    return ScreenPlace{row, column};
}

}  // namespace platform
