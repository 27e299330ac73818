#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "support/program_state.h"
#include "shell/options.h"
#include "support/console_script.h"
#include "support/scoped_env.h"
#include "support/temp_directory.h"

namespace {

TEST(InitFileName, CutsTheFileNameAfterItsFirstDotAndAppendsCnf) {
    struct Case {
        const char* program;
        const char* expected;
    };
    const Case cases[] = {
        {"/opt/tools/prog.exe", "/opt/tools/prog.CNF"},
        {"/opt/tools.v2/prog.exe", "/opt/tools.v2/prog.CNF"},  // a dot in a directory never cuts
        {"/home/u/.local/bin/korvane", "/home/u/.local/bin/korvane.CNF"},
        {"/opt/korvane/korvane", "/opt/korvane/korvane.CNF"},  // no dot at all
        {"/opt/prog.tar.gz", "/opt/prog.CNF"},                 // the first dot of the name
        {"prog.exe", "prog.CNF"},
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
        settings::Options o = shell::parse_options(c.text);
        EXPECT_EQ(o.min_phase_amplitude, c.min_phase_amplitude) << c.text;
        EXPECT_EQ(testsupport::code_of(o.freq_layout), c.freq_layout) << c.text;
        EXPECT_EQ(testsupport::code_of(o.coord_system), c.coord_system) << c.text;
        EXPECT_EQ(o.rolloff_base, c.rolloff_base) << c.text;
        EXPECT_EQ(o.precision, c.precision) << c.text;
        EXPECT_EQ(o.use_mouse, c.use_mouse) << c.text;
    }
}

// Wherever the values fall in the text (the read takes it a window at a
// time), they read the same: blanks of every length before them and between.
TEST(ParseOptions, ValuesReadAlikeWhereverTheyFall) {
    for (std::size_t lead = 0; lead < 2200; lead += 7) {
        for (std::size_t gap : {1, 300, 600}) {
            const std::string blanks(gap, ' ');
            const std::string text = std::string(lead, '\n') + "0.125" + blanks + "2" + blanks + "1" + blanks +
                                     "-1.5e1" + blanks + "12" + blanks + "1";
            settings::Options o = shell::parse_options(text);
            ASSERT_EQ(o.min_phase_amplitude, 0.125) << lead << " " << gap;
            ASSERT_EQ(testsupport::code_of(o.freq_layout), 2) << lead << " " << gap;
            ASSERT_EQ(testsupport::code_of(o.coord_system), 1) << lead << " " << gap;
            ASSERT_EQ(o.rolloff_base, -15.0) << lead << " " << gap;
            ASSERT_EQ(o.precision, 12) << lead << " " << gap;
            ASSERT_EQ(o.use_mouse, 1) << lead << " " << gap;
        }
    }
}

// A value of 512 characters or more is no value, whatever its place in the
// text and whether the text ends after it: the read stops there.
TEST(ParseOptions, AValueOf512CharactersOrMoreEndsTheRead) {
    for (std::size_t lead : {0, 100, 511, 700, 1023, 1500}) {
        for (std::size_t digits : {511, 512, 600, 1000}) {
            const std::string value = "1" + std::string(digits - 1, '0');
            for (const char* after : {"", " 1"}) {
                const std::string text = std::string(lead, ' ') + "0.5 " + value + after;
                const settings::Options o = shell::parse_options(text);
                ASSERT_EQ(o.min_phase_amplitude, 0.5) << lead << " " << digits;
                // 511 digits read (as a number too large for 16 bits); 512 and more do not.
                if (digits < 512) {
                    ASSERT_EQ(testsupport::code_of(o.freq_layout), static_cast<std::int16_t>(std::strtol(value.c_str(), nullptr, 10)))
                        << lead << " " << digits;
                    ASSERT_EQ(testsupport::code_of(o.coord_system), *after ? 1 : 0) << lead << " " << digits;
                } else {
                    ASSERT_EQ(testsupport::code_of(o.freq_layout), 0) << lead << " " << digits;
                    ASSERT_EQ(testsupport::code_of(o.coord_system), 0) << lead << " " << digits;
                }
            }
        }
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
        settings::graphics = settings::GraphicsSettings{};
        setenv("KORVANE_ADAPTER", c.adapter, 1);
        EXPECT_EQ(shell::probe_video(), c.code) << c.adapter;
        EXPECT_EQ(settings::graphics.graphics_mode, c.mode) << c.adapter;
        EXPECT_EQ(settings::graphics.plot_bottom_row, c.bottom) << c.adapter;
        EXPECT_EQ(settings::graphics.plot_top_row, c.top) << c.adapter;
    }
    unsetenv("KORVANE_ADAPTER");
}

}  // namespace

namespace {

namespace fs = std::filesystem;

using testsupport::ScopedEnv;

TEST(InitFilePlaces, InOrderBesideTheProgramHereUserAndSystem) {
    struct Case {
        const char* program;
        const char* xdg_config_home;  // nullptr: unset
        const char* home;
        std::vector<std::string> places;
    };
    const Case cases[] = {
        {"/opt/k/bin/korvane", "/cfg", "/home/u",
         {"/opt/k/bin/korvane.CNF", "korvane.cnf", "/cfg/korvane/korvane.cnf",
          "/opt/k/share/korvane/korvane.cnf"}},
        {"/usr/bin/korvane", nullptr, "/home/u",  // the package's program: /etc
         {"/usr/bin/korvane.CNF", "korvane.cnf", "/home/u/.config/korvane/korvane.cnf", "/etc/korvane.cnf"}},
        {"/usr/local/bin/korvane", "", "/home/u",  // an empty setting is unset
         {"/usr/local/bin/korvane.CNF", "korvane.cnf", "/home/u/.config/korvane/korvane.cnf",
          "/usr/local/share/korvane/korvane.cnf"}},
        {"/usr/local/bin/korvane", "relative/cfg", nullptr,  // neither absolute: no user place
         {"/usr/local/bin/korvane.CNF", "korvane.cnf", "/usr/local/share/korvane/korvane.cnf"}},
        {"korvane", nullptr, nullptr, {"korvane.CNF", "korvane.cnf"}},  // no directory known
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg_config_home);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(shell::init_file_places(c.program), c.places) << c.program;
    }
}

// Runs load_options for a program at `program`; the exit status (0 when it
// returned) and what it printed.
struct LoadResult {
    int status = 0;
    std::string output;
};

LoadResult load_options_for(const fs::path& program) {
    LoadResult result;
    settings::options = {};
    testsupport::ConsoleScript script("");
    result.status = testsupport::exit_status_of([&] { shell::load_options(program.string()); })
                        .value_or(0);
    result.output = script.output();
    return result;
}

// Which initialization file start-up reads: the first place that holds a
// regular file. Each place's file gives its own precision (1 to 4).
TEST(LoadOptions, FirstRegularFileAmongThePlacesWins) {
    enum Kind { absent, file, directory, fifo, device };
    struct Case {
        const char* name;
        Kind beside, here, user, system;
        int precision;  // 0: none found, fatal
    };
    const Case cases[] = {
        {"all four", file, file, file, file, 1},
        {"beside the program alone", file, absent, absent, absent, 1},
        {"current directory alone", absent, file, absent, absent, 2},
        {"user's alone", absent, absent, file, absent, 3},
        {"system-wide alone", absent, absent, absent, file, 4},
        {"here before the user's", absent, file, file, file, 2},
        {"user's before the system's", absent, absent, file, file, 3},
        {"a directory, a FIFO and a device count as absent", directory, fifo, device, file, 4},
        {"none", absent, absent, absent, absent, 0},
        {"nothing but a FIFO, answered at once", fifo, fifo, fifo, fifo, 0},
        {"nothing but directories", directory, directory, directory, directory, 0},
    };
    const fs::path old_cwd = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::TempDir tree("korvane-options");
        // The program lies in a directory with a '.'; tools.CNF, which the
        // cut at the first '.' of the whole path would name, is never read.
        const fs::path prefix = tree.path / "tools.v2";
        const fs::path program = prefix / "bin" / "prog";
        const fs::path here = tree.path / "work";
        for (const fs::path& d : {prefix / "bin", here, tree.path / "config" / "korvane",
                                  prefix / "share" / "korvane"})
            fs::create_directories(d);
        std::ofstream(tree.path / "tools.CNF") << "0.0 1 2 10.0 9 0\n";
        auto make = [](const fs::path& path, Kind kind, int precision) {
            if (kind == file) std::ofstream(path) << "0.0 1 2 10.0 " << precision << " 0\n";
            if (kind == directory) fs::create_directory(path);
            if (kind == fifo) {
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            }
            if (kind == device) fs::create_symlink("/dev/zero", path);
        };
        make(prefix / "bin" / "prog.CNF", c.beside, 1);
        make(here / "korvane.cnf", c.here, 2);
        make(tree.path / "config" / "korvane" / "korvane.cnf", c.user, 3);
        make(prefix / "share" / "korvane" / "korvane.cnf", c.system, 4);
        ScopedEnv xdg("XDG_CONFIG_HOME", (tree.path / "config").c_str());
        fs::current_path(here);
        LoadResult r = load_options_for(program);
        fs::current_path(old_cwd);
        if (c.precision != 0) {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(settings::options.precision, c.precision);
        } else {
            EXPECT_EQ(r.status, 255);
            // The message names the file beside the program, then every
            // place tried, in order.
            const std::string beside = (prefix / "bin" / "prog.CNF").string();
            EXPECT_EQ(r.output, "Unable to open initialization file " + beside + ".\nLooked for it in " + beside +
                                    ", " + (here / "korvane.cnf").string() + ", " +
                                    (tree.path / "config" / "korvane" / "korvane.cnf").string() + " or " +
                                    (prefix / "share" / "korvane" / "korvane.cnf").string() + ".\n");
        }
    }
}

// Peak resident memory of this process since the last reset, in kB.
long peak_memory_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Up to 64 KB of blanks before a value, in any mix, and the value is read;
// a longer run ends the read as a malformed value does.
TEST(ParseOptions, ALongRunOfBlanksEndsTheRead) {
    const std::size_t limit = 65536;
    for (std::size_t run : {limit - 1, limit, limit + 1, 4 * limit}) {
        std::string blanks(run, ' ');
        for (std::size_t i = 0; i < run; i += 7) blanks[i] = (i % 3 == 0) ? '\n' : '\t';
        const bool read = run <= limit;
        const settings::Options first = shell::parse_options(blanks + "0.5 2 1 3.0 7 1");
        EXPECT_EQ(first.min_phase_amplitude, read ? 0.5 : 0.0) << run;
        EXPECT_EQ(first.use_mouse, read ? 1 : 0) << run;
        const settings::Options later = shell::parse_options("0.5 2 1" + blanks + "3.0 7 1");
        EXPECT_EQ(testsupport::code_of(later.coord_system), 1) << run;
        EXPECT_EQ(later.rolloff_base, read ? 3.0 : 0.0) << run;
        EXPECT_EQ(later.precision, read ? 7 : 0) << run;
    }
}

// Values after 60 KB of blanks and before a megabyte of junk are read, and
// the read keeps no more of the file than a value needs; 64 MB of blanks
// are given up on at once; a value longer than any number ends the read.
TEST(LoadOptions, ReadsAHugeFileInBoundedMemory) {
    const testsupport::TempDir tree("korvane-options");
    const fs::path program = tree.path / "prog";
    {
        std::ofstream cnf(program.string() + ".CNF", std::ios::binary);
        cnf << std::string(60000, ' ') << "0.5 2 1 3.0 7 0 " << std::string(1 << 20, 'x');
    }
    ScopedEnv xdg("XDG_CONFIG_HOME", tree.path.c_str());
    const bool can_reset_peak = static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5" << std::flush);
    long before = peak_memory_kb();
    LoadResult r = load_options_for(program);
    long growth = peak_memory_kb() - before;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(settings::options.min_phase_amplitude, 0.5);
    EXPECT_EQ(testsupport::code_of(settings::options.freq_layout), 2);
    EXPECT_EQ(testsupport::code_of(settings::options.coord_system), 1);
    EXPECT_EQ(settings::options.rolloff_base, 3.0);
    EXPECT_EQ(settings::options.precision, 7);
    if (can_reset_peak) {
        EXPECT_LT(growth, 4 * 1024) << "kB more at the peak";
    }

    {
        std::ofstream cnf(program.string() + ".CNF", std::ios::binary);
        std::string blanks(1 << 20, ' ');
        blanks.back() = '\n';
        for (int i = 0; i < 64; ++i) cnf << blanks;
        cnf << "0.5 2 1 3.0 7 0\n";
    }
    const auto start = std::chrono::steady_clock::now();
    r = load_options_for(program);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(settings::options.min_phase_amplitude, 0.0);
    EXPECT_EQ(settings::options.precision, 0);

    // Digits running past every number's length: no value from there on.
    std::ofstream(program.string() + ".CNF") << "0.5 2 " << std::string(100000, '1') << " 3.0 7 0\n";
    load_options_for(program);
    EXPECT_EQ(testsupport::code_of(settings::options.freq_layout), 2);
    EXPECT_EQ(testsupport::code_of(settings::options.coord_system), 0);
    EXPECT_EQ(settings::options.precision, 0);
}

}  // namespace

namespace {

// The command line's values without a file are the shipped file's, read
// here from the source tree as an installation ships it.
TEST(ShippedOptions, AreTheValuesOfTheShippedFile) {
    std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/korvane.cnf");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    const settings::Options file = shell::parse_options(text);
    const settings::Options built_in = shell::shipped_options();
    EXPECT_EQ(built_in.min_phase_amplitude, file.min_phase_amplitude);
    EXPECT_EQ(built_in.freq_layout, file.freq_layout);
    EXPECT_EQ(built_in.coord_system, file.coord_system);
    EXPECT_EQ(built_in.rolloff_base, file.rolloff_base);
    EXPECT_EQ(built_in.precision, file.precision);
    EXPECT_EQ(built_in.use_mouse, file.use_mouse);
    // Not the zeros of a failed read.
    EXPECT_EQ(built_in.precision, 6);
    EXPECT_EQ(built_in.freq_layout, settings::FreqLayout::centred);
}

}  // namespace
