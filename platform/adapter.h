// The graphics library's get-video-configuration answer: the adapter code
// from KORVANE_ADAPTER (vga, ega, cga, hercules, mcga, mono); by default vga
// when standard output is a terminal and mono otherwise.
#pragma once

#include <cstdint>

namespace platform {

namespace adapter {
constexpr std::int16_t mono = 1, cga = 2, ega = 4, vga = 8, mcga = 16, hercules = 32;
}

std::int16_t video_adapter_code();

}  // namespace platform
