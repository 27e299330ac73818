// The line editor: any keys at any width, start column and capacity. The
// stored line stays within its capacity, holds no control byte, and its
// characters account for every byte of it; the cursor stays on the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/line_editor.h"

namespace {

void check(const platform::LineEditor& editor) {
    if (editor.text.size() > editor.capacity) std::abort();
    std::size_t bytes = 0;
    for (const platform::LineGlyph& glyph : editor.glyphs) {
        if (glyph.offset != bytes) std::abort();
        bytes += glyph.bytes;
    }
    if (bytes != editor.text.size()) std::abort();
    for (char c : editor.text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) std::abort();
    }
    if (editor.cursor.column < 0 || editor.cursor.column > editor.columns || editor.cursor.row < 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int columns = 2 + data[0] % 120;
    const int start = data[1] % (columns + 1);
    const std::size_t capacity = data[2];
    platform::LineEditor editor = platform::make_line_editor(capacity, columns, start, (data[0] & 0x80) != 0);
    std::string echo;
    for (std::size_t i = 3; i < size; ++i) {
        // 0xFF now and then asks for a redraw at another width.
        if (data[i] == 0xFF && i + 1 < size) {
            platform::line_editor_redraw(editor, 2 + data[i + 1] % 120, data[i + 1] % 7);
            ++i;
        } else if (platform::line_editor_key(editor, data[i], echo)) {
            break;
        }
        check(editor);
    }
    platform::line_editor_finish(editor, echo);
    check(editor);
    return 0;
}
