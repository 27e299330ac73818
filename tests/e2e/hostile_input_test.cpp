// Input and settings an attacker or an unlucky setup could give korvane at a
// real terminal: escape sequences whose bytes trickle in, a print command
// full of control bytes that cannot even start, and errors that must still
// be told once the screen is given back, whichever way the program ends.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "support/korvane.h"

extern char** environ;

namespace e2e {
namespace {

constexpr const char* chart_prompt = "Press any key to exit graphics mode";

// What the program wrote after it left the alternate screen for the last
// time; empty if it never left it.
std::string after_leaving_the_screen(const PtySession& s) {
    const std::size_t left = s.received.rfind("\x1b[?1049l");
    return left == std::string::npos ? std::string() : s.received.substr(left);
}

// ---------------------------------------------------------------------------
// Escape sequences whose bytes come slowly, as over a slow remote link: at a
// line prompt, no byte of them becomes text.

constexpr const char* path_prompt = "Enter new path, or <CR> to keep current path";

class SlowSequence : public testing::TestWithParam<int> {};

TEST_P(SlowSequence, NoByteOfItEntersTheLine) {
    const Millis gap(GetParam());
    KorvaneRun run;
    PtySession& s = run.session;
    ASSERT_TRUE(open_forward_path_prompt(s));
    ASSERT_TRUE(settle(s));
    // An Up arrow (no role in a line) cut after its Escape and after its
    // '[', a mouse report cut in three, an F5 one byte at a time.
    send_paced(s, {"o1\x1b", "[", "A", "2\x1b[", "<35;7", "0;20M", "3\x1b", "[", "1", "5", "~", "4"}, gap);
    ASSERT_TRUE(wait_for_text_at(s, 2, 0, "o1234 "));
    press(s, "\r");
    ASSERT_TRUE(wait_for_text(s, "Enter file format for search"));
    press(s, "*.dat\r");
    ASSERT_TRUE(wait_for_text(s, "Number of matching files: 0"));
    press(s, "\r");
    ASSERT_TRUE(wait_for_text(s, "(y/N)?"));
    press(s, "n");
    ASSERT_TRUE(wait_for_text(s, path_prompt));
    EXPECT_TRUE(wait_for_text_at(s, 0, 0, "Current search path is o1234 "));
}

INSTANTIATE_TEST_SUITE_P(PauseBetweenBytes, SlowSequence, testing::Values(50, 100, 500),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "_ms";
                         });

// ---------------------------------------------------------------------------
// A chart snapshot that cannot be written is told after the screen is left.

enum class WayOut { quit, sigterm, ctrl_c };

struct WayOutCase {
    const char* name;
    WayOut way;
    int status;
};
void PrintTo(const WayOutCase& c, std::ostream* os) { *os << c.name; }

class FailedSnapshot : public testing::TestWithParam<WayOutCase> {};

TEST_P(FailedSnapshot, IsReportedAfterTheScreenIsLeft) {
    const WayOutCase& c = GetParam();
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    PtySession s(korvane_session(
        dir, {{"KORVANE_GRAPHICS", "braille"}, {"KORVANE_SNAPSHOT", "/nonexistent-korvane-dir"}}));
    ASSERT_TRUE(open_display_item_from_main_menu(s, "e"));
    ASSERT_TRUE(wait_for_text_at(s, 0, 0, chart_prompt));
    ASSERT_TRUE(settle(s));
    const std::string report =
        "korvane: cannot write chart snapshot /nonexistent-korvane-dir/chart-0001.png: No such file or directory";
    // Not while the program has the screen.
    EXPECT_EQ(s.received.find(report), std::string::npos);
    switch (c.way) {
    case WayOut::quit:
        press(s, "x");
        ASSERT_TRUE(wait_for_text(s, "FFT DATA DISPLAY FUNCTIONS"));
        press(s, "a");
        ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
        press(s, "a");
        break;
    case WayOut::sigterm: send_signal(s, SIGTERM); break;
    case WayOut::ctrl_c: send(s, "\x03"); break;
    }
    EXPECT_EQ(wait_exit(s), c.status);
    EXPECT_TRUE(terminal_given_back(s));
    const std::string after = after_leaving_the_screen(s);
    EXPECT_NE(after.find(report + "\r\n"), std::string::npos) << after;
    EXPECT_TRUE(screen_contains(s, "korvane: cannot write chart snapshot")) << screen_dump(s);
}

INSTANTIATE_TEST_SUITE_P(WaysOut, FailedSnapshot,
                         testing::Values(WayOutCase{"quit", WayOut::quit, 0},
                                         WayOutCase{"sigterm", WayOut::sigterm, 128 + SIGTERM},
                                         WayOutCase{"ctrl_c", WayOut::ctrl_c, 128 + SIGINT}),
                         case_name<WayOutCase>);

// ---------------------------------------------------------------------------
// A print command that cannot be started is named with its control bytes
// masked: the title and the screen stay as they were.

// The most bytes of arguments and environment the kernel passes to a new
// program under this stack limit.
std::size_t exec_argument_room() {
    rlimit stack{};
    getrlimit(RLIMIT_STACK, &stack);
    const std::size_t most = 6u << 20;  // three quarters of the default 8 MB stack
    std::size_t room = stack.rlim_cur == RLIM_INFINITY ? most : std::min<std::size_t>(most, stack.rlim_cur / 4);
    return std::max<std::size_t>(room, 128u << 10);
}

// Variables that fill the environment so that korvane itself still starts
// but the shell, which also gets the command as an argument, does not.
EnvAdditions environment_near_the_limit(std::size_t command_size) {
    std::size_t inherited = 4096;  // what the harness adds, with room to spare
    for (char** entry = environ; *entry != nullptr; ++entry) inherited += std::strlen(*entry) + 1 + sizeof(char*);
    const std::size_t korvane_needs = inherited + 2 * 256 + command_size;
    const std::size_t room = exec_argument_room();
    std::size_t fill = room - command_size / 2 - korvane_needs;
    EnvAdditions env;
    for (int i = 0; fill > 64; ++i) {
        const std::size_t piece = std::min<std::size_t>(fill, 100000);
        const std::string name = "KORVANE_TEST_FILL_" + std::to_string(i);
        env.emplace_back(name, std::string(piece - name.size() - 2 - sizeof(char*), 'f'));
        fill -= piece;
    }
    return env;
}

TEST(PrintCommand, OneThatCannotStartIsNamedWithQuestionMarks) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    const std::string command = "\x1b]0;owned\x07\x1b[2J" + std::string(32000, 'x');
    EnvAdditions env = environment_near_the_limit(command.size());
    env.emplace_back("KORVANE_PRINTER", "|" + command);
    PtySession s(korvane_session(dir, env));
    ASSERT_TRUE(print_sine_listing(s));
    const std::size_t mark = bytes_received(s);
    press(s, "1\r");
    ASSERT_TRUE(wait_until(s, [&] { return bytes_since(s, mark).find(": Argument list too long.") != std::string::npos; },
                           "the reason the command did not start"));
    const std::string shown = bytes_since(s, mark);
    EXPECT_NE(shown.find("The listing could not be printed."), std::string::npos) << shown.substr(0, 200);
    EXPECT_NE(shown.find("Reason: cannot start ?]0;owned??[2Jxxx"), std::string::npos)
        << shown.substr(0, 200);
    EXPECT_EQ(shown.find("\x1b]0;"), std::string::npos) << "the command's bytes reached the terminal";
    EXPECT_EQ(shown.find('\x07'), std::string::npos);
    send_signal(s, SIGTERM);
    EXPECT_EQ(wait_exit(s), 128 + SIGTERM);
}

}  // namespace
}  // namespace e2e
