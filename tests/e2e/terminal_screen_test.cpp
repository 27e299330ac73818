// korvane's manners at a real terminal: whole keys at key waits, typed
// lines that show what will be taken, control keys and mouse reports kept
// out of typed text, resizes that draw the screen again, charts drawn
// plain, and the way out when nobody reads the terminal.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "support/korvane.h"

namespace e2e {
namespace {

constexpr const char* first_key_wait = "First, get the Real component data file.  Press any key to continue.";
constexpr const char* path_prompt = "Enter new path, or <CR> to keep current path";
constexpr const char* pattern_prompt = "Enter file format for search, or <CR> to keep default";
constexpr const char* abort_question = "Do you want to abort this function and return to the main menu (y/N)?";
constexpr const char* chart_prompt = "Press any key to exit graphics mode";

// From the main menu, the forward transform up to its first key wait.
testing::AssertionResult to_first_key_wait(PtySession& s) {
    if (auto shown = wait_for_text(s, "MAIN MENU"); !shown) return shown;
    press(s, "c");
    return wait_for_text(s, first_key_wait);
}

// An empty file list ("Quit" alone), chosen, and "n" at the question that
// follows: the dialogue starts again and shows the remembered path.
testing::AssertionResult quit_list_and_ask_again(PtySession& s) {
    if (auto shown = wait_for_text(s, "Number of matching files: 0"); !shown) return shown;
    press(s, "\r");
    if (auto shown = wait_for_text(s, abort_question); !shown) return shown;
    press(s, "n");
    return wait_for_text(s, path_prompt);
}

bool is_braille(const std::string& cell) {
    return cell.size() == 3 && cell[0] == '\xe2' && (cell[1] == '\xa0' || cell[1] == '\xa1' || cell[1] == '\xa2' ||
                                                     cell[1] == '\xa3');
}

// The lowest row holding a Braille cell, -1 when none does.
int last_braille_row(const PtySession& s) {
    int found = -1;
    for (int row = 0; row < s.options.rows; ++row) {
        const std::string text = row_text(s, row);
        for (std::size_t at = 0; at + 3 <= text.size(); ++at)
            if (is_braille(text.substr(at, 3))) found = row;
    }
    return found;
}

class WholeKeyAtAKeyWait : public testing::TestWithParam<std::string_view> {};

// The key wait takes the whole key: nothing of it lands in the path prompt
// that follows, and the search path stays the default.
TEST_P(WholeKeyAtAKeyWait, LeavesNothingForTheNextPrompt) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(to_first_key_wait(s));
    press(s, GetParam());
    ASSERT_TRUE(wait_for_text(s, path_prompt));
    ASSERT_TRUE(settle(s));
    EXPECT_EQ(row_text(s, 2), std::string(80, ' ')) << screen_dump(s);
    ASSERT_TRUE(list_files(s, "*.dat", 0));
    ASSERT_TRUE(quit_list_and_ask_again(s));
    EXPECT_TRUE(wait_for_text(s, "Current search path is Default directory")) << screen_dump(s);
}

INSTANTIATE_TEST_SUITE_P(Keys, WholeKeyAtAKeyWait,
                         testing::Values(keys::up, "\x1b[15~", "\x1b[1;5C", "\xc3\xa9", "\xe2\x82\xac"));

// Keys typed ahead at a key wait: the first is the key, the rest stand in
// the line being typed, where the user sees them before Enter takes them.
TEST(TypedLines, KeysTypedAheadShowOnThePromptLine) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(to_first_key_wait(s));
    press(s, "/tmp/x");
    ASSERT_TRUE(wait_for_text_at(s, 2, 0, "tmp/x "));
    press(s, "yz");
    ASSERT_TRUE(wait_for_text_at(s, 2, 0, "tmp/xyz "));
    press(s, "\r");
    ASSERT_TRUE(wait_for_text(s, pattern_prompt));
    press(s, "*.dat\r");
    ASSERT_TRUE(quit_list_and_ask_again(s));
    EXPECT_TRUE(wait_for_text(s, "Current search path is tmp/xyz"));
}

// An Escape (a key of its own, after its pause) is no text: the pattern is
// what the user sees, and it finds the file.
TEST(TypedLines, EscapeNeverEntersThePattern) {
    KorvaneRun run;
    write_file(run.dir, "a.dat", "2 0 1\n0\n1\n");
    PtySession& s = run.session;
    ASSERT_TRUE(to_first_key_wait(s));
    press(s, " ");
    ASSERT_TRUE(wait_for_text(s, path_prompt));
    press(s, "\r");
    ASSERT_TRUE(wait_for_text(s, pattern_prompt));
    ASSERT_TRUE(settle(s));
    send_paced(s, {"*.d", std::string(keys::escape), "\x02\x7f" "at"}, 100ms);  // Ctrl+B, then Backspace
    ASSERT_TRUE(wait_for_text_at(s, 4, 0, "*.at "));
    press(s, std::string(keys::left) + "\x15*.dat\r");  // an arrow is no text either; Ctrl+U starts again
    ASSERT_TRUE(wait_for_text(s, "Number of matching files: 1"));
    EXPECT_TRUE(screen_contains(s, "a.dat"));
    EXPECT_EQ(s.received.find("*.d\x1b"), std::string::npos);
}

// A resize while a line is typed draws the prompts and the line again at
// the new width; typing and erasing go on from where the line ends.
TEST(TypedLines, AResizeDrawsTheLineAgain) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(to_first_key_wait(s));
    press(s, " ");
    ASSERT_TRUE(wait_for_text(s, path_prompt));
    std::string typed;
    for (int i = 0; i < 100; ++i) typed += "abcdefghijklmnopqrstuvwxyz0123456789"[i % 36];
    press(s, typed);
    ASSERT_TRUE(wait_for_text_at(s, 2, 0, typed.substr(0, 80)));
    ASSERT_TRUE(wait_for_text_at(s, 3, 0, typed.substr(80) + " "));
    resize(s, 25, 90);
    ASSERT_TRUE(wait_for_text_at(s, 1, 0, std::string(path_prompt) + " "));
    ASSERT_TRUE(wait_for_text_at(s, 2, 0, typed.substr(0, 90)));
    ASSERT_TRUE(wait_for_text_at(s, 3, 0, typed.substr(90) + " "));
    EXPECT_EQ(row_text(s, 0).substr(0, 41), "Current search path is Default directory ");
    press(s, std::string(12, '\b') + "Z");  // back over the wrap
    ASSERT_TRUE(wait_for_text_at(s, 2, 0, typed.substr(0, 88) + "Z "));
    EXPECT_EQ(row_text(s, 3), std::string(90, ' '));
    press(s, "\r");
    ASSERT_TRUE(wait_for_text(s, "keep default"));
    resize(s, 25, 80);
    press(s, "*.dat\r");
    ASSERT_TRUE(quit_list_and_ask_again(s));
    EXPECT_TRUE(wait_for_text(s, "Current search path is " + typed.substr(0, 57)));
}

// A resize at a yes/no question draws it again and the question still
// takes its answer.
TEST(TypedLines, AResizeAtAQuestionDrawsItAgain) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(to_first_key_wait(s));
    press(s, " ");
    ASSERT_TRUE(list_files(s, "*.dat", 0));
    press(s, "\r");
    ASSERT_TRUE(wait_for_text(s, abort_question));
    const std::size_t mark = bytes_received(s);
    resize(s, 30, 100);
    ASSERT_TRUE(wait_until(s, [&] { return bytes_since(s, mark).find(abort_question) != std::string::npos; },
                           "the question drawn again"));
    ASSERT_TRUE(wait_for_text(s, abort_question));
    press(s, "y");
    ASSERT_TRUE(wait_for_text_at(s, 0, 19, "MAIN MENU -- FFT GRAPHING FUNCTIONS"));
    resize(s, 25, 80);
    ASSERT_TRUE(wait_for_text_at(s, 0, 19, "MAIN MENU -- FFT GRAPHING FUNCTIONS"));
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 2));
}

// The display menu's line chart of the example sine, from the file list.
testing::AssertionResult open_sine_chart(PtySession& s) {
    if (auto opened = open_display_item_from_main_menu(s, "e"); !opened) return opened;
    return wait_for_text_at(s, 0, 0, chart_prompt);
}

// A Braille chart after the file list's highlight is drawn plain; a resize
// draws it again fitted to the new size, with its prompt on top.
TEST(Charts, ABrailleChartIsPlainAndFollowsAResize) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    PtySession s(korvane_session(dir, {{"KORVANE_GRAPHICS", "braille"}}));
    ASSERT_TRUE(open_sine_chart(s));
    ASSERT_TRUE(settle(s));
    EXPECT_TRUE(no_reverse_video(s, 0, s.options.rows - 1));
    const int bottom = last_braille_row(s);
    EXPECT_GT(bottom, 20);
    resize(s, 40, 100);
    ASSERT_TRUE(wait_until(s, [&] { return last_braille_row(s) > bottom + 5; }, "the chart at the new size"));
    ASSERT_TRUE(wait_for_text_at(s, 0, 0, chart_prompt));
    EXPECT_TRUE(no_reverse_video(s, 0, s.options.rows - 1));
    press(s, "x");
    ASSERT_TRUE(wait_for_text(s, "FFT DATA DISPLAY FUNCTIONS"));
    EXPECT_EQ(last_braille_row(s), -1);
}

// True when the program ended within `limit` while nobody read its output.
bool ends_unread(PtySession& s, Millis limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(s.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == s.pid)
            return true;
        usleep(10'000);
    }
    return false;
}

struct BlockedCase {
    const char* name;
    int first;
    int second;
};
void PrintTo(const BlockedCase& c, std::ostream* os) { *os << c.name; }

class BlockedOutput : public testing::TestWithParam<BlockedCase> {};

// A sixel chart shown again and again while nobody reads: the program
// blocks writing. Two signals in a row (the second while the first one's
// handler waits on the terminal) still end it soon, with the terminal's
// modes back as they were.
TEST_P(BlockedOutput, TwoSignalsStillRestoreTheModes) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    PtySession s(korvane_session(dir, {{"KORVANE_GRAPHICS", "sixel"}}));
    ASSERT_TRUE(open_sine_chart(s));
    ASSERT_TRUE(settle(s));
    // Each resize signal repaints the chart; unread, the terminal fills up.
    for (int i = 0; i < 4; ++i) {
        send_signal(s, SIGWINCH);
        usleep(100'000);
    }
    send_signal(s, GetParam().first);
    usleep(20'000);
    send_signal(s, GetParam().second);
    EXPECT_TRUE(ends_unread(s, 5000ms));
    EXPECT_EQ(wait_exit(s), 128 + SIGINT);
    EXPECT_TRUE(same_modes(s.modes_before, s.modes_after));
}

INSTANTIATE_TEST_SUITE_P(Signals, BlockedOutput,
                         testing::Values(BlockedCase{"sigint_then_sigterm", SIGINT, SIGTERM},
                                         BlockedCase{"ctrl_z_then_ctrl_c", SIGTSTP, SIGINT}),
                         case_name<BlockedCase>);

// With the mouse on, the plot file's name is typed while the mouse moves
// and clicks: the file has exactly the typed name.
TEST(MouseLines, MouseReportsNeverEnterTheHpglName) {
    TempDir dir = make_work_dir("0.0 1 2 10.0 6 1\n", {"examples/sine.dat"});
    PtySession s(in_dir(dir));
    ASSERT_TRUE(open_display_item_from_main_menu(s, "b"));
    ASSERT_TRUE(wait_for_text(s, "Enter filename for HPGL file"));
    press(s, "pl");
    send_paced(s,
               {mouse_report(35, 30, 11), mouse_report(35, 31, 12), mouse_report(0, 31, 12),
                mouse_report(0, 31, 12, false), mouse_report(35, 40, 13) + "ot" + mouse_report(35, 41, 13)},
               20ms);
    press(s, ".plt\r");
    ASSERT_TRUE(wait_for_text(s, "FFT DATA DISPLAY FUNCTIONS"));
    EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"korvane.cnf", "plot.plt", "sine.dat"}));
    EXPECT_EQ(s.received.find("[<35;"), std::string::npos) << "a report was echoed";
}

}  // namespace
}  // namespace e2e
