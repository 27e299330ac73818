// A file name on the screen, for any bytes: the printed form holds only
// valid UTF-8 and no control character, and the grid form fits its 15 cells
// and is the start of the printed one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commands/file_dialog.h"
#include "platform/utf8.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

std::size_t cells_of(const std::string& text) {
    std::size_t cells = 0;
    for (const platform::ShownChar& c : platform::shown_chars(text)) cells += static_cast<std::size_t>(c.cells);
    return cells;
}

void check_printable(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = platform::utf8_char_length(text, at);
        check(length != 0);
        const auto lead = static_cast<unsigned char>(text[at]);
        check(lead >= 0x20 && lead != 0x7F);
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
        check(!(lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0));
        at += length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string printable = platform::printable_name(name);
    check_printable(printable);
    check(platform::printable_name(printable) == printable);

    const std::string shown = commands::grid_name(name);
    check_printable(shown);
    const std::size_t width = cells_of(name);
    if (width <= 15) {
        check(shown == printable);
    } else {
        check(cells_of(shown) == 15 && shown.back() == '~');
        std::string kept = shown.substr(0, shown.size() - 1);
        if (!kept.empty() && kept.back() == ' ' && printable.compare(0, kept.size(), kept) != 0) {
            kept.pop_back();  // the blank where a wide character was cut
        }
        check(printable.compare(0, kept.size(), kept) == 0);
    }
    return 0;
}
