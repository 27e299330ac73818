// Typed lines at a real terminal: a line of any length keeps the prompt
// and the cursor in sight, and the cursor moves within the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/korvane.h"

namespace e2e {
namespace {

constexpr const char* path_prompt = "Enter new path, or <CR> to keep current path";
constexpr const char* pattern_prompt = "Enter file format for search, or <CR> to keep default";

testing::AssertionResult prompt_in_sight(PtySession& s) {
    if (!settle(s)) return testing::AssertionFailure() << "the program did not settle";
    if (row_text(s, 1).rfind(path_prompt, 0) != 0)
        return testing::AssertionFailure() << "the prompt is gone:\n" << screen_dump(s);
    return testing::AssertionSuccess();
}

// The 2,500-character line a user pastes: digits, so that a place in it
// shows which part is on the screen.
std::string long_line() {
    std::string line;
    for (int i = 0; i < 2500; ++i) line += static_cast<char>('0' + i % 10);
    return line;
}

TEST(LongLines, PasteBackspaceAndCtrlUKeepThePrompt) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(open_forward_path_prompt(s));
    const std::string line = long_line();
    send(s, line);
    ASSERT_TRUE(prompt_in_sight(s));
    EXPECT_EQ(cell_text(s, 2, 0), "<") << "the start of the line is out of sight";
    EXPECT_EQ(cell_text(s, 0, 0), "C");
    // Another size: the line drawn again around the cursor, under the prompt.
    resize(s, 25, 90);
    ASSERT_TRUE(prompt_in_sight(s));
    EXPECT_EQ(cell_text(s, 2, 0), "<");
    EXPECT_TRUE(screen_contains(s, line.substr(2480, 20) + " ")) << "the line's end is out of sight\n" << screen_dump(s);
    resize(s, 25, 80);
    ASSERT_TRUE(prompt_in_sight(s));
    for (int step = 0; step < 20; ++step) {
        send(s, std::string(100, '\x7f'));
        ASSERT_TRUE(prompt_in_sight(s)) << "after " << (step + 1) * 100 << " erased";
    }
    // The 500 characters left fit: all of them show, from the start.
    EXPECT_EQ(row_text(s, 2), line.substr(0, 80));
    EXPECT_EQ(row_text(s, 8), line.substr(480, 20) + std::string(60, ' '));
    send(s, "\x15");
    ASSERT_TRUE(prompt_in_sight(s));
    EXPECT_EQ(row_text(s, 2), std::string(80, ' '));
    EXPECT_EQ(row_text(s, 3), std::string(80, ' '));
    press(s, "xyz\r");
    ASSERT_TRUE(wait_for_text(s, pattern_prompt));
}

// Left and Home move the cursor; what is typed goes in where it stands,
// and the line taken is the one on the screen.
TEST(MidLineEditing, LeftAndHomeInsertWhereTheCursorIs) {
    KorvaneRun run;
    std::filesystem::create_directory(run.dir.path / "lab");
    write_file(run.dir, "lab/a.dat", "2 0 1\n0\n1\n");
    PtySession& s = run.session;
    ASSERT_TRUE(open_forward_path_prompt(s));
    press(s, "lb");
    press(s, std::string(keys::left) + "a");
    ASSERT_TRUE(wait_for_text_at(s, 2, 0, "lab "));
    press(s, "\r");
    ASSERT_TRUE(wait_for_text(s, pattern_prompt));
    press(s, ".dat");
    press(s, std::string(keys::home) + "*");
    ASSERT_TRUE(wait_for_text_at(s, 4, 0, "*.dat "));
    press(s, std::string(keys::end) + "x\x7f" + std::string(keys::home) + "\x1b[3~*\r");  // Delete, at the start
    ASSERT_TRUE(wait_for_text(s, "Number of matching files: 1"));
    EXPECT_TRUE(screen_contains(s, "a.dat"));
}

}  // namespace
}  // namespace e2e
