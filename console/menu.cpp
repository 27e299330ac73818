#include "console/menu.h"

#include <cctype>

#include "console/input.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "platform/key_decoder.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace console {

std::int16_t menu_selection = 0;

namespace {

struct Layout {
    std::int16_t top_row, left_column, column_width, columns, row_step;
};

int item_row(const Layout& layout, std::int16_t index) {
    return layout.top_row + layout.row_step * (index / layout.columns);
}

int item_column(const Layout& layout, std::int16_t index) {
    return layout.left_column + layout.column_width * (index % layout.columns);
}

char32_t item_letter(std::int16_t index) {
    return index <= 25 ? static_cast<char32_t>(U'A' + index) : U'Z';
}

void draw_item(const Layout& layout, std::int16_t index, std::int16_t prefix_mode,
               const std::string& text, std::uint8_t attribute) {
    int row = item_row(layout, index);
    int column = item_column(layout, index);
    if (prefix_mode == prefix_letters) {
        platform::video_write_cell(row, column++, item_letter(index), attribute);
        platform::video_write_cell(row, column++, U' ', attribute);
    }
    column = platform::video_write_text(row, column, text, attribute);
    // The end cell: character 0, its attribute left as it was.
    platform::VideoCell end = platform::video_read_cell(row, column);
    platform::video_write_cell(row, column, 0, end.attribute);
}

void recolor(const Layout& layout, std::int16_t index, std::uint8_t attribute) {
    recolor_item(index, layout.top_row, layout.left_column, layout.column_width, layout.columns,
                 layout.row_step, attribute);
}

// Moves without wrapping around.
std::int16_t moved(std::int16_t selection, std::int16_t code, std::int16_t columns,
                   std::int16_t count) {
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

}  // namespace

std::int16_t menu_select(std::int16_t top_row, std::int16_t left_column, std::int16_t column_width,
                         std::int16_t columns, std::int16_t row_step, std::int16_t count,
                         std::int16_t prefix_mode, std::span<const std::string> items) {
    if (columns == 0) {
        menu_selection = row_step;
        return menu_selection;
    }
    if (menu_selection >= count || menu_selection < 0) menu_selection = 0;
    const Layout layout{top_row, left_column, column_width, columns, row_step};
    platform::cursor_visible(false);
    for (std::int16_t i = 0; i < count; ++i) {
        draw_item(layout, i, prefix_mode, items[static_cast<std::size_t>(i)],
                  i == menu_selection ? highlight_attr : normal_attr);
    }
    settle_input();
    for (;;) {
        std::int16_t code = read_menu_key();
        if (code == nav::enter) break;
        code = static_cast<std::int16_t>(std::toupper(static_cast<unsigned char>(code)));
        recolor(layout, menu_selection, normal_attr);
        menu_selection = moved(menu_selection, code, columns, count);
        recolor(layout, menu_selection, highlight_attr);
        if (prefix_mode == prefix_letters && code >= 'A' && code <= 'A' + count - 1) {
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

void menu_set_selection(std::int16_t index) { menu_select(0, 0, 0, 0, index, 0, 0, {}); }

std::int16_t read_menu_key() {
    for (;;) {
        std::int16_t code = nav::nothing;
        if (input_mode != 1 || platform::key_waiting()) {
            // One code at a time: an extended key's scan code is read next.
            code = platform::read_key();
            if (code == 0) code = read_arrow_key();
            flush_keyboard();  // a held key counts once, never as a backlog
        } else {
            code = menu_key_from_mouse();
        }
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

void recolor_item(std::int16_t index, std::int16_t top_row, std::int16_t left_column,
                  std::int16_t column_width, std::int16_t columns, std::int16_t row_step,
                  std::uint8_t attribute) {
    const Layout layout{top_row, left_column, column_width, columns, row_step};
    int row = item_row(layout, index);
    for (int column = item_column(layout, index);
         column < platform::video_columns && platform::video_read_cell(row, column).character != 0;
         ++column) {
        platform::video_set_attribute(row, column, attribute);
    }
}

}  // namespace console
