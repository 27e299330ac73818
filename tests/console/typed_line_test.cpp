// Lines for stores of a given size: taken whole or refused with a message,
// never cut, whatever character stands at the limit.
#include "console/typed_line.h"

#include <gtest/gtest.h>

#include <string>

#include "console/keyboard.h"
#include "support/console_script.h"
#include "support/scoped_env.h"

namespace {

const std::string e_acute = "\xC3\xA9";       // 2 bytes
const std::string ideograph = "\xE6\xB8\xAC";  // 3 bytes
const std::string emoji = "\xF0\x9F\x98\x80";  // 4 bytes

TEST(BoundedLine, TakenWholeOrRefusedAtTenBytes) {
    struct Case {
        std::string line;
        bool taken;
    };
    const Case cases[] = {
        {"", true},
        {"0123456789", true},
        {"01234567" + e_acute, true},      // 10 bytes
        {"0123456" + ideograph, true},     // 10 bytes
        {"012345" + emoji, true},          // 10 bytes
        {"name\xFF", true},                // stray bytes at the end are typed too
        {"name\xC3", true},
        {"0123456789a", false},
        {"012345678" + e_acute, false},    // the limit inside the last character
        {"01234567" + ideograph, false},
        {"0123456" + emoji, false},
        {"012345678" + emoji + "xyz", false},
        {std::string(5000, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        testsupport::ConsoleScript script(c.line + "\nnext\n");
        const auto line = console::read_bounded_line(10, "name");
        EXPECT_EQ(line.has_value(), c.taken);
        if (line) {
            EXPECT_EQ(*line, c.line);
        }
        EXPECT_EQ(script.output(), c.taken ? "" : "That name is too long (at most 10 bytes).\n");
        // The rest of a refused line is gone: the next read is the next line.
        EXPECT_EQ(console::read_line_keyboard(), "next");
    }
}

TEST(PathLine, MustFitWithHomeInPlaceOfTheTilde) {
    const testsupport::ScopedEnv home("HOME", "/a/home/of/19/bytes");
    testsupport::ConsoleScript script("~/x\n~/01234567890\n~\n/tmp/x\n");
    EXPECT_EQ(console::read_path_line(24, "path"), "~/x");
    EXPECT_EQ(console::read_path_line(24, "path"), std::nullopt);
    EXPECT_EQ(console::read_path_line(24, "path"), "~");
    EXPECT_EQ(console::read_path_line(24, "path"), "/tmp/x");
    EXPECT_EQ(script.output(), "That path is too long (at most 24 bytes).\n");
}

}  // namespace
