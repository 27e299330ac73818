// The command line as a user scripts it: each subcommand writes the very
// bytes its menu command saves, and says what is wrong with a bad argument
// or a file it cannot use.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/korvane.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A session on the menus and a command line that must write the same files.
struct IdentityCase {
    const char* name;
    std::string cnf;                     // korvane.cnf of the menu session
    std::vector<std::string> inputs;     // files of examples/ copied in for both
    std::string keys;                    // the menu session, up to its Quit
    std::vector<std::string> arguments;  // the command line
    std::vector<std::pair<std::string, std::string>> files;  // menu file, command-line file
    std::string cli_cnf = standard_cnf;  // korvane.cnf of the command line
};

void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

std::string cnf(const char* layout, const char* coords, const char* min_phase = "0.0") {
    return std::string(min_phase) + " " + layout + " " + coords + " 10.0 6 0\n";
}

std::string saves(const std::vector<std::string>& names) {
    std::string keys;
    for (const std::string& name : names) keys += name + "\n";
    return keys;
}

// Main-menu item C or D: the first file, and a second one or "Quit".
std::string transform_keys(char item, const std::string& first, const std::string& second,
                           const std::vector<std::string>& outputs, const std::string& notice_key = "") {
    const std::string second_keys = second.empty() ? quit_dialogue() : pick(second);
    return std::string(1, item) + " " + pick(first) + notice_key + " " + second_keys + saves(outputs) + "A";
}

std::vector<std::string> examples(std::vector<std::string> names) {
    for (std::string& name : names) name = "examples/" + name;
    return names;
}

class SameBytes : public testing::TestWithParam<IdentityCase> {};

TEST_P(SameBytes, MenuAndCommandLineWriteTheSameFiles) {
    const IdentityCase& c = GetParam();
    TempDir menu_dir = make_work_dir(c.cnf, examples(c.inputs));
    TempDir cli_dir = make_work_dir(c.cli_cnf, examples(c.inputs));

    const ScriptResult menu = run_script(korvane_script(menu_dir, c.keys));
    ASSERT_EQ(menu.status, 0) << tail_of(menu.out, 2000) << menu.err;
    const ScriptResult cli = run_command(cli_dir, c.arguments);
    ASSERT_EQ(cli.status, 0) << cli.err;
    for (const auto& [menu_file, cli_file] : c.files) {
        ASSERT_TRUE(fs::exists(menu_dir.path / menu_file)) << menu_file << tail_of(menu.out, 2000);
        ASSERT_TRUE(fs::exists(cli_dir.path / cli_file)) << cli_file;
        const std::string menu_bytes = read_file(menu_dir.path / menu_file);
        EXPECT_FALSE(menu_bytes.empty()) << menu_file;
        EXPECT_EQ(read_file(cli_dir.path / cli_file), menu_bytes) << menu_file << " vs " << cli_file;
    }
}

const std::vector<std::string> two_outputs = {"m1.dat", "m2.dat"};
const std::vector<std::pair<std::string, std::string>> two_files = {{"m1.dat", "c1.dat"}, {"m2.dat", "c2.dat"}};

INSTANTIATE_TEST_SUITE_P(
    Transforms, SameBytes,
    testing::Values(
        IdentityCase{"forward_polar_full", cnf("1", "2"), {"sine.dat"},
                     transform_keys('C', "sine.dat", "", two_outputs),
                     {"forward", "sine.dat", "-o", "c1.dat", "-o", "c2.dat"}, two_files, cnf("1", "2")},
        IdentityCase{"forward_rect_half_by_flags", cnf("2", "1"), {"twosines.dat"},
                     transform_keys('C', "twosines.dat", "", two_outputs),
                     {"forward", "--layout", "half", "--coords", "rect", "twosines.dat", "-o", "c1.dat", "-o",
                      "c2.dat"},
                     two_files},
        IdentityCase{"forward_two_files", cnf("1", "1"), {"sine.dat", "impulse.dat"},
                     transform_keys('C', "sine.dat", "impulse.dat", two_outputs),
                     {"forward", "--coords=rect", "sine.dat", "impulse.dat", "-o", "c1.dat", "-o", "c2.dat"},
                     two_files},
        IdentityCase{"forward_zero_filled_min_phase", cnf("1", "2", "0.5"), {"short100.dat"},
                     transform_keys('C', "short100.dat", "", two_outputs, " "),
                     {"forward", "--min-phase", "0.5", "short100.dat", "-o", "c1.dat", "-o", "c2.dat"},
                     two_files},
        IdentityCase{"forward_first_component_alone", cnf("2", "2"), {"sine.dat"},
                     transform_keys('C', "sine.dat", "", {"m1.dat", ""}),
                     {"forward", "--layout", "half", "sine.dat", "-o", "c1.dat"}, {{"m1.dat", "c1.dat"}}},
        IdentityCase{"inverse_polar_full", cnf("1", "2"), {"sine.dat", "impulse.dat"},
                     transform_keys('D', "sine.dat", "impulse.dat", two_outputs),
                     {"inverse", "sine.dat", "impulse.dat", "-o", "c1.dat", "-o", "c2.dat"}, two_files},
        IdentityCase{"inverse_rect_half_one_file", cnf("2", "1"), {"twosines.dat"},
                     transform_keys('D', "twosines.dat", "", two_outputs),
                     {"inverse", "twosines.dat", "-o", "c1.dat", "-o", "c2.dat"}, two_files, cnf("2", "1")}),
    [](const testing::TestParamInfo<IdentityCase>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
