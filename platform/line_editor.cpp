#include "platform/line_editor.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/cell_width.h"
#include "platform/directory.h"
#include "platform/utf8.h"

namespace platform {
namespace {

constexpr std::int16_t enter = 13, backspace = 8, erase_line = 0x15, erase_word = 0x17;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// C1 controls, whether sent as UTF-8 or as single 8-bit bytes.
bool is_c1(char32_t c) { return c >= 0x80 && c <= 0x9F; }

int linear(const ScreenPlace& place, int columns) { return place.row * columns + place.column; }

// Where a glyph of `width` cells starts when the cursor stands at `cursor`;
// the cursor moves past it. A glyph that does not fit goes to the next row.
ScreenPlace place_glyph(ScreenPlace& cursor, int width, int columns) {
    if (cursor.column + width > columns) cursor = ScreenPlace{cursor.row + 1, 0};
    ScreenPlace start = cursor;
    cursor.column += width;
    return start;
}

// Cursor movement from `from` to `to` (a cell, never the place past a row's end).
void move_cursor(std::string& echo, const ScreenPlace& from, const ScreenPlace& to, int columns) {
    constexpr int short_step = 4;
    if (from.row == to.row && from.column < columns && from.column >= to.column &&
        from.column - to.column <= short_step) {
        echo.append(static_cast<std::size_t>(from.column - to.column), '\b');
        return;
    }
    char move[32];
    if (from.row > to.row) {
        std::snprintf(move, sizeof move, "\x1b[%dA", from.row - to.row);
        echo += move;
    }
    std::snprintf(move, sizeof move, "\x1b[%dG", to.column + 1);
    echo += move;
}

// Blanks every cell from glyph `first` to the cursor and leaves the cursor
// where that glyph began; the text loses those glyphs.
void erase_from(LineEditor& editor, std::size_t first, std::string& echo) {
    editor.partial.clear();
    if (first >= editor.glyphs.size()) return;
    const int columns = editor.columns;
    ScreenPlace target = editor.glyphs[first].place;
    if (target.column >= columns) target = ScreenPlace{target.row + 1, 0};
    const int cells = linear(editor.cursor, columns) - linear(target, columns);
    if (cells > 0) {
        move_cursor(echo, editor.cursor, target, columns);
        echo.append(static_cast<std::size_t>(cells), ' ');
        const int last = linear(target, columns) + cells - 1;
        move_cursor(echo, ScreenPlace{last / columns, last % columns + 1}, target, columns);
    }
    editor.cursor = target;
    editor.text.resize(editor.glyphs[first].offset);
    editor.glyphs.resize(first);
    editor.full = false;
}

// The last character with its combining marks.
std::size_t last_cluster(const LineEditor& editor) {
    std::size_t k = editor.glyphs.size();
    if (k == 0) return 0;
    --k;
    while (k > 0 && editor.glyphs[k].width == 0) --k;
    return k;
}

// Blanks before the cursor, then the word before them.
std::size_t word_start(const LineEditor& editor) {
    auto blank = [&](std::size_t i) { return editor.glyphs[i].shown == " "; };
    std::size_t k = editor.glyphs.size();
    while (k > 0 && blank(k - 1)) --k;
    while (k > 0 && !blank(k - 1)) --k;
    return k;
}

void store(LineEditor& editor, std::string_view bytes, std::string_view shown, int width,
           std::string& echo) {
    if (editor.full || editor.text.size() + bytes.size() > editor.capacity) {
        if (!editor.full && editor.bell) echo += '\a';
        editor.full = true;
        editor.cut = true;
        return;
    }
    LineGlyph glyph;
    glyph.offset = editor.text.size();
    glyph.bytes = bytes.size();
    glyph.shown = shown;
    glyph.width = width;
    glyph.place = width > 0 ? place_glyph(editor.cursor, width, editor.columns) : editor.cursor;
    editor.text += bytes;
    editor.glyphs.push_back(std::move(glyph));
    echo += shown;
}

// A byte that is no valid UTF-8: kept (a name may hold such bytes) and shown
// as '?', unless it is an 8-bit control.
void store_stray_byte(LineEditor& editor, unsigned char byte, std::string& echo) {
    if (is_c1(byte)) return;
    store(editor, std::string_view(reinterpret_cast<const char*>(&byte), 1), "?", 1, echo);
}

void store_partial_as_stray(LineEditor& editor, std::string& echo) {
    for (char stray : std::exchange(editor.partial, {}))
        store_stray_byte(editor, static_cast<unsigned char>(stray), echo);
}

void store_sequence(LineEditor& editor, const std::string& bytes, std::string& echo) {
    if (utf8_char_length(bytes, 0) != bytes.size()) {
        for (char byte : bytes) store_stray_byte(editor, static_cast<unsigned char>(byte), echo);
        return;
    }
    const char32_t c = utf8_decode(bytes, 0, bytes.size());
    if (is_c1(c)) return;
    store(editor, bytes, bytes, char_cells(c), echo);
}

}  // namespace

LineEditor make_line_editor(std::size_t capacity, int columns, int start_column, bool bell) {
    LineEditor editor;
    editor.capacity = capacity;
    editor.bell = bell;
    editor.columns = std::max(columns, 2);
    editor.start = ScreenPlace{0, std::clamp(start_column, 0, editor.columns)};
    editor.cursor = editor.start;
    return editor;
}

bool line_editor_key(LineEditor& editor, std::int16_t code, std::string& echo) {
    if (editor.scan_code_next) {
        editor.scan_code_next = false;
        return false;
    }
    switch (code) {
    case 0: editor.scan_code_next = true; return false;
    case enter: return true;
    case backspace: erase_from(editor, last_cluster(editor), echo); return false;
    case erase_line: erase_from(editor, 0, echo); return false;
    case erase_word: erase_from(editor, word_start(editor), echo); return false;
    default: break;
    }
    if (code > 0 && code <= 0xFF) line_editor_byte(editor, static_cast<unsigned char>(code), echo);
    return false;
}

void line_editor_byte(LineEditor& editor, unsigned char byte, std::string& echo) {
    if (!editor.partial.empty()) {
        if (is_continuation(byte)) {
            editor.partial.push_back(static_cast<char>(byte));
            const auto lead = static_cast<unsigned char>(editor.partial[0]);
            if (editor.partial.size() == utf8_announced_length(lead)) {
                store_sequence(editor, std::exchange(editor.partial, {}), echo);
            }
            return;
        }
        store_partial_as_stray(editor, echo);
    }
    if (byte < 0x80) {
        if (byte < 0x20 || byte == 0x7F) return;  // control bytes never become text
        const char c = static_cast<char>(byte);
        store(editor, std::string_view(&c, 1), std::string_view(&c, 1), 1, echo);
        return;
    }
    if (utf8_announced_length(byte) > 1) {
        editor.partial.assign(1, static_cast<char>(byte));
        return;
    }
    store_stray_byte(editor, byte, echo);
}

std::string line_editor_finish(LineEditor& editor, std::string& echo) {
    store_partial_as_stray(editor, echo);
    return editor.text;
}

std::string line_editor_redraw(LineEditor& editor, int columns, int start_column) {
    editor.columns = std::max(columns, 2);
    editor.start = ScreenPlace{0, std::clamp(start_column, 0, editor.columns)};
    editor.cursor = editor.start;
    std::string out;
    for (LineGlyph& glyph : editor.glyphs) {
        glyph.place = glyph.width > 0 ? place_glyph(editor.cursor, glyph.width, editor.columns) : editor.cursor;
        out += glyph.shown;
    }
    return out;
}

int column_after(std::string_view text, int columns) {
    columns = std::max(columns, 2);
    int column = 0;
    const int last = columns - 1;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n' || byte == '\r') {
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
            case 'H': case 'f': column = std::min(number(1) - 1, last); break;
            case 'G': column = std::min(number(0) - 1, last); break;
            case 'C': column = std::min(std::min(column, last) + number(0), last); break;
            case 'D': column = std::max(std::min(column, last) - number(0), 0); break;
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
            if (width > 0 && column + width > columns) column = 0;
            column += width;
            i += length == 0 ? 1 : length;
            continue;
        }
        ++i;
    }
    return column;
}

}  // namespace platform
