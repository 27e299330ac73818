/*
 * Queries the terminal on standard output and the environment afresh on each call, keeping no
 * state between calls.
 */
#include "cli/picture_output.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace cli {

OutputWindow output_window() {
    OutputWindow window;
    winsize size{};
    // Needs two rows, so that at least one is left after the prompt's is taken off.
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 1) {
        window.cells = {size.ws_col, size.ws_row - 1};
        if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
            window.pixel_width = size.ws_xpixel;
            // Multiplied before dividing, as integer division drops fractions: 480 pixels over 24
            // rows give 480 * 23 / 24 = 460.
            window.pixel_height = size.ws_ypixel * (size.ws_row - 1) / size.ws_row;
        }
    }
    return window;
}

output::ColourDepth output_colour_depth() {
    return output::colour_depth(::isatty(STDOUT_FILENO) != 0, std::getenv("TERM"), std::getenv("COLORTERM"),
                                std::getenv("NO_COLOR"));
}

bool sixel_asked() {
    const char* graphics = std::getenv("KORVANE_GRAPHICS");
    // Unset is tested first, since a string_view must not be built from null.
    return graphics != nullptr && std::string_view(graphics) == "sixel";
}

}  // namespace cli
