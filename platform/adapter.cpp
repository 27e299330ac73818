/*
 * Looks up the adapter code named in the environment, ignoring case, in a fixed table, and
 * otherwise decides by whether standard output is a terminal.
 */
#include "platform/adapter.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

std::int16_t video_adapter_code() {
    struct Name {
        const char* name;
        std::int16_t code;
    };
    static constexpr Name names[] = {{"vga", adapter::vga},   {"ega", adapter::ega},
                                     {"cga", adapter::cga},   {"hercules", adapter::hercules},
                                     {"mcga", adapter::mcga}, {"mono", adapter::mono}};
    if (const char* setting = std::getenv("KORVANE_ADAPTER")) {
        for (const Name& entry : names) {
            if (strcasecmp(setting, entry.name) == 0) return entry.code;
        }
    }
    // Reached when the variable is unset or matches no name in the table.
    return isatty(STDOUT_FILENO) ? adapter::vga : adapter::mono;
}

}  // namespace platform
