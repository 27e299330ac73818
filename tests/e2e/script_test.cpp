// korvane driven by a keystroke script on a pipe: menu keys are single
// bytes, line answers end in '\n', and the end of the script ends the run.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/korvane.h"

namespace e2e {
namespace {

// The position of `text` in `out`, or npos; for checking order.
std::size_t at(const std::string& out, const std::string& text) {
    return out.find(text);
}

TEST(Script, OptionsDialogueAnswersThenQuit) {
    TempDir dir = make_work_dir();
    ScriptResult r = run_script(korvane_script(dir,
                                               "b"         // Reset options
                                               "q\n"       // not a choice
                                               "x\n"       // real/imaginary: no threshold question
                                               "p\n"       // positive frequencies only
                                               "b"         // again, to see the new settings
                                               "A\n"       // amplitude/phase: threshold asked
                                               "-1\n"
                                               "\n"        // layout kept
                                               "\r"        // Enter on the highlighted Reset options
                                               "\n-2.5e-1xyz\nAll\n"
                                               "b\n\n\n"   // all kept
                                               "a"));      // Quit
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::string& out = r.out;

    std::size_t first = at(out, "The FT coordinate system in use is: Amplitude/phase\n");
    ASSERT_NE(first, std::string::npos) << out;
    std::size_t invalid = at(out, "Not a valid entry\n");
    ASSERT_NE(invalid, std::string::npos);
    EXPECT_LT(first, invalid);
    // The question is not printed again after a wrong answer.
    std::string coordinate_prompt = "Enter 'X' for real/imaginary (x/y), 'A' amplitude/phase, or <CR> for no change\n";
    std::size_t prompt = out.find(coordinate_prompt, first);
    EXPECT_LT(prompt, invalid);
    std::size_t layout_1 = at(out, "The frequency spectrum is set to display positive and negative frequencies\n");
    ASSERT_NE(layout_1, std::string::npos);
    EXPECT_GT(out.find(coordinate_prompt, prompt + 1), layout_1);

    std::size_t second = at(out, "The FT coordinate system in use is: real/imaginary\n");
    ASSERT_NE(second, std::string::npos);
    EXPECT_GT(at(out, "minimum amplitude"), second) << "no threshold question after X";
    EXPECT_NE(out.find("The minimum amplitude for phase to be defined is 0.000000\n"
                       "(Lower amplitude signals have their phase set to 0)\n"
                       "Enter a new minimum amplitude or <CR> to leave as is\n",
                       second),
              std::string::npos);
    EXPECT_NE(out.find("The frequency spectrum is set to display only positive frequencies\n", second),
              std::string::npos);

    std::size_t third = out.find("The FT coordinate system in use is: Amplitude/phase\n", second);
    ASSERT_NE(third, std::string::npos);
    EXPECT_NE(out.find("The minimum amplitude for phase to be defined is -1.000000\n", third), std::string::npos);
    std::size_t fourth = out.find("The FT coordinate system in use is: Amplitude/phase\n", third + 1);
    ASSERT_NE(fourth, std::string::npos);
    EXPECT_NE(out.find("The minimum amplitude for phase to be defined is -0.250000\n", fourth), std::string::npos);
    EXPECT_NE(out.find("The frequency spectrum is set to display positive and negative frequencies\n", fourth),
              std::string::npos);

    // Quit clears the screen last; a pipe gets no terminal modes.
    EXPECT_TRUE(out.ends_with("\x1b[2J\x1b[H")) << testing::PrintToString(out.substr(out.size() - 40));
    EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos);
}

TEST(Script, MenusAreWrittenToAPipeAsOnATerminal) {
    TempDir dir = make_work_dir();
    ScriptResult r = run_script(korvane_script(dir, "ja" "i\x1b[B\x1b[Ba" "a"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::size_t main = at(r.out, "\x1b[1;20H\x1b[4mMAIN MENU -- FFT GRAPHING FUNCTIONS\n");
    std::size_t display = at(r.out, "FFT DATA DISPLAY FUNCTIONS\n");
    std::size_t filter = at(r.out, "FFT FILTERING MENU\n");
    ASSERT_NE(main, std::string::npos) << r.out;
    ASSERT_NE(display, std::string::npos);
    ASSERT_NE(filter, std::string::npos);
    EXPECT_LT(main, display);
    EXPECT_LT(display, filter);
    EXPECT_NE(r.out.find("Display data file (HPGL, graphics screen, or printer)"), std::string::npos);
    EXPECT_NE(r.out.find("Print data file to printer"), std::string::npos);
    EXPECT_NE(r.out.find("High-pass filter"), std::string::npos);
    EXPECT_TRUE(r.out.ends_with("\x1b[2J\x1b[H"));
}

struct EndCase {
    const char* name;
    const char* input;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ScriptEnd : public testing::TestWithParam<EndCase> {};

// Wherever the script runs out, the program ends at once with status 1.
TEST_P(ScriptEnd, EndOfInputEndsTheProgram) {
    TempDir dir = make_work_dir();
    ScriptOptions options = korvane_script(dir, GetParam().input);
    options.timeout = std::chrono::milliseconds(10000);
    ScriptResult r = run_script(options);
    EXPECT_FALSE(r.timed_out) << "the program waited or spun at end of input";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korvane: end of input\n");
}

INSTANTIATE_TEST_SUITE_P(Places, ScriptEnd,
                         testing::Values(EndCase{"main_menu", ""}, EndCase{"after_moves", "\x1b[B\x1b[B"},
                                         EndCase{"display_menu", "j"}, EndCase{"filter_menu", "i\x1b[B"},
                                         EndCase{"coordinate_question", "b"},
                                         EndCase{"half_a_line", "bxy"},
                                         EndCase{"threshold_question", "ba\n"},
                                         EndCase{"layout_question", "bx\n"},
                                         EndCase{"back_in_menu", "bx\np\n"}),
                         case_name<EndCase>);

// Control bytes in a typed line (an Escape, a tab) are dropped: the pattern
// finds the file and is never printed back with them.
TEST(Script, ControlBytesInALineAreDropped) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    ScriptResult r = run_script(korvane_script(dir, "JB\n*.d\x1b" "a\tt\n\rplot.hpgl\nAA"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Number of matching files: 1\n"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir.path / "plot.hpgl"));
    EXPECT_EQ(r.out.find("*.d\x1b"), std::string::npos);
}

TEST(Script, MissingInitializationFileIsFatal) {
    TempDir dir;  // no korvane.cnf here
    std::string derived = derived_init_file_name(std::filesystem::canonical(KORVANE_BINARY).string());
    ASSERT_FALSE(std::filesystem::exists(derived)) << "a stray " << derived << " would be read instead";
    ScriptResult r = run_script(korvane_script(dir, "a"));
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("Unable to open initialization file " + derived + ".\n"), std::string::npos) << r.out;
    // Then every place tried, the current directory's by its whole path.
    const std::string here = (std::filesystem::canonical(dir.path) / "korvane.cnf").string();
    EXPECT_NE(r.out.find("Looked for it in " + derived + ", " + here + ", "), std::string::npos) << r.out;
    EXPECT_EQ(r.err, std::string("Program aborting: ") + std::strerror(ENOENT) + "\n");
    EXPECT_EQ(r.out.find("MAIN MENU"), std::string::npos);
}

// When no place holds a file to read, the reason given is that of a place
// where a file is and cannot be opened, not the last place's "No such file".
TEST(Script, TheReasonIsThatOfTheFileThatIsThere) {
    TempDir dir;
    std::filesystem::create_symlink("korvane.cnf", dir.path / "korvane.cnf");  // a loop of links
    ScriptResult r = run_script(korvane_script(dir, "a"));
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, std::string("Program aborting: ") + std::strerror(ELOOP) + "\n");
}

// A short file: the fields it lacks stay 0, so the coordinate system is
// neither of the two and its line ends after the label.
TEST(Script, ShortInitializationFileLeavesTheRestZero) {
    TempDir dir = make_work_dir("0.5 2");
    ScriptResult r = run_script(korvane_script(dir, "b\n\na"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("The FT coordinate system in use is: Enter 'X' for real/imaginary"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("minimum amplitude"), std::string::npos);
    EXPECT_NE(r.out.find("The frequency spectrum is set to display only positive frequencies\n"), std::string::npos);
}

TEST(Script, MalformedInitializationFileDoesNotCrash) {
    for (const char* cnf : {"", "garbage", "0.0 x 2 10.0 6 0", "1e999999 1 2 nan 6 0 trailing text",
                            "\t0.0\n1\n\n2 10.0 6 0 7 8 9"}) {
        TempDir dir = make_work_dir(cnf);
        ScriptResult r = run_script(korvane_script(dir, "bx\n\na"));
        EXPECT_EQ(r.status, 0) << "cnf \"" << cnf << "\": " << r.err;
        EXPECT_EQ(r.err, "") << cnf;
    }
}

}  // namespace
}  // namespace e2e
