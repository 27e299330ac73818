// The HPGL dialogues: the name asked for, the plot written under it, and
// what a failure says.
#include "commands/display.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/input.h"
#include "output/hpgl.h"
#include "platform/safe_file.h"
#include "support/console_script.h"
#include "support/fake_mouse.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_output_file;

const std::vector<double> four_points{0.0, 1.0, 0.5, 0.25};

}  // namespace

namespace {

class HpglFile : public ::testing::Test {
protected:
    void TearDown() override { platform::inject_write_failure(platform::WriteStep::none, 0); }
    std::string path_of(const std::string& name) const { return (dir_ / name).string(); }

    const testsupport::TempDir temp_{"korvane-hpgl"};
    const fs::path dir_ = temp_.path;
};

// With the mouse in use the name is still typed: the mouse is never asked,
// though its right button is down (a mouse line would end at once, empty).
TEST_F(HpglFile, NameIsReadFromTheKeyboardWhateverTheInputMode) {
    testsupport::ConsoleScript script(path_of("plot.hpgl") + "\n");
    testsupport::FakeMouse mouse;
    mouse.buttons_after = 2;
    console::set_input_mode(1);
    commands::hpgl_line_graph(four_points, 4, 0.0, 1.0);
    EXPECT_EQ(read_output_file(path_of("plot.hpgl")),
              output::hpgl_line_graph_commands(four_points, 4, 0.0, 1.0));
    EXPECT_EQ(mouse.log, "");
    EXPECT_EQ(script.output().find("Error"), std::string::npos);
}

TEST_F(HpglFile, AnExistingFileIsReplaced) {
    std::ofstream(path_of("plot.hpgl")) << std::string(5000, 'x');
    testsupport::ConsoleScript script(path_of("plot.hpgl") + "\n");
    commands::hpgl_bar_chart(four_points, 4, 0.0, 1.0);
    EXPECT_EQ(read_output_file(path_of("plot.hpgl")),
              output::hpgl_bar_chart_commands(four_points, 4, 0.0, 1.0));
}

// The key after the error comes from the keyboard too, with the mouse in
// use and its right button down.
TEST_F(HpglFile, OpenFailureIsReportedAndWaitsForAKeyboardKey) {
    console::set_input_mode(1);
    ASSERT_EQ(mkfifo(path_of("fifo.hpgl").c_str(), 0600), 0);
    struct Case {
        std::string name;
        std::string reason;  // the line after the message
    };
    for (const Case& c : {Case{path_of("no-such-dir/plot.hpgl"),
                               "Reason: " + path_of("no-such-dir/plot.hpgl") + ": No such file or directory.\n"},
                          Case{path_of("fifo.hpgl"), "Reason: " + path_of("fifo.hpgl") + ": not a regular file.\n"},
                          Case{"", ""}}) {
        SCOPED_TRACE(c.name);
        testsupport::ConsoleScript script(c.name + "\n");
        testsupport::FakeMouse mouse;
        mouse.buttons_after = 2;
        // The key wait reaches the end of the script.
        EXPECT_THROW(commands::hpgl_bar_chart(four_points, 4, 0.0, 1.0), testsupport::ProgramExit);
        EXPECT_EQ(mouse.log, "");
        EXPECT_NE(script.output().find("Enter filename for HPGL file\n"
                                       "Error opening output file.  Press any key to exit routine.\n" +
                                       c.reason),
                  std::string::npos);
    }
    EXPECT_FALSE(fs::exists(path_of("no-such-dir")));
}

TEST_F(HpglFile, WriteFailureIsReportedAndTheOldFileKept) {
    std::ofstream(path_of("plot.hpgl")) << "old plot";
    platform::inject_write_failure(platform::WriteStep::write, ENOSPC);
    {
        testsupport::ConsoleScript script(path_of("plot.hpgl") + "\nk");
        commands::hpgl_line_graph(four_points, 4, 0.0, 1.0);
        EXPECT_NE(script.output().find("Error writing output file.  Press any key to exit routine.\nReason: " +
                                       path_of("plot.hpgl") + ": No space left on device.\n"),
                  std::string::npos);
    }
    EXPECT_EQ(read_output_file(path_of("plot.hpgl")), "old plot");
    // A device that is full, without injection.
    platform::inject_write_failure(platform::WriteStep::none, 0);
    testsupport::ConsoleScript script("/dev/full\nk");
    commands::hpgl_line_graph(four_points, 4, 0.0, 1.0);
    EXPECT_NE(script.output().find("Error writing output file.  Press any key to exit routine.\n"
                                   "Reason: /dev/full: No space left on device.\n"),
              std::string::npos);
}

}  // namespace
