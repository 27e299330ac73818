/*
 * Reads typed lines against a byte limit and refuses an overlong one whole; the path reader adds a
 * second length test after the bounded read.
 */
#include "console/typed_line.h"

#include "platform/directory.h"
#include "platform/terminal.h"

namespace console {
namespace {

void too_long(const char* what, std::size_t capacity) {
    platform::print("That %s is too long (at most %zu bytes).\n", what, capacity);
}

}  // namespace

std::optional<std::string> read_bounded_line(std::size_t capacity, const char* what,
                                             InputFrom from) {
    std::string line = read_line(capacity, from);
    // The reader keeps what fits and says when it dropped the rest.
    if (!platform::last_line_cut()) return line;
    too_long(what, capacity);
    return std::nullopt;
}

std::optional<std::string> read_path_line(std::size_t capacity, const char* what, InputFrom from) {
    std::optional<std::string> line = read_bounded_line(capacity, what, from);
    // A null line was already reported, so it skips this test. With capacity 10 and $HOME
    // "/home/ann", "~/abc" is 5 bytes typed but 13 expanded, and is refused.
    if (line && platform::expand_home(*line).size() > capacity) {
        too_long(what, capacity);
        return std::nullopt;
    }
    return line;
}

}  // namespace console
