// Names as a user types and sees them: long names and paths are taken whole
// or refused, never cut; "~/" means home in every typed path; a name's
// control bytes never reach the output (all with a keystroke script); and
// the file list keeps wide and combining names in their places (at a
// terminal).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/korvane.h"
#include "support/text_count.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

using testsupport::count_of;

// The three kinds of save, each up to its name prompt and after it back to
// the main menu, where 'A' quits.
struct Saver {
    const char* name;
    std::string before_name;
    std::string after_name;
};
void PrintTo(const Saver& s, std::ostream* os) { *os << s.name; }

const Saver savers[] = {
    // Forward transform of sine.dat alone; the second component discarded.
    {"data_file", forward_transform_of("sine.dat"), "\n"},
    {"hpgl_plot", "JB" + pick("sine.dat"), "A"},
    {"multiply_output", "E" + pick("sine.dat") + pick("sine.dat"), ""},
};

class SaveName : public testing::TestWithParam<Saver> {};

// `typed` is what the user types at the name prompt, line ends included.
ScriptResult save_as(const TempDir& dir, const std::string& typed, EnvAdditions env = {}) {
    const Saver& saver = SaveName::GetParam();
    return run_script(
        korvane_script(dir, saver.before_name + typed + saver.after_name + "A", std::move(env)));
}

TEST_P(SaveName, ALongNameIsWrittenUnderExactlyThatName) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    const std::string name = std::string(146, 'n') + ".dat";
    ScriptResult r = save_as(dir, name + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"korvane.cnf", "sine.dat", name}));
    EXPECT_GT(fs::file_size(dir.path / name), 256u);  // at least a byte a point
}

TEST_P(SaveName, TildeSlashMeansHome) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    fs::create_directory(dir.path / "home");
    ScriptResult r = save_as(dir, "~/x.dat\n", {{"HOME", (dir.path / "home").string()}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.path / "home" / "x.dat"));
    EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"korvane.cnf", "sine.dat", "home"}));
}

// A name longer than any path is refused, not cut: the data file's name is
// asked again, a plot or a product is not written (after the open error
// and its key).
TEST_P(SaveName, ANameTooLongForAPathIsRefusedNotCut) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    const std::string name = std::string(5000, 'n');
    const bool asked_again = std::string(GetParam().name) == "data_file";
    ScriptResult r = save_as(dir, asked_again ? name + "\nok.dat\n" : name + "\n ");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count_of(r.out, "That name is too long (at most 4095 bytes).\n"), 1u);
    std::set<std::string> expected{"korvane.cnf", "sine.dat"};
    if (asked_again) {
        EXPECT_EQ(count_of(r.out, "Enter the filespec for the Amplitude data file or <CR> to discard\n"), 2u);
        expected.insert("ok.dat");
    } else {
        EXPECT_NE(r.out.find("Error opening output file."), std::string::npos);
    }
    EXPECT_EQ(names_in(dir.path), expected);
}

INSTANTIATE_TEST_SUITE_P(Savers, SaveName, testing::ValuesIn(savers),
                         case_name<Saver>);

// The search path is not cut at the width of a screen line.
TEST(SearchPath, ALongPathListsItsFiles) {
    TempDir dir = make_work_dir(standard_cnf);
    const fs::path deep = dir.path / std::string(90, 'a') / std::string(90, 'b') / std::string(90, 'c');
    fs::create_directories(deep);
    fs::copy_file(source_path("examples/sine.dat"), deep / "sine.dat");
    ScriptResult r = run_script(korvane_script(dir, "JB" + deep.string() + "\n*.dat\n\rplot.hpgl\nAA"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Number of matching files: 1\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.path / "plot.hpgl"));
}

// A path or pattern too long for its store is asked again; the one kept
// is the one typed after it.
TEST(SearchPath, TooLongForItsStoreIsAskedAgain) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    const std::string keys = "JB" + std::string(3840, 'p') + "\n" + dir.path.string() + "\n" +
                             std::string(256, '*') + "\n" + "sine.dat\n\rplot.hpgl\nAA";
    ScriptResult r = run_script(korvane_script(dir, keys));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count_of(r.out, "That path is too long (at most 3839 bytes).\n"
                              "Enter new path, or <CR> to keep current path\n"), 1u);
    EXPECT_EQ(count_of(r.out, "That pattern is too long (at most 255 bytes).\n"
                              "Enter file format for search, or <CR> to keep default *.*\n"), 1u);
    EXPECT_TRUE(fs::exists(dir.path / "plot.hpgl"));
}

// The output holds no control byte but the program's own escape sequences
// (each an ESC '[' followed by digits, ';' or '?' and a final letter) and
// line ends; no byte that is not UTF-8 either.
testing::AssertionResult only_own_controls(const std::string& out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto byte = static_cast<unsigned char>(out[i]);
        if (byte == 0x1b) {
            std::size_t end = i + 1;
            if (end >= out.size() || out[end] != '[') return testing::AssertionFailure() << "ESC not CSI at " << i;
            ++end;
            while (end < out.size() && (std::isdigit(static_cast<unsigned char>(out[end])) || out[end] == ';' ||
                                        out[end] == '?'))
                ++end;
            // A name's "ESC[2J" would pass here: the test looks for the
            // name's own text separately.
            i = end;
            continue;
        }
        if (byte == 0xFF || (byte < 0x20 && byte != '\n' && byte != '\r'))
            return testing::AssertionFailure() << "byte " << int(byte) << " at " << i;
    }
    return testing::AssertionSuccess();
}

const std::string hostile = "\x1b]0;PWNED\x07\x1b[2Jevil\xff.dat";
const std::string hostile_shown = "?]0;PWNED??[2Jevil?.dat";

TEST(ShownName, ARefusedFileAndItsListingShowTheNameSafely) {
    TempDir dir = make_work_dir(standard_cnf);
    write_file(dir, hostile, "not a count\n");
    write_file(dir, "ok" + hostile, "1 5 5\n5\n");
    const fs::path printer = dir.path / "printer.out";
    // The refused file from the forward transform, then the listing of the
    // other one on the printer.
    ScriptResult r = run_script(korvane_script(
        dir, "C " + pick("?]0*") + " " + "JF " + pick("ok*") + "t1\nAA",
        {{"KORVANE_PRINTER", printer.string()}}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Data file " + hostile_shown + " does not begin with a valid number of points.\n"),
              std::string::npos);
    EXPECT_TRUE(only_own_controls(r.out));
    EXPECT_EQ(r.out.find("\x1b[2Jevil"), std::string::npos) << "the name's ESC was sent";
    const std::string listing = read_file(printer);
    // The heading masks control bytes only: the byte that is not UTF-8 passes.
    EXPECT_TRUE(listing.starts_with("DATAFILE: ok?]0;PWNED??[2Jevil\xff.dat\n\n")) << listing;
    for (const char byte : listing) {
        const auto code = static_cast<unsigned char>(byte);
        EXPECT_TRUE(code == '\n' || (code >= 0x20 && code != 0x7f)) << "control byte " << int(code);
    }
}

// The program's own name, when no initialization file is found for it.
TEST(ShownName, TheInitializationFileNameIsShownSafely) {
    TempDir dir;
    const std::string program = "kor\x1b]0;X\x07vane\xff";
    const fs::path copy = copy_into(dir, KORVANE_BINARY, program);
    ScriptOptions options = korvane_script(dir, "a", {{"XDG_CONFIG_HOME", dir.path.string()}});
    options.argv = {copy.string()};
    ScriptResult r = run_script(options);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("Unable to open initialization file " + dir.path.string() + "/kor?]0;X?vane?.CNF.\n"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(only_own_controls(r.out));
}

// The file list at a terminal: each entry in its 16-column place, the
// highlight over exactly its cells, whatever the names' characters.
TEST(FileGrid, WideAndCombiningNamesKeepTheirPlaces) {
    struct Entry {
        std::string name;
        std::string shown;  // as the cells read, trailing blanks dropped
        int cells;          // the cells the highlight covers
    };
    const std::string grin = "\xF0\x9F\x98\x80";
    std::string grins;
    for (int i = 0; i < 8; ++i) grins += grin;
    const std::vector<Entry> entries = {
        {"\xE6\xB8\xAC\xE5\xAE\x9A\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\xE6\xB8\xAC\xE5\xAE\x9A\xE3\x83\x87"
         "\xE3\x83\xBC\xE3\x82\xBF.dat",
         "\xE6\xB8\xAC\xE5\xAE\x9A\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\xE6\xB8\xAC\xE5\xAE\x9A~", 15},
        {grins + ".dat", grins.substr(0, 7 * grin.size()) + "~", 15},
        {"a\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97.dat",
         "a\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97 ~", 15},
        {"cafe\xCC\x81.dat", "cafe\xCC\x81.dat", 8},
        {"plain.dat", "plain.dat", 9},
    };
    KorvaneRun run(standard_cnf);
    for (const Entry& e : entries) write_file(run.dir, e.name, "1 0 0\n0\n");
    PtySession& s = run.session;
    ASSERT_TRUE(open_forward_file_list(s, "*.dat", 5));
    ASSERT_TRUE(wait_for_text_at(s, 3, 0, "Quit"));

    auto place_text = [&](int index) {
        std::string text;
        for (int c = 16 * index; c < 16 * index + 16; ++c) text += cell_text(s, 2, c);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    };
    auto entry_at = [&](int index) -> const Entry* {
        for (const Entry& e : entries)
            if (e.shown == place_text(index)) return &e;
        return nullptr;
    };
    std::vector<const Entry*> placed;
    for (int place = 0; place < 5; ++place) {
        placed.push_back(entry_at(place));
        ASSERT_NE(placed.back(), nullptr) << place_text(place) << "\n" << screen_dump(s);
        EXPECT_EQ(cell_text(s, 2, 16 * place + 15), " ");  // the gap before the next place
    }
    // The highlight covers exactly one entry's cells; the end cell after
    // each entry stays plain. (The emulator keeps no attribute of its own
    // for the right half of a wide character: its left half has it.)
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(settle(s));
        for (int place = 0; place < 5; ++place) {
            for (int c = 16 * place; c <= 16 * place + placed[place]->cells; ++c) {
                if (cell_text(s, 2, c).empty()) continue;
                const bool lit = place == index && c < 16 * place + placed[place]->cells;
                EXPECT_EQ(cell_attributes(s, 2, c).reverse, lit) << "column " << c << "\n" << screen_dump(s);
            }
        }
        send(s, keys::right);
    }
    EXPECT_FALSE(cell_attributes(s, 3, 0).reverse);
    // To "Quit" and out; a menu takes one key at a time.
    for (int i = 0; i < 4; ++i) press(s, keys::left);
    press(s, keys::down);
    press(s, "\r");
    ASSERT_TRUE(wait_for_text(s, "(y/N)?"));
    press(s, "y");
    ASSERT_TRUE(wait_for_text(s, "MAIN MENU"));
    press(s, "A");
    EXPECT_EQ(wait_exit(s), 0);
    EXPECT_TRUE(terminal_given_back(s));
}

}  // namespace
}  // namespace e2e
