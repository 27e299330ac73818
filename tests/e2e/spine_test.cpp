// korvane at an 80 x 25 terminal: the three menus, the highlight, hotkeys,
// the options dialogue, Quit, and the terminal given back on every way out.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/korvane.h"

namespace e2e {
namespace {

const std::vector<std::string> main_items = {
    "A Quit",
    "B Reset options",
    "C Forward transform (file output)",
    "D Inverse transform (file output)",
    "E Multiply two data files (file output)",
    "F Auto-power spectrum (file output)",
    "G Cross-power spectrum (file output)",
    "H Correlation from power spectrum data (file output)",
    "I Filter time-domain real data (file output)",
    "J Display data file (HPGL, graphics screen, or printer)",
};

const std::vector<std::string> display_items = {
    "A Return to Main menu",
    "B HPGL bar chart (file output)",
    "C HPGL line graph (file output)",
    "D Bar chart display of file data (graphics screen)",
    "E Line chart display of file data (graphics screen)",
    "F Print data file to printer",
};

const std::vector<std::string> filter_items = {
    "A Return to Main menu",
    "B Low-pass filter",
    "C High-pass filter",
};

constexpr const char* main_title = "MAIN MENU -- FFT GRAPHING FUNCTIONS";
constexpr const char* display_title = "FFT DATA DISPLAY FUNCTIONS";
constexpr const char* filter_title = "FFT FILTERING MENU";
constexpr const char* coordinate_question = "The FT coordinate system in use is: ";

testing::AssertionResult wait_for_main_menu(PtySession& s) {
    if (auto shown = wait_for_title(s, main_title); !shown) return shown;
    return wait_for_text_at(s, 21, 20, main_items[9]);
}

// Every item in its place, exactly one highlighted over its whole width
// (prefix and text, not the end cell), the rest in normal video.
void expect_menu(const PtySession& s, const MenuLayout& layout, const std::vector<std::string>& items,
                 int highlighted) {
    ASSERT_EQ(static_cast<int>(items.size()), layout.count);
    for (int i = 0; i < layout.count; ++i) {
        ScreenSpot spot = item_spots(layout)[static_cast<std::size_t>(i)];
        std::string row = row_text(s, spot.row);
        int width = static_cast<int>(items[static_cast<std::size_t>(i)].size());
        EXPECT_EQ(row.substr(static_cast<std::size_t>(spot.column)),
                  items[static_cast<std::size_t>(i)] +
                      std::string(static_cast<std::size_t>(s.options.columns - spot.column - width), ' '))
            << "row " << spot.row;
        EXPECT_EQ(row.substr(0, static_cast<std::size_t>(spot.column)), std::string(spot.column, ' '));
        if (i == highlighted) {
            EXPECT_TRUE(all_reverse(s, spot.row, spot.column, width)) << "item " << i << "\n" << screen_dump(s);
        } else {
            EXPECT_FALSE(cell_attributes(s, spot.row, spot.column).reverse) << "item " << i;
            EXPECT_FALSE(cell_attributes(s, spot.row, spot.column + width - 1).reverse) << "item " << i;
        }
        EXPECT_FALSE(cell_attributes(s, spot.row, spot.column + width).reverse) << "end cell of item " << i;
    }
    // Nothing between the items.
    for (int i = 0; i + 1 < layout.count; ++i)
        EXPECT_EQ(row_text(s, layout.top_row + layout.row_step * i + 1),
                  std::string(static_cast<std::size_t>(s.options.columns), ' '));
}

// The title underlined, and nothing else about it: not reverse.
void expect_title(const PtySession& s, const std::string& title) {
    std::string row = row_text(s, 0);
    EXPECT_EQ(row, std::string(19, ' ') + title +
                       std::string(static_cast<std::size_t>(s.options.columns) - 19 - title.size(), ' '));
    for (int column = 19; column < 19 + static_cast<int>(title.size()); ++column) {
        EXPECT_TRUE(cell_attributes(s, 0, column).underline) << "title column " << column;
        EXPECT_FALSE(cell_attributes(s, 0, column).reverse) << "title column " << column;
    }
    EXPECT_FALSE(cell_attributes(s, 0, 18).underline);
    EXPECT_FALSE(cell_attributes(s, 3, 20).underline) << "the underline must end with the title";
}

TEST(Spine, MainMenuLayoutAndFirstHighlight) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(wait_for_main_menu(s));
    ASSERT_TRUE(settle(s));
    expect_title(s, main_title);
    expect_menu(s, main_menu_layout, main_items, 0);
    EXPECT_EQ(row_text(s, 1), std::string(80, ' '));
    EXPECT_EQ(row_text(s, 2), std::string(80, ' '));
    EXPECT_TRUE(s.alt_screen);
    EXPECT_FALSE(s.cursor_visible) << "the cursor is off while a menu waits";
}

struct Step {
    std::string_view key;
    int expected;
};

// Arrows and their control-key twins, no wrap-around at either end, keys
// without a role (in a one-column menu Left and Right too) leave it alone.
TEST(Spine, HighlightFollowsTheArrowsWithoutWrapping) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(wait_for_main_menu(s));
    const std::vector<Step> steps = {
        {keys::up, 0},    {keys::left, 0},      {keys::right, 0},     {keys::down, 1},
        {keys::down, 2},  {"\x05", 3},          {keys::up, 2},        {"\x01", 1},
        {"\x1b[15~", 1},  {"\x1b[99;9z", 1},    {keys::page_down, 1}, {"k", 1},
        {"z", 1},         {"\x02", 1},          {"\x04", 1},          {"1", 1},
    };
    for (const Step& step : steps) {
        press(s, step.key);
        ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, step.expected)) << "after key " << testing::PrintToString(std::string(step.key));
    }
    for (int i = 2; i <= 9; ++i) {
        press(s, keys::down);
        ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, i));
    }
    press(s, keys::down);
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 9));
    press(s, "\x05");
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 9));
    expect_menu(s, main_menu_layout, main_items, 9);
    EXPECT_TRUE(wait_for_title(s, main_title)) << "no key above may have chosen an item";
}

// Keys that arrive together (a held key repeating) move the highlight once.
TEST(Spine, KeysArrivingTogetherMoveOnce) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(wait_for_main_menu(s));
    press(s, std::string(keys::down) + std::string(keys::down) + std::string(keys::down));
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 1));
}

TEST(Spine, OneHighlightMoveRewritesOnlyTheTwoItems) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(wait_for_main_menu(s));
    ASSERT_TRUE(settle(s));
    std::size_t menu_bytes = bytes_received(s);

    struct Move {
        std::string_view key;
        int from, to;
    };
    for (const Move& move : {Move{keys::down, 0, 1}, Move{keys::down, 1, 2}, Move{keys::up, 2, 1}}) {
        std::size_t mark = bytes_received(s);
        press(s, move.key);
        ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, move.to));
        std::string written = bytes_since(s, mark);
        std::size_t both = main_items[static_cast<std::size_t>(move.from)].size() +
                           main_items[static_cast<std::size_t>(move.to)].size();
        // The two items' cells and a few cursor moves and attributes.
        EXPECT_GT(written.size(), 0u);
        EXPECT_LE(written.size(), both + 40) << testing::PrintToString(written);
        EXPECT_LT(written.size(), menu_bytes / 4);
        EXPECT_EQ(written.find("\x1b[2J"), std::string::npos);
        for (std::size_t other = 3; other < main_items.size(); ++other)
            EXPECT_EQ(written.find(main_items[other].substr(2)), std::string::npos) << "item " << other;
    }
}

struct HotkeyCase {
    std::string_view key;
    const char* shown;
};
void PrintTo(const HotkeyCase& c, std::ostream* os) { *os << "key " << c.key; }

class SpineHotkeys : public testing::TestWithParam<HotkeyCase> {};

// A letter chooses at once, without Enter, in either case.
TEST_P(SpineHotkeys, ChooseAtOnce) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(wait_for_main_menu(s));
    press(s, GetParam().key);
    ASSERT_TRUE(wait_for_text(s, GetParam().shown));
    EXPECT_FALSE(screen_contains(s, main_title));
}

INSTANTIATE_TEST_SUITE_P(Letters, SpineHotkeys,
                         testing::Values(HotkeyCase{"b", coordinate_question}, HotkeyCase{"B", coordinate_question},
                                         HotkeyCase{"j", display_title}, HotkeyCase{"J", display_title},
                                         HotkeyCase{"i", filter_title}, HotkeyCase{"I", filter_title}));

TEST(Spine, EnterChoosesTheHighlightedItem) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(wait_for_main_menu(s));
    for (int i = 0; i < 8; ++i) press(s, keys::down);
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 8));
    press(s, keys::enter);
    ASSERT_TRUE(wait_for_title(s, filter_title));
}

// Each visit of a submenu starts on "Return to Main menu"; coming back,
// the main menu highlights the submenu's own item.
TEST(Spine, SubmenusStartOnReturnAndComeBackToTheirItem) {
    struct Visit {
        std::string_view key;
        const char* title;
        MenuLayout layout;
        const std::vector<std::string>& items;
        int downs;                 // to item 2, the filter menu's last with one to spare
        std::string_view no_role;  // a letter beyond the items
        std::string_view back;     // "Return to Main menu" by its letter
        int main_item;
    };
    const Visit visits[] = {
        {"j", display_title, display_menu_layout, display_items, 2, "g", "a", 9},
        {"i", filter_title, filter_menu_layout, filter_items, 3, "d", "A", 8},
    };
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(wait_for_main_menu(s));
    for (const Visit& v : visits) {
        SCOPED_TRACE(v.title);
        const int last = v.layout.count - 1;
        press(s, v.key);
        ASSERT_TRUE(wait_for_title(s, v.title));
        ASSERT_TRUE(wait_for_text_at(s, v.layout.top_row + v.layout.row_step * last, 20,
                                     v.items[static_cast<std::size_t>(last)]));
        ASSERT_TRUE(wait_for_highlight(s, v.layout, 0));
        expect_title(s, v.title);
        expect_menu(s, v.layout, v.items, 0);
        for (int i = 0; i < v.downs; ++i) press(s, keys::down);
        ASSERT_TRUE(wait_for_highlight(s, v.layout, 2));
        press(s, v.no_role);
        ASSERT_TRUE(wait_for_highlight(s, v.layout, 2));
        press(s, v.back);
        ASSERT_TRUE(wait_for_main_menu(s));
        ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, v.main_item));
        expect_menu(s, main_menu_layout, main_items, v.main_item);

        // Chosen again from its own item, it starts on "Return" again.
        press(s, keys::enter);
        ASSERT_TRUE(wait_for_title(s, v.title));
        ASSERT_TRUE(wait_for_highlight(s, v.layout, 0));
        press(s, keys::enter);
        ASSERT_TRUE(wait_for_main_menu(s));
        ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, v.main_item));
    }
}

// Answers one question of the dialogue: waits for its prompt, types the
// line (echoed by the terminal's line editing).
void answer(PtySession& s, std::string_view prompt, std::string_view line) {
    ASSERT_TRUE(wait_for_text(s, prompt));
    press(s, std::string(line) + "\r");
}

constexpr const char* coordinate_prompt =
    "Enter 'X' for real/imaginary (x/y), 'A' amplitude/phase, or <CR> for no change";
constexpr const char* amplitude_prompt = "Enter a new minimum amplitude or <CR> to leave as is";
constexpr const char* layout_prompt = "Enter 'P' for positive frequencies only, 'A' for all frequencies, or <CR>";

void open_dialogue(PtySession& s) {
    ASSERT_TRUE(wait_for_main_menu(s));
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 1));
    press(s, keys::enter);
    ASSERT_TRUE(wait_for_text(s, coordinate_prompt));
}

// The dialogue shows the current settings, so each pass checks what the
// one before it changed.
TEST(Spine, OptionsDialogueChangesTheSettingsForTheRun) {
    KorvaneRun run;  // amplitude/phase, threshold 0.0, both halves
    PtySession& s = run.session;
    ASSERT_TRUE(wait_for_main_menu(s));
    press(s, "b");
    ASSERT_TRUE(wait_for_text(s, "The FT coordinate system in use is: Amplitude/phase"));
    EXPECT_TRUE(row_text(s, 0).starts_with("The FT coordinate system in use is: Amplitude/phase"));
    answer(s, coordinate_prompt, "q");  // not a choice: the same question waits
    ASSERT_TRUE(wait_for_text(s, "Not a valid entry"));
    answer(s, coordinate_prompt, "Xyz");  // real/imaginary skips the threshold question
    answer(s, "The frequency spectrum is set to display positive and negative frequencies", "p");
    EXPECT_FALSE(screen_contains(s, "minimum amplitude"));
    ASSERT_TRUE(wait_for_main_menu(s));
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 1));

    open_dialogue(s);
    ASSERT_TRUE(wait_for_text(s, "The FT coordinate system in use is: real/imaginary"));
    answer(s, coordinate_prompt, "a");
    ASSERT_TRUE(wait_for_text(s, "The minimum amplitude for phase to be defined is 0.000000"));
    ASSERT_TRUE(wait_for_text(s, "(Lower amplitude signals have their phase set to 0)"));
    answer(s, amplitude_prompt, "-1");
    answer(s, "The frequency spectrum is set to display only positive frequencies", "");

    open_dialogue(s);
    ASSERT_TRUE(wait_for_text(s, "The FT coordinate system in use is: Amplitude/phase"));
    answer(s, coordinate_prompt, "");  // kept amplitude/phase: the threshold is asked
    ASSERT_TRUE(wait_for_text(s, "The minimum amplitude for phase to be defined is -1.000000"));
    answer(s, amplitude_prompt, "abc");
    answer(s, "The frequency spectrum is set to display only positive frequencies", "all");

    open_dialogue(s);
    answer(s, coordinate_prompt, "");
    ASSERT_TRUE(wait_for_text(s, "The minimum amplitude for phase to be defined is 0.000000"));
    answer(s, amplitude_prompt, "");
    answer(s, "The frequency spectrum is set to display positive and negative frequencies", "");
    ASSERT_TRUE(wait_for_main_menu(s));
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 1));
    press(s, "a");
    EXPECT_EQ(wait_exit(s), 0);
    EXPECT_TRUE(terminal_given_back(s));
}

// The highlight's reverse video ends with the menu: the dialogue that
// follows and the menu's title when it comes back are drawn plain.
TEST(Spine, AttributesEndWithTheHighlight) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(wait_for_main_menu(s));
    press(s, keys::down);
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 1));
    press(s, keys::enter);  // the last cell drawn was the highlight's
    ASSERT_TRUE(wait_for_text(s, coordinate_prompt));
    answer(s, coordinate_prompt, "x");
    ASSERT_TRUE(wait_for_text(s, layout_prompt));
    ASSERT_TRUE(settle(s));
    EXPECT_TRUE(no_reverse_video(s, 0, s.options.rows - 1));
    press(s, "p\r");
    ASSERT_TRUE(wait_for_main_menu(s));
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 1));
    expect_title(s, main_title);
    expect_menu(s, main_menu_layout, main_items, 1);
}

// A resize draws the menu again, whole, with its highlight, and the next
// move of the highlight lands on the right cells; a size too small for it
// holds on the warning, taking no key, until the terminal grows again.
TEST(Spine, AResizeRedrawsTheMenuAtTheNewSize) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(wait_for_main_menu(s));
    press(s, keys::down);
    press(s, keys::down);
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 2));
    resize(s, 30, 100);
    ASSERT_TRUE(wait_for_main_menu(s));
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 2));
    expect_title(s, main_title);
    expect_menu(s, main_menu_layout, main_items, 2);
    for (int row = 22; row < 30; ++row) EXPECT_EQ(row_text(s, row), std::string(100, ' ')) << row;
    press(s, keys::down);
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 3));
    expect_menu(s, main_menu_layout, main_items, 3);

    resize(s, 12, 50);
    ASSERT_TRUE(wait_for_text(s, "This terminal has 50 x 12 cells"));
    press(s, keys::down);
    resize(s, 25, 80);
    ASSERT_TRUE(wait_for_main_menu(s));
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 3));
    expect_menu(s, main_menu_layout, main_items, 3);
    expect_title(s, main_title);
    press(s, keys::down);
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 4));
}

// The last answer's line and a key typed straight after it: the key was
// typed while the command ran, so the menu discards it.
TEST(Spine, KeysTypedDuringACommandNeverReachTheNextMenu) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(wait_for_main_menu(s));
    press(s, "b");
    answer(s, coordinate_prompt, "x");
    ASSERT_TRUE(wait_for_text(s, layout_prompt));
    press(s, "\rj");
    ASSERT_TRUE(wait_for_main_menu(s));
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 1));
    EXPECT_TRUE(wait_for_title(s, main_title));
}

std::string blank_screen() {
    std::string blank;
    for (int row = 0; row < 25; ++row) blank += std::string(80, ' ') + "\n";
    return blank;
}

class SpineQuit : public testing::TestWithParam<std::string_view> {};

TEST_P(SpineQuit, ClearsTheScreenAndGivesTheTerminalBack) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(wait_for_main_menu(s));
    press(s, GetParam());
    ASSERT_EQ(wait_exit(s), 0);
    EXPECT_TRUE(s.alt_screen_entered);
    EXPECT_EQ(s.screen_at_leave, blank_screen())
        << "the screen must be clear when the program ends";
    EXPECT_TRUE(terminal_given_back(s));
    EXPECT_FALSE(screen_contains(s, main_title));
}

INSTANTIATE_TEST_SUITE_P(Keys, SpineQuit, testing::Values("a", "A", keys::enter));

struct SignalCase {
    const char* name;
    int signal_number;
    bool at_line_prompt;  // the terminal is in line mode then
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SpineSignals : public testing::TestWithParam<SignalCase> {};

TEST_P(SpineSignals, EndWithOneHundredTwentyEightPlusTheSignalAndTheTerminalBack) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(wait_for_main_menu(s));
    if (GetParam().at_line_prompt) {
        press(s, "b");
        ASSERT_TRUE(wait_for_text(s, coordinate_prompt));
        press(s, "xy");  // half a line typed
    }
    ASSERT_TRUE(settle(s));
    send_signal(s, GetParam().signal_number);
    EXPECT_EQ(wait_exit(s), 128 + GetParam().signal_number);
    EXPECT_TRUE(terminal_given_back(s));
}

INSTANTIATE_TEST_SUITE_P(Signals, SpineSignals,
                         testing::Values(SignalCase{"sigint", SIGINT, false}, SignalCase{"sigterm", SIGTERM, false},
                                         SignalCase{"sighup", SIGHUP, false}, SignalCase{"sigquit", SIGQUIT, false},
                                         SignalCase{"sigquit_in_line", SIGQUIT, true},
                                         SignalCase{"sigint_in_line", SIGINT, true},
                                         SignalCase{"sigterm_in_line", SIGTERM, true},
                                         SignalCase{"sighup_in_line", SIGHUP, true}),
                         case_name<SignalCase>);

struct TypedSignalCase {
    const char* name;
    std::string_view keys;
    int status;
};
void PrintTo(const TypedSignalCase& c, std::ostream* os) { *os << c.name; }

class SpineTypedSignals : public testing::TestWithParam<TypedSignalCase> {};

// Ctrl+C and Ctrl+\ typed at the keyboard raise their signals through the
// terminal; Ctrl+Z with Ctrl+C straight after it must not leave the
// terminal raw however the two handlers meet.
TEST_P(SpineTypedSignals, EndTheProgramAndGiveTheTerminalBack) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(wait_for_main_menu(s));
    press(s, GetParam().keys);
    EXPECT_EQ(wait_exit(s), GetParam().status);
    EXPECT_TRUE(terminal_given_back(s));
}

INSTANTIATE_TEST_SUITE_P(Keys, SpineTypedSignals,
                         testing::Values(TypedSignalCase{"ctrl_c", "\x03", 128 + SIGINT},
                                         TypedSignalCase{"ctrl_backslash", "\x1c", 128 + SIGQUIT},
                                         TypedSignalCase{"ctrl_z_then_ctrl_c", "\x1a\x03", 128 + SIGINT}),
                         case_name<TypedSignalCase>);

// Ctrl+Z gives the terminal back and the program carries on afterwards: here
// the process group is orphaned, so the stop never happens and the program
// must take its modes back by itself and draw the screen again.
TEST(Spine, SuspendWithoutAShellCarriesOnWithTheProgramsModes) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(wait_for_main_menu(s));
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 0));
    press(s, "\x1a");  // Ctrl+Z through the terminal
    ASSERT_TRUE(wait_for_main_menu(s));
    press(s, keys::down);
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 1));
    EXPECT_EQ(current_modes(s).c_lflag & ICANON, 0u);
    EXPECT_FALSE(s.cursor_visible) << "the cursor is off again in the menu";
    press(s, "a");
    EXPECT_EQ(wait_exit(s), 0);
    EXPECT_TRUE(terminal_given_back(s));
}

// Under a shell with job control: Ctrl+Z stops the program with the
// terminal given back, fg brings the menu back as it was, cursor hidden.
TEST(Spine, SuspendAndResumeUnderAShell) {
    TempDir dir = make_work_dir();
    SessionOptions options = korvane_session(dir, {{"PS1", "$ "}});
    options.argv = {"/bin/bash", "--norc", "--noprofile", "-i"};
    PtySession s(options);
    ASSERT_TRUE(wait_for_text(s, "$ "));
    press(s, std::string(KORVANE_BINARY) + "\r");
    ASSERT_TRUE(wait_for_main_menu(s));
    press(s, keys::down);
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 1));
    press(s, "\x1a");
    ASSERT_TRUE(wait_for_text(s, "Stopped"));
    EXPECT_FALSE(s.alt_screen);
    EXPECT_TRUE(s.cursor_visible);
    EXPECT_EQ(s.mouse_mode, 0);
    press(s, "fg\r");
    ASSERT_TRUE(wait_for_main_menu(s));
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 1));
    expect_menu(s, main_menu_layout, main_items, 1);
    EXPECT_TRUE(s.alt_screen);
    EXPECT_FALSE(s.cursor_visible) << "the cursor is off again in the menu";
    EXPECT_EQ(current_modes(s).c_lflag & (ICANON | ECHO), 0u);
    press(s, keys::up);
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 0));
    press(s, "a");
    ASSERT_TRUE(wait_until(s, [&] { return !s.alt_screen; }, "the program's end"));
    press(s, "exit\r");
    EXPECT_EQ(wait_exit(s), 0);
}

// The fatal start-up error is written on the program's screen; once the
// terminal is given back, the message and the reason must still be there.
TEST(Spine, MissingInitializationFileLeavesItsMessageOnTheTerminal) {
    TempDir dir;  // no korvane.cnf
    std::string derived = derived_init_file_name(std::filesystem::canonical(KORVANE_BINARY).string());
    // Wide enough that the message, which names the binary's own path, never wraps.
    SessionOptions options = korvane_session(dir);
    options.columns = static_cast<int>(derived.size()) + 60;
    PtySession s(options);
    EXPECT_EQ(wait_exit(s), 255);
    EXPECT_TRUE(screen_contains(s, "Unable to open initialization file " + derived + ".")) << screen_dump(s);
    EXPECT_TRUE(screen_contains(s, std::string("Program aborting: ") + std::strerror(ENOENT))) << screen_dump(s);
    EXPECT_TRUE(terminal_given_back(s));
}

SessionOptions sized_session(const TempDir& dir, int rows, int columns) {
    SessionOptions options = korvane_session(dir);
    options.rows = rows;
    options.columns = columns;
    return options;
}

// Nothing is drawn below row 22, so 80 x 24 shows everything and starts
// at once.
TEST(Spine, RunsAtEightyByTwentyFourWithoutAWarning) {
    TempDir dir = make_work_dir();
    PtySession s(sized_session(dir, 24, 80));
    ASSERT_TRUE(wait_for_main_menu(s));
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 0));
    EXPECT_FALSE(screen_contains(s, "80 x 24"));
    press(s, "a");
    EXPECT_EQ(wait_exit(s), 0);
    EXPECT_EQ(screen_text(s).find_first_not_of(" \n"), std::string::npos) << screen_dump(s);
}

// A smaller terminal shows the warning on the program's screen until a key
// (which is not taken as a menu choice); the menu then shows what fits,
// nothing piled up at the edges, and the whole menu after a resize.
TEST(Spine, ASmallerTerminalWarnsOnTheScreenFirst) {
    TempDir dir = make_work_dir();
    PtySession s(sized_session(dir, 20, 70));
    ASSERT_TRUE(wait_for_text(s, "This terminal has 70 x 20 cells; korvane's screens need 80 x 24."));
    ASSERT_TRUE(wait_for_text(s, "Make the window larger, or press any key to go on."));
    EXPECT_FALSE(screen_contains(s, main_title));
    press(s, "c");
    ASSERT_TRUE(wait_for_title(s, main_title));
    ASSERT_TRUE(wait_for_text_at(s, 19, 20, "I Filter time-domain real data (file output)"));
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 0));
    EXPECT_FALSE(screen_contains(s, "This terminal"));
    EXPECT_EQ(row_text(s, 19).substr(64), std::string(6, ' ')) << screen_dump(s);
    EXPECT_EQ(row_text(s, 17).substr(20), "H Correlation from power spectrum data (file outpu");

    resize(s, 25, 80);
    ASSERT_TRUE(wait_for_text_at(s, 21, 20, main_items[9]));
    expect_title(s, main_title);
    expect_menu(s, main_menu_layout, main_items, 0);
    press(s, "a");
    EXPECT_EQ(wait_exit(s), 0);
    EXPECT_TRUE(terminal_given_back(s));
}

// Made large enough while the warning shows, the terminal needs no key.
TEST(Spine, GrowingTheTerminalEndsTheWarning) {
    TempDir dir = make_work_dir();
    PtySession s(sized_session(dir, 24, 60));
    ASSERT_TRUE(wait_for_text(s, "This terminal has 60 x 24 cells"));
    resize(s, 22, 80);
    ASSERT_TRUE(wait_for_text(s, "This terminal has 80 x 22 cells"));
    resize(s, 24, 80);
    ASSERT_TRUE(wait_for_main_menu(s));
    expect_menu(s, main_menu_layout, main_items, 0);
    press(s, "a");
    EXPECT_EQ(wait_exit(s), 0);
}

struct ScriptAtTerminalCase {
    const char* name;
    const char* keys;
    int status;
};
void PrintTo(const ScriptAtTerminalCase& c, std::ostream* os) { *os << c.name; }

class SpineScriptAtATerminal : public testing::TestWithParam<ScriptAtTerminalCase> {};

// A keystroke script piped in while the output goes to the terminal: no
// modes are switched, yet the display attributes and the cursor must still
// be given back, or the shell's prompt comes back in reverse video.
TEST_P(SpineScriptAtATerminal, LeavesTheTerminalPlain) {
    TempDir dir = make_work_dir();
    SessionOptions options = korvane_session(dir);
    options.argv = {"/bin/sh", "-c",
                    std::string("printf '") + GetParam().keys + "' | " + KORVANE_BINARY + "; echo \"status $?\"; printf after"};
    PtySession s(options);
    ASSERT_EQ(wait_exit(s), 0);
    EXPECT_TRUE(screen_contains(s, "status " + std::to_string(GetParam().status))) << screen_dump(s);
    EXPECT_FALSE(s.alt_screen_entered);
    ASSERT_TRUE(wait_for_text(s, "after"));
    EXPECT_TRUE(terminal_given_back(s));
    EXPECT_FALSE(cell_attributes(s, 0, 0).reverse) << screen_dump(s);
}

INSTANTIATE_TEST_SUITE_P(Ways, SpineScriptAtATerminal,
                         testing::Values(ScriptAtTerminalCase{"quit", "bx\\np\\na", 0},
                                         ScriptAtTerminalCase{"end_of_input_in_a_menu", "\\033[B", 1}),
                         case_name<ScriptAtTerminalCase>);

}  // namespace
}  // namespace e2e
