// Reads a PNG file back into a canvas with libpng, for checking snapshots.
#pragma once

#include <string>

#include "platform/graphics.h"

namespace testsupport {

// Black (0) is the background, white (255) the drawing colour; any other
// grey, a colour image or an unreadable file fails the current test and
// gives an empty canvas.
platform::Canvas read_png(const std::string& path);

}  // namespace testsupport
