#include "platform/video.h"

#include <algorithm>
#include <cstdio>

#include "platform/terminal.h"
#include "platform/utf8.h"

namespace platform {
namespace {

struct VideoState {
    VideoCell cells[video_rows][video_columns];
    int cursor_row = -1;      // where the terminal's cursor stands, -1 unknown
    int cursor_column = -1;
    int attribute = -1;       // the attribute the terminal draws with, -1 unknown
    int screen_rows = video_rows;       // the part of the grid the terminal shows
    int screen_columns = video_columns;
    bool cursor_hidden = false;
    bool pen_changed = false;           // the last attribute sent was not normal
};

VideoState video;

// 07h is normal and 70h reverse video; other attributes map to the nearest
// SGR: a light background is reverse, bit 3 is bold.
const char* sgr_for(std::uint8_t attribute) {
    bool reverse = (attribute & 0x70) != 0 && (attribute & 0x07) == 0;
    bool bold = (attribute & 0x08) != 0;
    if (reverse) return bold ? "\x1b[0;1;7m" : "\x1b[0;7m";
    return bold ? "\x1b[0;1m" : "\x1b[0m";
}

void send_cell(int row, int column) {
    if (row >= video.screen_rows || column >= video.screen_columns) {
        video.cursor_row = -1;  // the terminal would have put it at its edge
        return;
    }
    std::string out;
    if (video.cursor_row != row || video.cursor_column != column) {
        char move[32];
        std::snprintf(move, sizeof move, "\x1b[%d;%dH", row + 1, column + 1);
        out += move;
    }
    const VideoCell& cell = video.cells[row][column];
    if (video.attribute != cell.attribute) {
        out += sgr_for(cell.attribute);
        video.attribute = cell.attribute;
        video.pen_changed = cell.attribute != 0x07;
    }
    out += utf8_encode(cell.character == 0 ? U' ' : cell.character);
    video.cursor_row = row;
    video.cursor_column = column + 1 < video.screen_columns ? column + 1 : -1;
    write_raw(out);
}

bool inside(int row, int column) {
    return row >= 0 && row < video_rows && column >= 0 && column < video_columns;
}

}  // namespace

void video_write_cell(int row, int column, char32_t character, std::uint8_t attribute) {
    if (!inside(row, column)) return;
    video.cells[row][column] = VideoCell{character, attribute};
    send_cell(row, column);
}

void video_set_attribute(int row, int column, std::uint8_t attribute) {
    if (!inside(row, column)) return;
    VideoCell& cell = video.cells[row][column];
    if (cell.attribute == attribute) return;
    cell.attribute = attribute;
    send_cell(row, column);
}

VideoCell video_read_cell(int row, int column) {
    if (!inside(row, column)) return VideoCell{0, 0};
    return video.cells[row][column];
}

void video_blank() {
    for (auto& row : video.cells) {
        for (VideoCell& cell : row) cell = VideoCell{};
    }
}

void video_repaint() {
    video_forget_cursor();
    for (int row = 0; row < video_rows; ++row) {
        for (int column = 0; column < video_columns; ++column) {
            const VideoCell& cell = video.cells[row][column];
            if (cell.character != U' ' || cell.attribute != 0x07) send_cell(row, column);
        }
    }
    write_raw("\x1b[0m");
    video.attribute = 0x07;
    video.pen_changed = false;
    if (video.cursor_hidden) write_raw("\x1b[?25l");
}

void video_set_screen_size(int columns, int rows) {
    video.screen_columns = std::clamp(columns, 1, video_columns);
    video.screen_rows = std::clamp(rows, 1, video_rows);
    video_forget_cursor();
}

void video_end_cells() {
    if (!video.pen_changed) return;
    write_raw("\x1b[0m");
    video.attribute = 0x07;
    video.pen_changed = false;
}

void video_forget_cursor() {
    video.cursor_row = -1;
    video.cursor_column = -1;
    video.attribute = -1;
}

void cursor_visible(bool visible) {
    video.cursor_hidden = !visible;
    write_raw(visible ? "\x1b[?25h" : "\x1b[?25l");
}

std::u32string video_text(std::string_view utf8) {
    std::u32string text;
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                           : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F
                                                                                 : lead & 0x07;
        bool valid = length != 0 && i + length <= utf8.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Reject overlong forms, surrogates and values past Unicode.
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && c >= smallest[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        if (!valid) {
            text.push_back(U'?');
            ++i;
            continue;
        }
        text.push_back(c < 0x20 || c == 0x7F ? U'?' : c);
        i += length;
    }
    return text;
}

}  // namespace platform
