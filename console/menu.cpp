/*
 * Draws a grid of items into the video cells and moves a highlight over it until Enter or an
 * item's letter ends the choice. menu_select draws everything first, then loops: read_menu_key
 * gives a code, moved turns it into an index, and the old and new items are recolored. The grid
 * itself records where each text ends, by a zero character that draw_item writes and recolor_item
 * looks for. The selection outlives the call, so the next menu opens on the same index unless it
 * is set or out of range.
 */
#include "console/menu.h"

#include <cctype>
#include <utility>

#include "console/input.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "platform/key_decoder.h"
#include "platform/terminal.h"
#include "platform/utf8.h"
#include "platform/video.h"

namespace console {

std::int16_t menu_selection = 0;

namespace {

// The note the next menu shows.
std::string pending_note;

// Items fill the grid row by row: with 3 columns and a row step of 2, index 4 stands two rows
// below the top, in the second column.
int item_row(const MenuLayout& layout, std::int16_t index) {
    return layout.top_row + layout.row_step * (index / layout.columns);
}

int item_column(const MenuLayout& layout, std::int16_t index) {
    return layout.left_column + layout.column_width * (index % layout.columns);
}

// The letters run out at index 25, so later items show Z as well.
char32_t item_letter(std::int16_t index) {
    return index <= 25 ? static_cast<char32_t>(U'A' + index) : U'Z';
}

void draw_item(const MenuLayout& layout, std::int16_t index, const std::string& text, std::uint8_t attribute) {
    int row = item_row(layout, index);
    int column = item_column(layout, index);
    if (layout.prefix == Prefix::letters) {
        platform::video_write_cell(row, column++, item_letter(index), attribute);
        platform::video_write_cell(row, column++, U' ', attribute);
    }
    column = platform::video_write_text(row, column, text, attribute);
    // The end cell: character 0, its attribute left as it was.
    platform::VideoCell end = platform::video_read_cell(row, column);
    // recolor_item stops at this zero; without it the highlight would run on into whatever follows
    // in the row.
    platform::video_write_cell(row, column, 0, end.attribute);
}

void recolor(const MenuLayout& layout, std::int16_t index, std::uint8_t attribute) {
    recolor_item(index, layout, attribute);
}

// Moves without wrapping around.
std::int16_t moved(std::int16_t selection, std::int16_t code, std::int16_t columns,
                   std::int16_t count) {
    // A move that would leave the grid keeps the selection. With 3 columns and 7 items, down from
    // 5 stays because 8 is past the end, and right from 6 stays because there is no item 7.
    switch (code) {
    case nav::up:
        return selection >= columns ? static_cast<std::int16_t>(selection - columns) : selection;
    case nav::right:
        return (selection % columns) < columns - 1 && selection + 1 < count
                   ? static_cast<std::int16_t>(selection + 1)
                   : selection;
    case nav::down:
        return selection + columns < count ? static_cast<std::int16_t>(selection + columns)
                                           : selection;
    case nav::left:
        return (selection % columns) > 0 ? static_cast<std::int16_t>(selection - 1) : selection;
    default:
        return selection;
    }
}

// The note cut to the row: whole characters, '~' where it was cut.
std::string fitted_note(const std::string& note) {
    std::string fitted;
    int cells = 0;
    for (const platform::ShownChar& c : platform::shown_chars(note)) {
        // The last cell is held back for the '~', so a note that would fill the whole row is cut
        // too.
        if (cells + c.cells > platform::video_columns - 1) return fitted + "~";
        fitted += platform::utf8_encode(c.character);
        cells += c.cells;
    }
    return fitted;
}

// Shows the pending note; the cells it took (0 when none shows).
int show_note() {
    // The note is taken before the terminal check, so one that cannot be shown is dropped and does
    // not turn up in a later menu.
    const std::string note = std::exchange(pending_note, {});
    if (note.empty() || !platform::input_is_terminal()) return 0;
    // The text starts at column 0, so the end column returned is also the number of cells to
    // erase.
    return platform::video_write_text(note_row, 0, fitted_note(note), normal_attr);
}

void erase_note(int cells) {
    for (int column = 0; column < cells; ++column) platform::video_write_cell(note_row, column, U' ', normal_attr);
}

}  // namespace

void set_menu_note(std::string text) { pending_note = std::move(text); }

std::int16_t menu_select(const MenuLayout& layout, std::span<const std::string> items) {
    const auto count = static_cast<std::int16_t>(items.size());
    const std::int16_t columns = layout.columns;
    // The index may come from a longer menu.
    if (menu_selection >= count || menu_selection < 0) menu_selection = 0;
    platform::cursor_visible(false);
    for (std::int16_t i = 0; i < count; ++i) {
        draw_item(layout, i, items[static_cast<std::size_t>(i)], i == menu_selection ? highlight_attr : normal_attr);
    }
    int note_cells = show_note();
    // Keys typed ahead, or a button still held from the last choice, would otherwise choose here
    // unseen.
    settle_input();
    for (;;) {
        std::int16_t code = read_menu_key();
        // Erases once: the exchange leaves 0 cells for later passes. It stands before the Enter
        // test so that the note goes whichever key comes first.
        erase_note(std::exchange(note_cells, 0));
        if (code == nav::enter) break;
        // Lets 'b' choose item B; the navigation codes lie below the letters and pass unchanged.
        code = static_cast<std::int16_t>(std::toupper(static_cast<unsigned char>(code)));
        recolor(layout, menu_selection, normal_attr);
        menu_selection = moved(menu_selection, code, columns, count);
        recolor(layout, menu_selection, highlight_attr);
        // With 4 items, 'C' gives index 2 and ends the menu without Enter, while 'E' is ignored.
        if (layout.prefix == Prefix::letters && code >= 'A' && code <= 'A' + count - 1) {
            recolor(layout, menu_selection, normal_attr);
            menu_selection = static_cast<std::int16_t>(code - 'A');
            recolor(layout, menu_selection, highlight_attr);
            break;
        }
    }
    platform::cursor_visible(true);
    platform::flush_output();
    return menu_selection;
}

// The index is not checked here; menu_select does that against its own items.
std::int16_t menu_set_selection(std::int16_t index) {
    menu_selection = index;
    return menu_selection;
}

std::int16_t read_menu_key() {
    for (;;) {
        std::int16_t code = nav::nothing;
        // With the mouse in use, a waiting key still goes first.
        if (input_mode != 1 || platform::key_waiting()) {
            // One code at a time: an extended key's scan code is read next.
            code = platform::read_key();
            // Must come before the flush, which would discard the scan code.
            if (code == 0) code = read_arrow_key();
            flush_keyboard();  // a held key counts once, never as a backlog
        } else {
            code = menu_key_from_mouse();
        }
        // Only "nothing" polls again; a key without a role is returned and leaves the selection
        // alone.
        if (code != nav::nothing) return code;
    }
}

std::int16_t read_arrow_key() {
    switch (platform::read_key()) {
    case platform::scan::up: return nav::up;
    case platform::scan::left: return nav::left;
    case platform::scan::right: return nav::right;
    case platform::scan::down: return nav::down;
    default: return nav::no_role;
    }
}

// Changes attributes only, from the letter prefix to the zero that ends the text, or to the row's
// edge.
void recolor_item(std::int16_t index, const MenuLayout& layout, std::uint8_t attribute) {
    int row = item_row(layout, index);
    for (int column = item_column(layout, index);
         column < platform::video_columns && platform::video_read_cell(row, column).character != 0;
         ++column) {
        platform::video_set_attribute(row, column, attribute);
    }
}

}  // namespace console
