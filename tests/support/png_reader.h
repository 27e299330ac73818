// Reads a PNG file back with libpng: a snapshot into a canvas, a plot's
// picture into its colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.h"

namespace testsupport {

// Black (0) is the background, white (255) the drawing colour; any other
// grey, a colour image or an unreadable file fails the current test and
// gives an empty canvas.
platform::Canvas read_png(const std::string& path);

// Any PNG as 8-bit RGB, row-major from the top left; an unreadable file
// fails the current test and gives an empty image.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // three bytes a pixel
    struct Colour {
        int r = 0, g = 0, b = 0;
    };
    Colour at(int x, int y) const;
};
RgbImage read_rgb_png(const std::string& path);
RgbImage read_rgb_png_bytes(std::string_view bytes);

}  // namespace testsupport
