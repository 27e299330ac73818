#include "platform/video.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/output_buffer.h"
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

// The cells a character covers on the screen: two for the left half of a
// wide one.
int covered_cells(int row, int column) {
    bool wide = column + 1 < video_columns &&
                video.cells[row][column + 1].character == wide_right_half;
    return wide ? 2 : 1;
}

void send_cell(int row, int column) {
    if (row >= video.screen_rows || column >= video.screen_columns) {
        video.cursor_row = -1;  // the terminal would have put it at its edge
        return;
    }
    const VideoCell& cell = video.cells[row][column];
    if (cell.character == wide_right_half) return;  // its left half draws it
    std::string out;
    if (video.cursor_row != row || video.cursor_column != column) {
        char move[32];
        std::snprintf(move, sizeof move, "\x1b[%d;%dH", row + 1, column + 1);
        out += move;
    }
    if (video.attribute != cell.attribute) {
        out += sgr_for(cell.attribute);
        video.attribute = cell.attribute;
        video.pen_changed = cell.attribute != 0x07;
    }
    out += utf8_encode(cell.character == 0 ? U' ' : cell.character);
    for (char32_t mark : cell.marks) {
        if (mark != 0) out += utf8_encode(mark);
    }
    const int next = column + covered_cells(row, column);
    video.cursor_row = row;
    video.cursor_column = next < video.screen_columns ? next : -1;
    write_raw(out);
}

bool inside(int row, int column) {
    return row >= 0 && row < video_rows && column >= 0 && column < video_columns;
}

// Writing over either half of a wide character blanks the other half, as
// the terminal does.
void separate_from_wide_neighbour(int row, int column) {
    VideoCell* cells = video.cells[row];
    if (cells[column].character == wide_right_half && column > 0) {
        cells[column - 1].character = U' ';
    }
    if (column + 1 < video_columns && cells[column + 1].character == wide_right_half) {
        cells[column + 1].character = U' ';
    }
}

void store_cell(int row, int column, const VideoCell& cell) {
    separate_from_wide_neighbour(row, column);
    video.cells[row][column] = cell;
}

// The text's cells: a wide character and its right half, marks over the
// character they follow (as many as a cell holds).
std::vector<VideoCell> text_cells(std::string_view utf8, std::uint8_t attribute) {
    std::vector<VideoCell> cells;
    for (const ShownChar& c : shown_chars(utf8)) {
        if (c.cells == 0) {
            if (cells.empty()) continue;  // shown_chars never starts with a mark
            VideoCell& base = cells[cells.size() - (cells.back().character == wide_right_half ? 2 : 1)];
            for (char32_t& mark : base.marks) {
                if (mark == 0) {
                    mark = c.character;
                    break;
                }
            }
            continue;
        }
        cells.push_back(VideoCell{c.character, attribute});
        if (c.cells == 2) cells.push_back(VideoCell{wide_right_half, attribute});
    }
    return cells;
}

}  // namespace

void video_write_cell(int row, int column, char32_t character, std::uint8_t attribute) {
    if (!inside(row, column)) return;
    store_cell(row, column, VideoCell{character, attribute});
    send_cell(row, column);
}

int video_write_text(int row, int column, std::string_view utf8, std::uint8_t attribute) {
    const std::vector<VideoCell> cells = text_cells(utf8, attribute);
    for (std::size_t i = 0; i < cells.size(); ++i, ++column) {
        if (!inside(row, column)) continue;
        const bool wide = i + 1 < cells.size() && cells[i + 1].character == wide_right_half;
        if (wide && column + 1 >= video_columns) {
            store_cell(row, column, VideoCell{U'?', attribute});
        } else if (wide) {
            separate_from_wide_neighbour(row, column);
            separate_from_wide_neighbour(row, column + 1);
            video.cells[row][column] = cells[i];
            video.cells[row][column + 1] = cells[i + 1];
        } else if (cells[i].character != wide_right_half) {
            store_cell(row, column, cells[i]);
        }
        send_cell(row, column);
    }
    return column;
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
            if (cell.character != U' ' || cell.attribute != 0x07 || cell.marks[0] != 0) {
                send_cell(row, column);
            }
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

}  // namespace platform
