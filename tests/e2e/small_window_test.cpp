// A window made smaller than the screens need during a run holds the
// program on a warning until it is large enough again; resizes in a storm
// never keep a key from being taken.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include <unistd.h>

#include "support/korvane.h"

namespace e2e {
namespace {

constexpr const char* warning = "This terminal has 70 x 20 cells; korvane's screens need 80 x 24.";

TEST(SmallWindow, AtAMenuTheWarningHoldsAndKeysAreNoAnswers) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(wait_for_title(s, "MAIN MENU"));
    press(s, keys::down);  // one key a read: a menu counts keys typed ahead once
    press(s, keys::down);
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 2));
    resize(s, 20, 70);
    ASSERT_TRUE(wait_for_text_at(s, 0, 0, warning));
    EXPECT_TRUE(screen_contains(s, "Make the window larger to go on."));
    press(s, "a");  // Quit, were it taken
    press(s, "\r");
    ASSERT_TRUE(settle(s));
    EXPECT_FALSE(s.exited);
    EXPECT_TRUE(screen_contains(s, warning));
    resize(s, 25, 80);
    ASSERT_TRUE(wait_for_title(s, "MAIN MENU -- FFT GRAPHING FUNCTIONS"));
    ASSERT_TRUE(wait_for_highlight(s, main_menu_layout, 2));
    EXPECT_FALSE(screen_contains(s, "Make the window larger"));
    press(s, "a");
    EXPECT_EQ(wait_exit(s), 0);
}

// At a line prompt the line typed so far comes back whole, and keys typed
// while the warning showed are not in it.
TEST(SmallWindow, AtALinePromptTheLineComesBack) {
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(open_forward_path_prompt(s));
    press(s, "abc");
    ASSERT_TRUE(wait_for_text_at(s, 2, 0, "abc "));
    resize(s, 20, 70);
    ASSERT_TRUE(wait_for_text_at(s, 0, 0, warning));
    press(s, "xyz\r");
    ASSERT_TRUE(settle(s));
    resize(s, 25, 80);
    ASSERT_TRUE(wait_for_text_at(s, 1, 0, "Enter new path, or <CR> to keep current path"));
    ASSERT_TRUE(wait_for_text_at(s, 2, 0, "abc "));
    press(s, "d\r");
    ASSERT_TRUE(wait_for_text(s, "Enter file format for search"));
    press(s, "*.dat\r");
    ASSERT_TRUE(wait_for_text(s, "Number of matching files: 0"));
    press(s, "\r");
    ASSERT_TRUE(wait_for_text(s, "Do you want to abort this function"));
    press(s, "n");
    EXPECT_TRUE(wait_for_text(s, "Current search path is abcd"));
}

// Resizes by the thousand a second while a sixel chart shows: a key still ends
// the chart within a second.
TEST(ResizeStorm, AKeyIsTakenWithinASecond) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    PtySession s(korvane_session(dir, {{"KORVANE_GRAPHICS", "sixel"}}));
    ASSERT_TRUE(open_display_item_from_main_menu(s, "e"));
    ASSERT_TRUE(wait_for_text_at(s, 0, 0, "Press any key to exit graphics mode"));
    ASSERT_TRUE(settle(s));
    using Clock = std::chrono::steady_clock;
    const auto storm_start = Clock::now();
    auto key_sent = Clock::time_point{};
    auto menu_back = Clock::time_point{};
    // The output is read now and then only, as a slow link does: a repaint
    // blocks while the next resizes come.
    for (int round = 0; Clock::now() - storm_start < 3s && menu_back == Clock::time_point{}; ++round) {
        send_signal(s, SIGWINCH);
        usleep(250);
        if (round % 80 == 0) pump(s);
        if (key_sent == Clock::time_point{} && Clock::now() - storm_start > 500ms) {
            send(s, "x");
            key_sent = Clock::now();
        }
        if (key_sent != Clock::time_point{} && screen_contains(s, "FFT DATA DISPLAY FUNCTIONS"))
            menu_back = Clock::now();
    }
    ASSERT_NE(key_sent, Clock::time_point{});
    ASSERT_NE(menu_back, Clock::time_point{}) << "the key was not taken within 2.5 s";
    EXPECT_LT(std::chrono::duration_cast<Millis>(menu_back - key_sent).count(), 1000);
}

}  // namespace
}  // namespace e2e
