// The end-to-end harness itself, checked against small standard programs
// whose behaviour is known, so that a failing korvane test points at
// korvane and not at the harness.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "support/pty_session.h"
#include "support/requirements.h"
#include "support/scoped_env.h"
#include "support/script_runner.h"
#include "support/temp_dir.h"

namespace e2e {
namespace {

// Runs small shell commands, cat and sleep under the harness and compares what it reports with
// results known beforehand. The terminal tests give a PtySession a command, wait for text, quiet
// or the exit, and then read the emulated screen, the modes and the byte stream out of the
// session. The script tests go through run_script instead, where input and output are pipes and
// one result struct carries streams, status and timeout. Environment changes made here belong to
// the whole test process, so they have to be undone before the next test starts.
SessionOptions shell_command(const std::string& command) {
    SessionOptions options;
    options.argv = {"/bin/sh", "-c", command};
    return options;
}

TEST(PtyHarness, ReadsTextAndAttributesOfCells) {
    PtySession s(shell_command(
        "printf 'ab\\033[7mXY\\033[0m \\033[4mU\\033[0m \\033[1mB\\033[0m\\n'; printf '\\033[3;21Hat 3 21'"));
    ASSERT_EQ(wait_exit(s), 0);
    // Columns count from 0: a and b fill 0 and 1, reversed X and Y 2 and 3, underlined U is 5 and
    // bold B is 7. The escape sequences take no cells.
    EXPECT_EQ(row_text(s, 0).substr(0, 9), "abXY U B ");
    EXPECT_EQ(row_text(s, 0).size(), 80u);
    EXPECT_FALSE(cell_attributes(s, 0, 1).reverse);
    EXPECT_TRUE(cell_attributes(s, 0, 2).reverse);
    EXPECT_TRUE(all_reverse(s, 0, 2, 2));
    // Three cells from column 2 reach the blank at column 4, which was printed after the reset, so
    // one plain cell is enough for a false answer.
    EXPECT_FALSE(all_reverse(s, 0, 2, 3));
    EXPECT_TRUE(cell_attributes(s, 0, 5).underline);
    EXPECT_FALSE(cell_attributes(s, 0, 5).reverse);
    EXPECT_TRUE(cell_attributes(s, 0, 7).bold);
    EXPECT_FALSE(cell_attributes(s, 0, 7).underline);
    // 1-based cursor addressing lands on 0-based row 2, column 20.
    EXPECT_EQ(row_text(s, 2).substr(20, 7), "at 3 21");
    EXPECT_TRUE(screen_contains(s, "at 3 21"));
}

TEST(PtyHarness, FindsTheOneReversedItem) {
    PtySession s(shell_command("printf '\\033[2;5Hone\\033[4;5H\\033[7mtwo\\033[0m\\033[6;5Hthree'"));
    ASSERT_EQ(wait_exit(s), 0);
    // Rows and columns here are 0-based, so the cursor address 2;5 in the command is the spot {1,
    // 4}. The result is an index into this list, -1 when no listed item is reversed and -2 when
    // more than one is.
    std::vector<ScreenSpot> items{{1, 4}, {3, 4}, {5, 4}};
    EXPECT_EQ(highlighted_item(s, items), 1);
    EXPECT_EQ(highlighted_item(s, {{1, 4}, {5, 4}}), -1);

    PtySession two(shell_command("printf '\\033[7mA\\033[2;1HB\\033[0m'"));
    ASSERT_EQ(wait_exit(two), 0);
    EXPECT_EQ(highlighted_item(two, {{0, 0}, {1, 0}}), -2);
}

TEST(PtyHarness, TypedKeysReachTheProgramAndItsEchoTheScreen) {
    PtySession s(SessionOptions{.argv = {"cat"}});
    press(s, "hello\r");
    // The terminal echoes the typed line on row 0, and cat, which gets the line only once Enter
    // completes it, writes its copy on row 1. Waiting for row 1 therefore proves that the keys
    // went through the program.
    ASSERT_TRUE(wait_until(s, [&] { return row_text(s, 1).starts_with("hello"); }, "cat's copy"));
    EXPECT_TRUE(row_text(s, 0).starts_with("hello"));  // the terminal's echo
    // Ctrl-D means end of file only on an empty input line, which holds here because the Enter
    // before it has already handed the line over.
    press(s, "\x04");                                 // end of file
    EXPECT_EQ(wait_exit(s), 0);
}

TEST(PtyHarness, ReportsExitStatus) {
    PtySession s(shell_command("exit 3"));
    EXPECT_EQ(wait_exit(s), 3);
    EXPECT_TRUE(s.exited);
}

struct SignalCase {
    int signal_number;
    int status;
};
// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter, which would otherwise show as raw bytes.
void PrintTo(const SignalCase& c, std::ostream* os) { *os << "signal " << c.signal_number; }

class PtyHarnessSignals : public testing::TestWithParam<SignalCase> {};

TEST_P(PtyHarnessSignals, GiveOneHundredTwentyEightPlusTheSignal) {
    PtySession s(SessionOptions{.argv = {"sleep", "30"}});
    ASSERT_TRUE(settle(s));
    send_signal(s, GetParam().signal_number);
    EXPECT_EQ(wait_exit(s), GetParam().status);
}

// Each status is 128 plus the signal's number: SIGINT is 2 and gives 130, SIGTERM 15 gives 143,
// SIGHUP 1 gives 129 and SIGKILL 9 gives 137.
INSTANTIATE_TEST_SUITE_P(Signals, PtyHarnessSignals,
                         testing::Values(SignalCase{SIGINT, 130}, SignalCase{SIGTERM, 143},
                                         SignalCase{SIGHUP, 129}, SignalCase{SIGKILL, 137}));

TEST(PtyHarness, WaitForTextFailsWithAScreenDump) {
    // The sleep keeps the program alive, so the short waits below end by their timeout and not
    // because the program has gone.
    PtySession s(shell_command("printf 'something else'; sleep 30"));
    ASSERT_TRUE(wait_for_text(s, "something"));
    testing::AssertionResult missing = wait_for_text(s, "never shown", 200ms);
    EXPECT_FALSE(missing);
    // The newline straight after the text also checks that the dump drops the blanks filling the
    // rest of the 80-column row.
    EXPECT_NE(std::string(missing.message()).find(" 0 |something else\n"), std::string::npos)
        << missing.message();
    // The text is on the screen but starts at column 0, so a check for column 1 must fail. The
    // word "else" starts at column 10, after nine letters and a space.
    testing::AssertionResult misplaced = wait_for_text_at(s, 0, 1, "something", 200ms);
    EXPECT_FALSE(misplaced);
    EXPECT_NE(std::string(misplaced.message()).find("at row 0 column 1"), std::string::npos);
    EXPECT_TRUE(wait_for_text_at(s, 0, 10, "else", 200ms));

    // Here the program is gone long before the 3 seconds are up, and the message has to give that
    // as the cause.
    PtySession ended(shell_command("printf bye"));
    testing::AssertionResult gone = wait_for_text(ended, "never shown", 3s);
    EXPECT_FALSE(gone);
    EXPECT_NE(std::string(gone.message()).find("the program ended"), std::string::npos);
}

TEST(PtyHarness, WaitExitTimesOut) {
    PtySession s(SessionOptions{.argv = {"sleep", "30"}});
    // The macro intercepts the failure that wait_exit records and passes only if there is exactly
    // one, nonfatal and containing this text.
    EXPECT_NONFATAL_FAILURE(wait_exit(s, 200ms), "did not end");
}  // the session kills the program on its way out

TEST(PtyHarness, MasterModesFollowTheSlaveWhileRunningAndAfterExit) {
    // "ready" is printed after stty has finished, so once it is seen the new modes are in force
    // and current_modes cannot read the old ones.
    PtySession running(shell_command("stty -echo -icanon; printf ready; sleep 30"));
    ASSERT_TRUE(wait_for_text(running, "ready"));
    EXPECT_TRUE(running.modes_before.c_lflag & ECHO);
    EXPECT_TRUE(running.modes_before.c_lflag & ICANON);
    termios now = current_modes(running);
    EXPECT_FALSE(now.c_lflag & ECHO);
    EXPECT_FALSE(now.c_lflag & ICANON);

    // ECHO is a local flag and ICRNL an input flag, so the two expected names show that same_modes
    // compares more than one flag word. A zero exit status does not make up for changed modes.
    PtySession changed(shell_command("stty -echo -icanon -icrnl"));
    ASSERT_EQ(wait_exit(changed), 0);
    testing::AssertionResult same = same_modes(changed.modes_before, changed.modes_after);
    EXPECT_FALSE(same);
    EXPECT_NE(std::string(same.message()).find("-ECHO"), std::string::npos) << same.message();
    EXPECT_NE(std::string(same.message()).find("-ICRNL"), std::string::npos) << same.message();
    EXPECT_FALSE(terminal_given_back(changed));

    // stty -g prints the settings in a form stty can read back. The raw phase in between does not
    // count, only the state at exit compared with the one at the start.
    PtySession restored(shell_command("saved=$(stty -g); stty raw -echo; stty \"$saved\""));
    ASSERT_EQ(wait_exit(restored), 0);
    EXPECT_TRUE(same_modes(restored.modes_before, restored.modes_after));
    EXPECT_TRUE(terminal_given_back(restored));
}

TEST(PtyHarness, SetsTheWindowSize) {
    SessionOptions options = shell_command("stty size");
    options.rows = 30;
    options.columns = 100;
    PtySession s(options);
    ASSERT_EQ(wait_exit(s), 0);
    EXPECT_TRUE(row_text(s, 0).starts_with("30 100"));
    // A row's text is as wide as the session's window, padded with blanks, so it follows
    // options.columns.
    EXPECT_EQ(row_text(s, 0).size(), 100u);
}

TEST(PtyHarness, TracksAlternateScreenCursorAndMouse) {
    // The pause parts the set-up from the clean-up, so that the wait can return while the
    // alternate screen is still showing. Without it both could arrive together and leave only the
    // final state to look at.
    PtySession good(shell_command(
        "printf '\\033[?1049h\\033[?25l\\033[?1003h\\033[?1006hon the alternate screen'; sleep 0.1; "
        "printf '\\033[?1003l\\033[?1006l\\033[0m\\033[?25h\\033[?1049l'"));
    ASSERT_TRUE(wait_for_text(good, "on the alternate screen"));
    EXPECT_TRUE(good.alt_screen);
    EXPECT_FALSE(good.cursor_visible);
    EXPECT_NE(good.mouse_mode, 0);
    ASSERT_EQ(wait_exit(good), 0);
    // These two record that something happened at some time and stay true after the program has
    // put it back, unlike alt_screen and cursor_visible, which follow the current state.
    EXPECT_TRUE(good.alt_screen_entered);
    EXPECT_TRUE(good.cursor_hidden_once);
    EXPECT_NE(good.screen_at_leave.find("on the alternate screen"), std::string::npos);
    EXPECT_FALSE(screen_contains(good, "on the alternate screen"));  // the normal screen is back
    EXPECT_TRUE(terminal_given_back(good));

    struct Case {
        const char* command;
        const char* complaint;
    };
    // Every command exits with 0 but leaves something behind, and the complaint must name it. The
    // fourth does leave the alternate screen, so its leftover is the reverse attribute.
    for (const Case& c : {Case{"printf '\\033[?1049hx'", "alternate screen"},
                          Case{"printf '\\033[?25lx'", "cursor"},
                          Case{"printf '\\033[?1003hx'", "mouse"},
                          Case{"printf '\\033[?1049h\\033[7mx\\033[?1049l'", "attributes"},
                          Case{"printf '\\033[4mx'", "attributes"}}) {
        PtySession bad(shell_command(c.command));
        ASSERT_EQ(wait_exit(bad), 0);
        testing::AssertionResult back = terminal_given_back(bad);
        EXPECT_FALSE(back) << c.command;
        EXPECT_NE(std::string(back.message()).find(c.complaint), std::string::npos) << back.message();
    }
}

TEST(PtyHarness, CountsTheBytesOneKeyCauses) {
    PtySession s(shell_command("stty -echo; read a; printf abc; read b; printf '%s' \"$a$b\""));
    ASSERT_TRUE(settle(s));
    // The mark is taken after the output has gone quiet and before the key is pressed. With echo
    // off, the bytes after it are the program's own reply and nothing else.
    std::size_t mark = bytes_received(s);
    press(s, "1\r");
    ASSERT_TRUE(wait_for_text(s, "abc"));
    // Seeing "abc" does not show that nothing follows it, so the output must go quiet again before
    // the exact count of three is checked.
    ASSERT_TRUE(settle(s));
    EXPECT_EQ(bytes_since(s, mark), "abc");
    EXPECT_EQ(bytes_received(s), mark + 3);
    press(s, "2\r");
    EXPECT_EQ(wait_exit(s), 0);
    EXPECT_TRUE(screen_contains(s, "abc12"));
    EXPECT_EQ(s.received.substr(s.received.size() - 2), "12");
}

TEST(PtyHarness, PacedSendingKeepsTheGaps) {
    PtySession s(SessionOptions{.argv = {"cat"}});
    ASSERT_TRUE(settle(s));
    auto start = std::chrono::steady_clock::now();
    send_paced(s, {"a", "b", "c", "\r"}, 50ms);
    // Four keys have three gaps, 3 times 50 ms. Only a lower bound is checked, since a busy
    // machine can stretch the gaps.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
    ASSERT_TRUE(wait_until(s, [&] { return row_text(s, 1).starts_with("abc"); }, "cat's copy"));
}

TEST(PtyHarness, AnswersTerminalQueries) {
    // A device-attributes query gets the emulator's answer on the input side.
    PtySession s(shell_command("stty raw -echo; printf '\\033[c'; head -c 3 | od -An -c"));
    // The emulator's answer has no line end, so head would never receive it in line mode; hence
    // the raw setting. Its first three bytes are escape, [ and ?, and od prints escape as octal
    // 033.
    EXPECT_EQ(wait_exit(s), 0);
    EXPECT_TRUE(screen_contains(s, "033   [   ?")) << screen_dump(s);
}

TEST(PtyHarness, BuildsTheEnvironmentAndWorkingDirectory) {
    // Set in the test process itself, to show that a KORVANE_ variable from outside does not reach
    // the program, while one given in options.env does.
    setenv("KORVANE_LEAKED_SETTING", "1", 1);
    TempDir dir;
    SessionOptions options =
        shell_command("echo \"T=$TERM M=$KORVANE_MOUSE L=${KORVANE_LEAKED_SETTING:-unset}\"; pwd");
    options.env = {{"KORVANE_MOUSE", "off"}};
    options.working_directory = dir.path.string();
    PtySession s(options);
    ASSERT_EQ(wait_exit(s), 0);
    unsetenv("KORVANE_LEAKED_SETTING");
    EXPECT_TRUE(row_text(s, 0).starts_with("T=xterm-256color M=off L=unset")) << screen_dump(s);
    // The shell may print the directory with symbolic links resolved, so the expected path is
    // resolved too.
    EXPECT_TRUE(screen_contains(s, std::filesystem::canonical(dir.path).string())) << screen_dump(s);

    SessionOptions dumb = shell_command("echo \"T=$TERM\"");
    dumb.env = {{"TERM", "dumb"}};
    PtySession d(dumb);
    ASSERT_EQ(wait_exit(d), 0);
    EXPECT_TRUE(row_text(d, 0).starts_with("T=dumb"));
}

TEST(PtyHarness, ReportsAProgramThatCannotRun) {
    PtySession s(SessionOptions{.argv = {"/nonexistent/program"}});
    EXPECT_EQ(wait_exit(s), 127);
    EXPECT_TRUE(screen_contains(s, "cannot run /nonexistent/program"));
}

TEST(PtyHarness, MouseReportsAreSgrEncoded) {
    // Arguments are button, column and row, counted from 0, and the report counts from 1: column
    // 19, row 4 becomes 20;5. A press ends in M, a release, asked for by the false, in m.
    EXPECT_EQ(mouse_report(0, 0, 0), "\x1b[<0;1;1M");
    EXPECT_EQ(mouse_report(2, 19, 4, false), "\x1b[<2;20;5m");
    EXPECT_EQ(mouse_report(35, 79, 24), "\x1b[<35;80;25M");
}

TEST(ScriptRunner, FeedsStandardInputFromAPipeAndCapturesBothStreams) {
    ScriptResult r = run_script(
        {.input = "line one\nline two",
         .argv = {"/bin/sh", "-c", "[ -t 0 ] || echo pipe; cat; echo oops >&2; exit 4"}});
    // The input has no final newline and none may be added. The first line appears because
    // standard input is not a terminal.
    EXPECT_EQ(r.out, "pipe\nline one\nline two");
    EXPECT_EQ(r.err, "oops\n");
    EXPECT_EQ(r.status, 4);
    EXPECT_FALSE(r.timed_out);
}

TEST(ScriptRunner, RunsInTheWorkingDirectoryWithTheEnvironment) {
    TempDir dir = make_work_dir("1 2 3 4 5 6\n");
    ScriptResult r = run_script({.argv = {"/bin/sh", "-c", "cat korvane.cnf; echo \"$TERM $KORVANE_ADAPTER\""},
                                 .working_directory = dir.path.string(),
                                 .env = {{"KORVANE_ADAPTER", "vga"}}});
    EXPECT_EQ(r.out, "1 2 3 4 5 6\nxterm-256color vga\n");
    EXPECT_EQ(r.status, 0);
}

TEST(ScriptRunner, KillsAProgramThatOverstaysItsTimeout) {
    auto start = std::chrono::steady_clock::now();
    ScriptResult r = run_script({.argv = {"sleep", "30"}, .timeout = 300ms});
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(r.status, 128 + SIGKILL);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(ScriptRunner, SurvivesAProgramThatStopsReadingItsInput) {
    // One mebibyte is more than a pipe holds by default, so the runner is still writing when head
    // leaves after 10 bytes. The broken pipe must neither end the test process nor spoil the
    // result.
    ScriptResult r = run_script({.input = std::string(1 << 20, 'x'), .argv = {"/bin/sh", "-c", "head -c 10"}});
    EXPECT_EQ(r.out, "xxxxxxxxxx");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.timed_out);
}

TEST(ScriptRunner, ChildGetsDefaultSignalDispositions) {
    // The test process ignores SIGPIPE; the program must not inherit that.
    ScriptResult r = run_script({.argv = {"grep", "SigIgn", "/proc/self/status"}});
    EXPECT_EQ(r.status, 0);
    // The mask has one bit per signal and ignored signals stay ignored across exec. An inherited
    // SIGPIPE, number 13, would show as 1000 at the end.
    EXPECT_NE(r.out.find("SigIgn:\t0000000000000000"), std::string::npos) << r.out;
}

TEST(TempDirFixture, HoldsTheInitializationFileAndCopiesAndIsRemoved) {
    std::filesystem::path kept;
    {
        TempDir dir = make_work_dir();
        kept = dir.path;
        EXPECT_EQ(read_file(dir.path / "korvane.cnf"), standard_cnf);
        write_file(dir, "data.dat", "2 0 1\n0\n1\n");
        copy_into(dir, dir.path / "data.dat", "copy.dat");
        EXPECT_EQ(read_file(dir.path / "copy.dat"), "2 0 1\n0\n1\n");
        std::filesystem::create_directory(dir.path / "sub");
        write_file(dir, "sub/inner.txt", "x");
        // Moving empties the source's path, so of the two objects destroyed at the closing brace
        // only one still names the directory. Its removal has to take the subdirectory along.
        TempDir moved(std::move(dir));
        EXPECT_TRUE(dir.path.empty());
        EXPECT_EQ(moved.path, kept);
    }
    EXPECT_FALSE(std::filesystem::exists(kept));

    TempDir with_example = make_work_dir(standard_cnf, {"examples/sine.dat"});
    // The example is copied under its bare file name, without the examples directory.
    EXPECT_EQ(read_file(with_example.path / "sine.dat"), read_file(source_path("examples/sine.dat")));
}

// A missing program skips a test on a developer's machine but fails it
// under CI=true; a program that is there lets the test go on.
void require_missing_program_under_ci() {
    // EXPECT_FATAL_FAILURE cannot use the calling test's local variables, so the setting is made
    // in this function, next to the call that needs it.
    testsupport::ScopedEnv ci("CI", "true");
    testsupport::have_program("/nonexistent/korvane-test-program");
}

TEST(Requirements, AMissingProgramFailsUnderCi) {
    EXPECT_FATAL_FAILURE(require_missing_program_under_ci(),
                         "/nonexistent/korvane-test-program is not installed (CI=true");
    testsupport::ScopedEnv ci("CI", "true");
    EXPECT_TRUE(testsupport::running_under_ci());
    EXPECT_TRUE(testsupport::have_program("/bin/sh"));
    EXPECT_TRUE(testsupport::machine_allows(true, "never shown"));
}

TEST(Requirements, OnlyCiTrueCountsAsCi) {
    for (const char* value : {"", "false", "1", "yes"}) {
        testsupport::ScopedEnv ci("CI", value);
        EXPECT_FALSE(testsupport::running_under_ci()) << value;
    }
    // A null value stands for the variable being absent, which differs from the empty string tried
    // in the loop.
    testsupport::ScopedEnv unset("CI", nullptr);
    EXPECT_FALSE(testsupport::running_under_ci());
}

}  // namespace
}  // namespace e2e
