// The graphics library's get-video-configuration answer: the adapter code
// from KORVANE_ADAPTER (vga, ega, cga, hercules, mcga, mono, in any case,
// blanks around it ignored); by default, where it is unset, empty or names
// no adapter, vga when standard output is a terminal and mono otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

namespace adapter {
constexpr std::int16_t mono = 1, cga = 2, ega = 4, vga = 8, mcga = 16, hercules = 32;
}

std::int16_t video_adapter_code();

// What KORVANE_ADAPTER says: nothing (unset, empty or blank), an adapter,
// or a value that names none, kept to be named in a message.
struct AdapterSetting {
    std::optional<std::int16_t> code;  // the adapter named
    std::string unknown;               // the value, trimmed, when it names none
};
AdapterSetting adapter_setting();

// "vga, ega, cga, hercules, mcga or mono", for a message.
std::string adapter_names();

}  // namespace platform
