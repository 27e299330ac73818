/*
 * Reads the environment afresh on each call, looks the trimmed text up in a table, and falls back
 * on what standard output is when no entry matches.
 */
#include "platform/adapter.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

struct Name {
    const char* name;
    std::int16_t code;
};
constexpr Name names[] = {{"vga", adapter::vga},   {"ega", adapter::ega},
                          {"cga", adapter::cga},   {"hercules", adapter::hercules},
                          {"mcga", adapter::mcga}, {"mono", adapter::mono}};

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos) return {};
    // A non-blank exists by now, so the second search cannot fail: " vga " gives 3 - 1 + 1 = 3
    // characters.
    return text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
}

}  // namespace

AdapterSetting adapter_setting() {
    AdapterSetting setting;
    const char* value = std::getenv("KORVANE_ADAPTER");
    if (value == nullptr) return setting;
    // The copy ends in the NUL strcasecmp needs, right after the trimmed text.
    const std::string text(trimmed(value));
    if (text.empty()) return setting;
    for (const Name& entry : names) {
        if (strcasecmp(text.c_str(), entry.name) == 0) {
            setting.code = entry.code;
            return setting;
        }
    }
    // The code stays empty, so video_adapter_code falls back as for an unset variable.
    setting.unknown = text;
    return setting;
}

// Written out separately from the table, so a new adapter needs adding in both.
std::string adapter_names() { return "vga, ega, cga, hercules, mcga or mono"; }

std::int16_t video_adapter_code() {
    const AdapterSetting setting = adapter_setting();
    if (setting.code) return *setting.code;
    return isatty(STDOUT_FILENO) ? adapter::vga : adapter::mono;
}

}  // namespace platform
