#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/options.h"
#include "support/console_script.h"

namespace {

TEST(InitFileName, CutsAfterTheFirstDotAndAppendsCnf) {
    struct Case {
        const char* program;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\TOOLS\\PROG.EXE", "C:\\TOOLS\\PROG.CNF"},
        {"C:\\TOOLS.V2\\PROG.EXE", "C:\\TOOLS.CNF"},  // the search runs forward
        {"/opt/korvane/korvane", "/opt/korvane/korvane.CNF"},  // no dot at all
        {"/home/a.b/bin/korvane", "/home/a.CNF"},
        {"prog.", "prog.CNF"},
        {"", ".CNF"},
    };
    for (const Case& c : cases) EXPECT_EQ(shell::init_file_name(c.program), c.expected) << c.program;
}

TEST(InitFileName, LongPathsAreNotCut) {
    std::string directory(300, 'd');
    EXPECT_EQ(shell::init_file_name("/" + directory + "/korvane.exe"), "/" + directory + "/korvane.CNF");
}

struct ParseCase {
    const char* text;
    double min_phase_amplitude;
    int freq_layout, coord_system;
    double rolloff_base;
    int precision, use_mouse;
};

TEST(ParseOptions, FirstBadValueStopsTheRead) {
    const ParseCase cases[] = {
        {"0.001 1 2 10.0 6 1", 0.001, 1, 2, 10.0, 6, 1},
        {"0.5\t2\n1\r\n  2.0 8 0", 0.5, 2, 1, 2.0, 8, 0},    // any white space
        {"0.0 1 2 10.0 6", 0.0, 1, 2, 10.0, 6, 0},          // five values: no mouse
        {"0.0 1 2 10.0 6 1 trailing text 99", 0.0, 1, 2, 10.0, 6, 1},
        {"0.0 1 x 10.0 6 1", 0.0, 1, 0, 0.0, 0, 0},          // bad third value
        {"1e-3 1.5 2 10 6 1", 0.001, 1, 0, 0.0, 0, 0},        // "1" read, ".5" fails %d
        {"abc 1 2 10 6 1", 0.0, 0, 0, 0.0, 0, 0},
        {"", 0.0, 0, 0, 0.0, 0, 0},
        {"-2 -1 3 3 -4 2", -2.0, -1, 3, 3.0, -4, 2},          // no range test
    };
    for (const ParseCase& c : cases) {
        shell::Options o = shell::parse_options(c.text);
        EXPECT_EQ(o.min_phase_amplitude, c.min_phase_amplitude) << c.text;
        EXPECT_EQ(o.freq_layout, c.freq_layout) << c.text;
        EXPECT_EQ(o.coord_system, c.coord_system) << c.text;
        EXPECT_EQ(o.rolloff_base, c.rolloff_base) << c.text;
        EXPECT_EQ(o.precision, c.precision) << c.text;
        EXPECT_EQ(o.use_mouse, c.use_mouse) << c.text;
    }
}

TEST(ProbeVideo, AdapterTable) {
    struct Case {
        const char* adapter;
        int code, mode, bottom, top;
    };
    const Case cases[] = {
        {"cga", 2, 6, 190, 15},     {"ega", 4, 14, 190, 15},  {"vga", 8, 17, 460, 30},
        {"hercules", 32, 8, 300, 15}, {"mono", 1, 0, 0, 0},   {"mcga", 16, 0, 0, 0},
    };
    for (const Case& c : cases) {
        shell::graphics = shell::GraphicsSettings{};
        setenv("KORVANE_ADAPTER", c.adapter, 1);
        EXPECT_EQ(shell::probe_video(), c.code) << c.adapter;
        EXPECT_EQ(shell::graphics.graphics_mode, c.mode) << c.adapter;
        EXPECT_EQ(shell::graphics.plot_bottom_row, c.bottom) << c.adapter;
        EXPECT_EQ(shell::graphics.plot_top_row, c.top) << c.adapter;
    }
    unsetenv("KORVANE_ADAPTER");
}

}  // namespace

namespace {

// Which initialization file start-up reads: the one beside the program,
// else korvane.cnf in the current directory, else none (fatal).
TEST(LoadOptions, DerivedNameThenFallback) {
    namespace fs = std::filesystem;
    enum class Kind { absent, file, directory };
    struct Case {
        const char* name;
        Kind derived, fallback;
        int coord_system;  // 1 from the derived file, 2 from korvane.cnf
        int status;        // 255 when neither could be opened
    };
    const Case cases[] = {
        {"derived file", Kind::file, Kind::file, 1, 0},
        {"derived missing", Kind::absent, Kind::file, 2, 0},
        {"derived a directory", Kind::directory, Kind::file, 2, 0},
        {"neither", Kind::absent, Kind::absent, 0, 255},
        {"fallback a directory", Kind::absent, Kind::directory, 0, 255},
    };
    const fs::path old_cwd = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char pattern[] = "/tmp/korvane-options-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const fs::path dir = pattern;
        fs::current_path(dir);
        auto make = [](const fs::path& path, Kind kind, const char* text) {
            if (kind == Kind::file) std::ofstream(path) << text;
            if (kind == Kind::directory) fs::create_directory(path);
        };
        make(dir / "prog.CNF", c.derived, "0.0 1 1 10.0 6 0\n");
        make(dir / "korvane.cnf", c.fallback, "0.0 1 2 10.0 6 0\n");
        shell::options = {};
        int status = 0;
        std::string output;
        {
            testsupport::ConsoleScript script("");
            try {
                shell::load_options((dir / "prog.EXE").string());
            } catch (const testsupport::ProgramExit& exit) {
                status = exit.status;
            }
            output = script.output();
        }
        EXPECT_EQ(status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(shell::options.coord_system, c.coord_system);
        } else {
            EXPECT_NE(output.find("Unable to open initialization file " + (dir / "prog.CNF").string() +
                                  ".\n"),
                      std::string::npos)
                << output;
        }
        fs::current_path(old_cwd);
        fs::remove_all(dir);
    }
    shell::options = {};
}

}  // namespace
