/*
 * Feeds scripted key bytes to the console menu and checks the item it returns, the selection it
 * stores, the cells it leaves on the screen and the number of bytes it sends. A check sets up its
 * ConsoleScript first, then stores a starting selection, then runs menu_select, which reads keys
 * until one of them chooses. The stored selection outlives each call and carries over to the next,
 * so the checks set it anew unless that carrying over is the point.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/menu.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "support/console_script.h"

namespace {

const std::string up = "\x1b[A", down = "\x1b[B", left = "\x1b[D", right = "\x1b[C";

std::vector<std::string> items(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("item" + std::to_string(i));
    return names;
}

struct MoveCase {
    const char* name;
    int columns, count, preset;
    std::string keys;
    int chosen;
};

// With 5 columns and 7 items the rows are 0 to 4 and 5 to 6. Down adds 5, so 1 reaches 6, while 2
// would need an item 7 and stays. Up from 11 goes to 6, then 1.
TEST(MenuSelect, MovesWithoutWrapping) {
    const MoveCase cases[] = {
        {"up on the first row stays", 1, 3, 0, up + "\r", 0},
        {"down moves one row", 1, 3, 0, down + down + "\r", 2},
        {"down on the last item stays", 1, 3, 2, down + "\r", 2},
        {"left and right do nothing in one column", 1, 3, 1, left + right + "\r", 1},
        {"5 columns: down from 1 reaches 6", 5, 7, 1, down + "\r", 6},
        {"5 columns: down from 2 stays", 5, 7, 2, down + "\r", 2},
        {"right on the last column stays", 5, 7, 4, right + "\r", 4},
        {"right on the last item stays", 5, 7, 6, right + "\r", 6},
        {"left on the first column stays", 5, 7, 5, left + "\r", 5},
        {"up in a grid", 5, 12, 11, up + up + "\r", 1},
        {"ctrl keys act as arrows", 5, 12, 0, "\x04\x05\x02\x01\x04\x0d", 1},
        {"SS3 arrows", 1, 3, 0, "\x1bOB\r", 1},
        {"unknown sequences do nothing", 1, 3, 1, "\x1b[99~\x1b[15;3~\r", 1},
        {"other keys do nothing", 1, 3, 1, "x7\x1b[H\r", 1},
        {"a preset beyond the menu starts at 0", 1, 3, 7, "\r", 0},
        {"LF is Enter as well", 1, 3, 2, "\n", 2},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ConsoleScript script(c.keys);
        // A preset is stored even when the menu is shorter: 7 with 3 items is put right by
        // menu_select, which then starts at 0.
        console::menu_set_selection(static_cast<std::int16_t>(c.preset));
        auto names = items(c.count);
        std::int16_t chosen = console::menu_select(
            {2, 0, 16, static_cast<std::int16_t>(c.columns), 1, console::Prefix::none}, names);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(console::menu_selection, c.chosen);
    }
}

// No Enter follows a letter that counts: F is item 5 at once. A letter past the last item leaves
// the highlight alone, so down, g, Enter gives item 1.
TEST(MenuSelect, LetterHotkeysChooseAtOnce) {
    struct Case {
        std::string keys;
        int chosen;
    };
    // A 6-item menu ignores G and every later letter; lower case works.
    const Case cases[] = {{"c", 2}, {"C", 2}, {"GzF", 5}, {"a", 0}, {down + "g\r", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        testsupport::ConsoleScript script(c.keys);
        console::menu_set_selection(0);
        auto names = items(6);
        EXPECT_EQ(console::menu_select({4, 20, 0, 1, 2, console::Prefix::letters}, names), c.chosen);
    }
}

TEST(MenuSelect, DrawsPrefixesTextsEndCellsAndHighlight) {
    testsupport::ConsoleScript script(down + "\r");
    console::menu_set_selection(0);
    std::vector<std::string> names = {"Quit", "Reset options", "Forward"};
    // The first item starts at row 3, column 20, and the row step of 2 puts the others on rows 5
    // and 7.
    console::menu_select({3, 20, 0, 1, 2, console::Prefix::letters}, names);
    auto row_text = [](int row, int from, int length) {
        std::u32string text;
        for (int c = from; c < from + length; ++c) text.push_back(platform::video_read_cell(row, c).character);
        return text;
    };
    EXPECT_EQ(row_text(3, 20, 6), U"A Quit");
    EXPECT_EQ(row_text(5, 20, 15), U"B Reset options");
    EXPECT_EQ(row_text(7, 20, 9), U"C Forward");
    EXPECT_EQ(platform::video_read_cell(3, 26).character, 0u);  // end cell
    EXPECT_EQ(platform::video_read_cell(5, 35).character, 0u);
    // Down has moved the highlight from row 3 to row 5. It covers the prefix and the text, 15
    // cells from 20 to 34, but not the end cell at 35.
    for (int c = 20; c < 35; ++c) EXPECT_EQ(platform::video_read_cell(5, c).attribute, console::highlight_attr);
    for (int c = 20; c < 26; ++c) EXPECT_EQ(platform::video_read_cell(3, c).attribute, console::normal_attr);
    EXPECT_EQ(platform::video_read_cell(5, 35).attribute, console::normal_attr);
}

TEST(MenuSelect, SettingTheSelectionStoresIt) {
    testsupport::ConsoleScript script("");
    EXPECT_EQ(console::menu_set_selection(4), 4);
    EXPECT_EQ(console::menu_selection, 4);
    std::string out = script.output();
    EXPECT_TRUE(out.empty());  // nothing drawn, nothing waited for
}

TEST(MenuSelect, SecondCallStartsOnTheItemChosenLast) {
    testsupport::ConsoleScript script(down + "\r\r");
    console::menu_set_selection(0);
    auto names = items(3);
    EXPECT_EQ(console::menu_select({2, 0, 0, 1, 1, console::Prefix::none}, names), 1);
    // No selection is set in between, so the second Enter alone must take item 1 again.
    EXPECT_EQ(console::menu_select({2, 0, 0, 1, 1, console::Prefix::none}, names), 1);
}

std::size_t bytes_for(const std::string& keys) {
    testsupport::ConsoleScript script(keys);
    console::menu_set_selection(0);
    std::vector<std::string> names = {"Quit", "Reset options", "Forward transform (file output)",
                                      "Inverse transform (file output)"};
    console::menu_select({3, 20, 0, 1, 2, console::Prefix::letters}, names);
    return script.output().size();
}

TEST(MenuSelect, AHighlightMoveSendsOnlyTheTwoItems) {
    std::size_t draw = bytes_for("\r");
    // Both runs draw the same menu, so the difference is the cost of the move. Were it negative,
    // the unsigned result would wrap to a huge number and fail the first bound.
    std::size_t move = bytes_for(down + "\r") - draw;
    // "A Quit" back to normal and "B Reset options" highlighted.
    EXPECT_LT(move, 60u);
    EXPECT_GE(move, std::string("A QuitB Reset options").size());
    EXPECT_GT(draw, 3 * move);
}

// The first name is 10 bytes but 8 characters, so its end cell is column 8. The second starts at
// column 16, the item width, and its stray byte, the fourth character, shows as a question mark.
TEST(MenuSelect, MultibyteNamesTakeOneCellEach) {
    testsupport::ConsoleScript script("\r");
    console::menu_set_selection(0);
    std::vector<std::string> names = {"d\xc3\xa9j\xc3\xa0.dat", "bad\xff.dat"};
    console::menu_select({2, 0, 16, 5, 1, console::Prefix::none}, names);
    EXPECT_EQ(platform::video_read_cell(2, 1).character, U'\u00e9');
    EXPECT_EQ(platform::video_read_cell(2, 8).character, 0u);
    EXPECT_EQ(platform::video_read_cell(2, 16 + 3).character, U'?');
}

}  // namespace
