// The line editor: any keys at any width, height, start column and
// capacity. The stored line stays within its capacity, holds no control
// byte, and its characters account for every byte of it. Where the keys
// come from a set of characters whose widths every terminal agrees on, the
// screen the echo of every key built (in a terminal emulator) is also the
// screen drawn anew from the line, the prompt before it is never touched,
// and the cursor stands on the line's rows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line_editor.h"
#include "support/emulated_screen.h"

namespace {

using testsupport::EmulatedScreen;

[[noreturn]] void fail(const char* why, const std::string& detail = {}) {
    std::fprintf(stderr, "line editor: %s\n%s\n", why, detail.c_str());
    std::abort();
}

void check_line(const platform::LineEditor& editor) {
    if (editor.text.size() > editor.capacity) std::abort();
    std::size_t bytes = 0;
    for (const platform::LineGlyph& glyph : editor.glyphs) {
        if (glyph.offset != bytes) std::abort();
        bytes += glyph.bytes;
    }
    if (bytes != editor.text.size()) std::abort();
    if (editor.cursor > editor.glyphs.size()) std::abort();
    for (char c : editor.text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) std::abort();
    }
}

// Keys as the key decoder hands them over: a byte of text or an editing
// key, an extended key as 0 and its scan code.
constexpr std::string_view keys[] = {
    "a", "b", " ", "x", "\xc3\xa9", "\xcc\x81", "\xcc\x88", "\xe4\xb8\xad", "\xea\xb0\x80", "\xff", "\xc2\x9b", "\x1b",
    "\t", "\b", "\x15", "\x17", "\x01", "\x05", std::string_view("\0K", 2), std::string_view("\0M", 2),
    std::string_view("\0G", 2), std::string_view("\0O", 2), std::string_view("\0S", 2), std::string_view("\0H", 2),
};
constexpr std::size_t key_count = sizeof keys / sizeof keys[0];

struct Screen {
    int columns;
    int rows;        // the screen's
    int prompt_row;
    int start_column;
    int line_rows() const { return rows - prompt_row; }
    std::string prompt() const {
        return "\x1b[" + std::to_string(prompt_row + 1) + ";1H" + std::string(static_cast<std::size_t>(start_column), 'P');
    }
};

Screen screen_from(std::uint8_t a, std::uint8_t b) {
    Screen s;
    s.columns = 4 + a % 60;
    s.rows = 1 + b % 6;
    s.prompt_row = (b / 6) % s.rows;
    s.start_column = (a / 60) * s.columns / 4;
    return s;
}

void check_screen(const EmulatedScreen& echoed, const platform::LineEditor& editor, const Screen& s) {
    static std::unique_ptr<EmulatedScreen> kept;
    if (!kept || kept->rows != s.rows || kept->columns != s.columns) kept = std::make_unique<EmulatedScreen>(s.rows, s.columns);
    EmulatedScreen& fresh = *kept;
    fresh.reset();
    fresh.feed(s.prompt());
    platform::LineEditor copy = editor;
    fresh.feed(platform::line_editor_redraw(copy, s.columns, s.line_rows(), s.start_column));
    if (fresh.text() != echoed.text()) fail("the echo and a redraw differ", echoed.text() + "--\n" + fresh.text());
    for (int column = 0; column < s.start_column && column < s.columns; ++column)
        if (echoed.cell(s.prompt_row, column) != "P") fail("the prompt was written over", echoed.text());
    if (echoed.cursor_row() < s.prompt_row) fail("the cursor left the line's rows");
    // With room for a few characters the cursor is shown where drawing anew puts it.
    if ((s.line_rows() * s.columns - s.start_column) >= 8 &&
        (fresh.cursor_row() != echoed.cursor_row() || fresh.cursor_column() != echoed.cursor_column()))
        fail("the cursor stands elsewhere than in a redraw",
             std::to_string(echoed.cursor_row()) + "," + std::to_string(echoed.cursor_column()) + " against " +
                 std::to_string(fresh.cursor_row()) + "," + std::to_string(fresh.cursor_column()));
}

// Raw key codes, checked for the line alone.
void raw_keys(const std::uint8_t* data, std::size_t size) {
    const int columns = 2 + data[0] % 120;
    platform::LineEditor editor =
        platform::make_line_editor(data[2], columns, 1 + data[1] % 5, data[1] % (columns + 1), false);
    std::string echo;
    for (std::size_t i = 3; i < size; ++i) {
        if (data[i] == 0xFF && i + 1 < size) {
            platform::line_editor_redraw(editor, 2 + data[i + 1] % 120, 1 + data[i + 1] % 4, data[i + 1] % 7);
            ++i;
        } else if (platform::line_editor_key(editor, data[i], echo)) {
            break;
        }
        check_line(editor);
    }
    platform::line_editor_finish(editor, echo);
    check_line(editor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    if (data[3] & 0x80) {
        raw_keys(data, size);
        return 0;
    }
    Screen s = screen_from(data[0], data[1]);
    const std::size_t capacity = 1 + data[2] * 4u;
    auto echoed = std::make_unique<EmulatedScreen>(s.rows, s.columns);
    echoed->feed(s.prompt());
    platform::LineEditor editor =
        platform::make_line_editor(capacity, s.columns, s.line_rows(), s.start_column, false);
    // The cursor goes to where the first character will stand.
    echoed->feed(platform::line_editor_redraw(editor, s.columns, s.line_rows(), s.start_column));
    for (std::size_t i = 4; i < size; ++i) {
        std::string echo;
        if (data[i] >= 0xF0 && i + 2 < size) {
            // A repaint at another size: the screen blanked, the prompt and the line drawn anew.
            s = screen_from(data[i + 1], data[i + 2]);
            i += 2;
            echoed = std::make_unique<EmulatedScreen>(s.rows, s.columns);
            echoed->feed(s.prompt());
            echoed->feed(platform::line_editor_redraw(editor, s.columns, s.line_rows(), s.start_column));
        } else if (data[i] >= 0xC0) {
            // A run of plain text, as a paste brings it.
            for (int k = 0; k < (data[i] & 0x3F); ++k) platform::line_editor_key(editor, 'a' + k % 26, echo);
        } else {
            const std::string_view key = keys[data[i] % key_count];
            for (char code : key) platform::line_editor_key(editor, static_cast<unsigned char>(code), echo);
        }
        echoed->feed(echo);
        check_line(editor);
        check_screen(*echoed, editor, s);
    }
    return 0;
}
