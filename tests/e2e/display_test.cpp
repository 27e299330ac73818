// The display menu with a keystroke script: a plot file of an example data
// set, and the file list's "Quit" bringing the file dialogue back.
#include <gtest/gtest.h>

#include <string>

#include "support/script_runner.h"
#include "support/temp_dir.h"
#include "support/text_count.h"

namespace e2e {
namespace {

const std::string start = "\x1b.(;IN;PU;PU;SP1;LT;PU;PU;";
const std::string axis = "PU;PU;PA1000,320;PD;PA9192,320;PU;PU;";

using testsupport::count_of;

ScriptResult run_in(const TempDir& dir, const std::string& keys) {
    ScriptOptions options;
    options.input = keys;
    options.working_directory = dir.path.string();
    options.env = {{"KORVANE_MOUSE", "off"}};
    return run_script(options);
}

// 'J' opens the display menu and 'A' leaves it; 'A' in the main menu quits.
TEST(DisplayMenu, WritesAnHpglBarChartOfAnExample) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    // Enter keeps the default directory, the pattern picks the file, Enter
    // chooses it, then the plot's name.
    const ScriptResult result = run_in(dir, "JB\nsine.dat\n\rplot.hpgl\nAA");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Enter filename for HPGL file"), std::string::npos);

    const std::string plot = read_file(dir.path / "plot.hpgl");
    ASSERT_TRUE(plot.starts_with(start + axis)) << plot.substr(0, 80);
    // The sine's first values 0 and 0.19509 of the range -1 to 1, 256
    // points 32 units apart.
    EXPECT_EQ(plot.substr(start.size() + axis.size(), 76),
              "PU;PU;PA1000,3875;PD;PA1000,350;PU;PU;PU;PU;PA1032,4562;PD;PA1032,350;PU;PU;");
    EXPECT_EQ(count_of(plot, "PD;"), 257u);
    EXPECT_NE(plot.find("PU;PU;PA9160,"), std::string::npos);
    EXPECT_TRUE(plot.ends_with(",350;PU;PU;"));
    EXPECT_EQ(plot.find('\n'), std::string::npos);
}

TEST(DisplayMenu, QuitInTheFileListOpensTheDialogueAgain) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    // Right to "Quit" (Ctrl+D) and Enter; the dialogue asks again: Enter
    // keeps path and pattern, Left (Ctrl+B) back to the file, Enter.
    const ScriptResult result = run_in(dir, "JC\nsine.dat\n\x04\r\n\n\x02\rline.hpgl\nAA");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(count_of(result.out, "Current search path is Default directory\n"), 2u);
    EXPECT_EQ(count_of(result.out, "Enter file format for search, or <CR> to keep default sine.dat"),
              1u);
    EXPECT_EQ(result.out.find("Do you want to abort"), std::string::npos);
    const std::string plot = read_file(dir.path / "line.hpgl");
    EXPECT_TRUE(plot.starts_with(start + axis + "PU;PU;PA1000,3875;PD;PA1032,4562;"));
    EXPECT_EQ(count_of(plot, "PD;"), 2u);
}

}  // namespace
}  // namespace e2e
