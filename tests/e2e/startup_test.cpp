// Before the menus: the command line and the places of the initialization
// file as the real program finds them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/korvane.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string usage_hint = "Try 'korvane --help' for more information.\n";

struct ArgumentCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string out_start;  // what standard output begins with
    std::string err;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class CommandLine : public testing::TestWithParam<ArgumentCase> {};

// Each argument is answered before the terminal is touched: on a pipe the
// streams and the status, on a terminal no mode switched and no escape sent.
TEST_P(CommandLine, AnswersWithoutTouchingTheTerminal) {
    const ArgumentCase& c = GetParam();
    TempDir dir = make_work_dir();
    std::vector<std::string> argv{KORVANE_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());

    ScriptOptions script = korvane_script(dir, "a");
    script.argv = argv;
    ScriptResult r = run_script(script);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.out.starts_with(c.out_start)) << r.out;
    EXPECT_EQ(r.err, c.err);

    SessionOptions session = korvane_session(dir);
    session.argv = argv;
    PtySession s(session);
    EXPECT_EQ(wait_exit(s), c.status);
    EXPECT_FALSE(s.alt_screen_entered);
    EXPECT_EQ(s.received.find('\x1b'), std::string::npos) << s.received;
    ASSERT_TRUE(s.have_modes_after);
    EXPECT_TRUE(same_modes(s.modes_before, s.modes_after));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    testing::Values(
        ArgumentCase{"help", {"--help"}, 0, "Usage: korvane [--help | --version]\n", ""},
        ArgumentCase{"version", {"--version"}, 0, "korvane " KORVANE_VERSION "\n", ""},
        ArgumentCase{"unknown_option", {"-x"}, 2, "", "korvane: unknown argument '-x'\n" + usage_hint},
        ArgumentCase{"near_miss", {"--versions"}, 2, "", "korvane: unknown argument '--versions'\n" + usage_hint},
        ArgumentCase{"data_file", {"sine.dat"}, 2, "", "korvane: unknown argument 'sine.dat'\n" + usage_hint},
        ArgumentCase{"help_and_more", {"--help", "x"}, 2, "", "korvane: unknown argument 'x'\n" + usage_hint},
        // An argument is shown, never obeyed: its control bytes print as '?'.
        ArgumentCase{"control_bytes", {"\x1b]0;title\a"}, 2, "", "korvane: unknown argument '?]0;title?'\n" + usage_hint}),
    case_name<ArgumentCase>);

TEST(CommandLine, VersionIsTheWholeLine) {
    ScriptOptions script;
    script.argv = {KORVANE_BINARY, "--version"};
    EXPECT_EQ(run_script(script).out, "korvane " KORVANE_VERSION "\n");
}

// An answer that cannot be written is no success.
TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
    for (const char* argument : {"--help", "--version"}) {
        ScriptOptions script;
        script.argv = {"/bin/sh", "-c", std::string("exec '") + KORVANE_BINARY + "' " + argument + " >/dev/full"};
        ScriptResult r = run_script(script);
        EXPECT_EQ(r.status, 1) << argument;
        EXPECT_EQ(r.err, std::string("korvane: standard output: ") + std::strerror(ENOSPC) + "\n") << argument;
    }
}

// The help names every setting and the places, in order, where this very
// program looks for its initialization file.
TEST(CommandLine, HelpListsTheSettingsAndThePlaces) {
    TempDir dir;
    ScriptOptions script = korvane_script(dir, "");
    script.argv = {KORVANE_BINARY, "--help"};
    ScriptResult r = run_script(script);
    ASSERT_EQ(r.status, 0);
    for (const char* setting :
         {"KORVANE_ADAPTER", "KORVANE_GRAPHICS", "KORVANE_MOUSE", "KORVANE_PRINTER", "KORVANE_SNAPSHOT", "menus"})
        EXPECT_NE(r.out.find(setting), std::string::npos) << setting;
    // How to quit, and how to turn the mouse on.
    EXPECT_NE(r.out.find("A Quit in\nthe main menu ends korvane"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Mouse: set the sixth value of the initialization file to 1"), std::string::npos) << r.out;
    const fs::path program = fs::canonical(KORVANE_BINARY);
    const std::vector<std::string> places = {
        "  " + derived_init_file_name(program.string()) + "\n",
        "  korvane.cnf (in the current directory)\n",
        "  " + (dir.path / ".config" / "korvane" / "korvane.cnf").string() + "\n",  // as the harness sets it
        "  " + (program.parent_path().parent_path() / "share" / "korvane" / "korvane.cnf").string() + "\n",
    };
    std::size_t previous = 0;
    for (const std::string& place : places) {
        std::size_t at = r.out.find(place);
        ASSERT_NE(at, std::string::npos) << place << r.out;
        EXPECT_GT(at, previous) << place;
        previous = at;
    }
}

// The real program copied into a directory with a '.' in its name: it reads
// the file beside it, the user's file, or refuses a FIFO at once.
TEST(InitFilePlaces, TheRealProgramFindsItsFile) {
    enum Place { beside, user, fifo_here };
    struct Case {
        const char* name;
        Place place;
        int status;
    };
    const Case cases[] = {
        {"beside the program, under tools.v2", beside, 0},
        {"the user's configuration directory", user, 0},
        {"a FIFO in the current directory's place", fifo_here, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tree;
        const fs::path bin = tree.path / "tools.v2" / "bin";
        const fs::path here = tree.path / "work";
        const fs::path config = tree.path / "config";
        fs::create_directories(bin);
        fs::create_directories(here);
        fs::create_directories(config / "korvane");
        const fs::path program = bin / "korvane";
        fs::copy_file(fs::canonical(KORVANE_BINARY), program);
        if (c.place == beside) std::ofstream(bin / "korvane.CNF") << standard_cnf;
        if (c.place == user) std::ofstream(config / "korvane" / "korvane.cnf") << standard_cnf;
        if (c.place == fifo_here) {
            ASSERT_EQ(mkfifo((here / "korvane.cnf").c_str(), 0600), 0);
        }

        ScriptOptions script;
        script.argv = {program.string()};
        script.input = "a";
        script.working_directory = here.string();
        script.env = {{"KORVANE_MOUSE", "off"}, {"XDG_CONFIG_HOME", config.string()}};
        script.timeout = std::chrono::milliseconds(5000);
        ScriptResult r = run_script(script);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        if (c.status == 255) {
            EXPECT_NE(r.out.find("Unable to open initialization file " + (bin / "korvane.CNF").string() + ".\n"),
                      std::string::npos)
                << r.out;
        }
    }
}

}  // namespace
}  // namespace e2e
