// Small UTF-8 helpers shared by the terminal, the video grid and line input.
#pragma once

#include <string>

namespace platform {

// The UTF-8 bytes of one character.
std::string utf8_encode(char32_t character);
// A line cut at its capacity may not end inside a character: drops an
// incomplete last character.
void utf8_trim_partial(std::string& text);

}  // namespace platform
