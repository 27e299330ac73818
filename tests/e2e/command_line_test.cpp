// The command line as a user scripts it: each subcommand writes the very
// bytes its menu command saves, and says what is wrong with a bad argument
// or a file it cannot use.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/korvane.h"
#include "support/requirements.h"
#include "support/text_count.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testsupport::contains;
using testsupport::count_of;

// A session on the menus and a command line that must write the same files.
struct IdentityCase {
    // Printed by PrintTo below, so it appears in GoogleTest's output for a failing case.
    const char* name;
    std::string cnf;                     // korvane.cnf of the menu session
    // The same list is copied into two separate work directories, so neither run can read or
    // overwrite what the other wrote.
    std::vector<std::string> inputs;     // files of examples/ copied in for both
    std::string keys;                    // the menu session, up to its Quit
    std::vector<std::string> arguments;  // the command line
    // May be empty: list_frequency_half leaves it so and is judged by standard output alone. With
    // an empty list and an empty stdout_matches the test would check exit statuses and no bytes.
    std::vector<std::pair<std::string, std::string>> files;  // menu file, command-line file
    // Left at the default when flags state what differs, as in forward_rect_half_by_flags; set to
    // the menu's own text when the command line has no such flags, as in forward_polar_full. The
    // cases are initialized by position, so one that needs a later member must spell this one out
    // first, hence the `standard_cnf, {}, "korvane.prn"` endings.
    std::string cli_cnf = standard_cnf;  // korvane.cnf of the command line
    // Goes to the menu run alone. The command line is run without it, so a setting that matters to
    // both sides has to reach the command line as a flag.
    EnvAdditions menu_env = {};          // the menu session's settings
    // An empty string switches the check off. Otherwise it is a path relative to the menu
    // session's directory, such as korvane.prn.
    std::string stdout_matches = {};     // a menu file the command line's standard output must equal
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IdentityCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

// The order on the line is minimum phase, layout, coordinates, then three values that stay the
// same in these cases. Layout 1 is full and 2 is half; coordinates 1 is rect and 2 is polar. So
// cnf("2", "1", "0.001") gives "0.001 2 1 10.0 6 0\n": half, rect, minimum phase 0.001. The
// arguments come in another order than the line, since min_phase is last here and first there.
std::string cnf(const char* layout, const char* coords, const char* min_phase = "0.0") {
    return std::string(min_phase) + " " + layout + " " + coords + " 10.0 6 0\n";
}

// Types one file name and a newline for each name prompt. An empty name becomes a bare newline:
// {"m1.dat", ""} gives "m1.dat\n\n", which is how forward_first_component_alone saves the first
// component and declines the second.
std::string saves(const std::vector<std::string>& names) {
    std::string keys;
    for (const std::string& name : names) keys += name + "\n";
    return keys;
}

// Main-menu item C or D: the first file, and a second one or "Quit".
std::string transform_keys(char item, const std::string& first, const std::string& second,
                           const std::vector<std::string>& outputs, const std::string& notice_key = "") {
    // An empty second name means a one-file transform: the dialogue for the second file is still
    // opened, and is left by its "Quit" instead of a choice.
    const std::string second_keys = second.empty() ? quit_dialogue() : pick(second);
    // std::string(1, item) is needed because adding a char to a string literal would be pointer
    // arithmetic, not concatenation. notice_key falls between the two file choices, where a notice
    // about the first file waits for a key; the zero-filled case passes " " there because
    // short100.dat holds 100 points, not a power of 2.
    return std::string(1, item) + " " + pick(first) + notice_key + " " + second_keys + saves(outputs) + "A";
}

// Holds no state of its own. Whatever a case needs is in its IdentityCase, and the test body makes
// fresh directories for it, so cases can run in any order or alone.
class SameBytes : public testing::TestWithParam<IdentityCase> {};

// Runs the menu session first and takes its files as the reference, then runs the command line and
// compares. Nothing here states what the right numbers are: the test proves that the two ways
// agree, not that the result is correct.
TEST_P(SameBytes, MenuAndCommandLineWriteTheSameFiles) {
    const IdentityCase& c = GetParam();
    // Separate directories let the two sides have different korvane.cnf files, and keep an output
    // of the menu session from standing in for one the command line failed to write.
    TempDir menu_dir = make_work_dir(c.cnf, examples(c.inputs));
    TempDir cli_dir = make_work_dir(c.cli_cnf, examples(c.inputs));

    // Made for every case, though just the chart cases point KORVANE_SNAPSHOT at it and look for
    // snap/chart-0001.png there. The command-line directory has none, because --png names its file
    // directly.
    fs::create_directory(menu_dir.path / "snap");
    const ScriptResult menu = run_script(korvane_script(menu_dir, c.keys, c.menu_env));
    // A failed menu session leaves no reference to compare with, so the case stops here. The end
    // of the screen output is shown because a wrong key usually shows up in the last screen
    // reached.
    ASSERT_EQ(menu.status, 0) << tail_of(menu.out, 2000) << menu.err;
    const ScriptResult cli = run_command(cli_dir, c.arguments);
    ASSERT_EQ(cli.status, 0) << cli.err;
    // The menu's korvane.prn is compared with the whole standard output, so a stray line printed
    // by the command line would fail the case too.
    if (!c.stdout_matches.empty()) {
        EXPECT_EQ(cli.out, read_file(menu_dir.path / c.stdout_matches)) << c.stdout_matches;
    }
    for (const auto& [menu_file, cli_file] : c.files) {
        // Existence is asserted before reading, so that a file that was not written is reported
        // under its name and not as a difference in contents.
        ASSERT_TRUE(fs::exists(menu_dir.path / menu_file)) << menu_file << tail_of(menu.out, 2000);
        ASSERT_TRUE(fs::exists(cli_dir.path / cli_file)) << cli_file;
        const std::string menu_bytes = read_file(menu_dir.path / menu_file);
        // Two empty files would compare equal, so a pair of runs that both wrote nothing useful
        // would pass without this check.
        EXPECT_FALSE(menu_bytes.empty()) << menu_file;
        EXPECT_EQ(read_file(cli_dir.path / cli_file), menu_bytes) << menu_file << " vs " << cli_file;
    }
}

// The names typed in the menu session. They have to match the first halves of two_files below; a
// name changed in one list alone makes the existence check fail.
const std::vector<std::string> two_outputs = {"m1.dat", "m2.dat"};
// The m files belong to the menu run and the c files to the command line. The first pair is the
// first component, in the order of the -o flags.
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
    case_name<IdentityCase>);

// Filter-menu item B or C on twosines.dat (5 Hz and 40 Hz at 256 Hz), then
// its response file.
std::string filter_keys(char item) {
    // The three numbers are sampling rate, cutoff and rolloff, and must stay equal to those in
    // filter_arguments. A cutoff of 20 Hz lies between the 5 Hz and 40 Hz sines, so low-pass and
    // high-pass each keep a different one. The "y" asks for the response files, which are named
    // next. The keys end in "AA" and not "A" because the filter menu has to be left before the
    // main menu.
    return std::string("I") + item + " " + pick("twosines.dat") + "256\n20\n40\n" + " " +
           saves({"m1.dat", "m2.dat"}) + "y" + saves({"r1.dat", "r2.dat"}) + "AA";
}

// Both the filtered data and the filter's response are compared, two components each, so a filter
// case checks four files.
const std::vector<std::pair<std::string, std::string>> filter_files = {
    {"m1.dat", "c1.dat"}, {"m2.dat", "c2.dat"}, {"r1.dat", "cr1.dat"}, {"r2.dat", "cr2.dat"}};

// Serves lowpass and highpass alike, as they take the same flags. The repeated -o and --response
// flags are positional: the first of each names the first component and the second the second. The
// four names must match the right-hand names in filter_files.
std::vector<std::string> filter_arguments(const char* command) {
    return {command, "twosines.dat", "--rate", "256", "--cutoff", "20", "--rolloff", "40", "-o", "c1.dat",
            "-o", "c2.dat", "--response", "cr1.dat", "--response", "cr2.dat"};
}

// Makes the menu session draw on a graphics adapter and save the picture. The value "snap" is
// relative, and is meant for the directory that the test body creates in the menu's work
// directory.
const EnvAdditions charting = {{"KORVANE_ADAPTER", "vga"}, {"KORVANE_SNAPSHOT", "snap"}};

INSTANTIATE_TEST_SUITE_P(
    Analyses, SameBytes,
    testing::Values(
        IdentityCase{"autopower_full", cnf("1", "2"), {"twosines.dat"},
                     "F " + pick("twosines.dat") + saves({"m1.dat"}) + "A",
                     {"autopower", "twosines.dat", "-o", "c1.dat"}, {{"m1.dat", "c1.dat"}}},
        IdentityCase{"autopower_half", cnf("2", "1"), {"sine.dat"}, "F " + pick("sine.dat") + saves({"m1.dat"}) + "A",
                     {"autopower", "--layout", "half", "sine.dat", "-o", "c1.dat"}, {{"m1.dat", "c1.dat"}}},
        IdentityCase{"crosspower", cnf("1", "2"), {"sine.dat", "impulse.dat"},
                     "G " + pick("sine.dat") + " " + pick("impulse.dat") + saves({"m1.dat"}) + "A",
                     {"crosspower", "sine.dat", "impulse.dat", "-o", "c1.dat"}, {{"m1.dat", "c1.dat"}}},
        IdentityCase{"correlate_with_peaks", cnf("1", "2"), {"twosines.dat"},
                     "H  " + pick("twosines.dat") + saves({"m1.dat"}) + "y0.01\nA",
                     {"correlate", "twosines.dat", "-o", "c1.dat", "--peaks", "0.01"}, {{"m1.dat", "c1.dat"}},
                     standard_cnf, {}, "korvane.prn"},
        IdentityCase{"correlate_half", cnf("2", "1"), {"sine.dat"}, "H  " + pick("sine.dat") + saves({"m1.dat"}) + "nA",
                     {"correlate", "--layout=half", "sine.dat", "-o", "c1.dat"}, {{"m1.dat", "c1.dat"}}},
        IdentityCase{"lowpass", cnf("1", "2"), {"twosines.dat"}, filter_keys('B'), filter_arguments("lowpass"),
                     filter_files},
        IdentityCase{"highpass_half_layout_response", cnf("2", "1", "0.001"), {"twosines.dat"}, filter_keys('C'),
                     filter_arguments("highpass"), filter_files, cnf("2", "1", "0.001")},
        IdentityCase{"multiply", cnf("1", "2"), {"sine.dat", "impulse.dat"},
                     "E" + pick("sine.dat") + pick("impulse.dat") + saves({"m1.dat"}) + "A",
                     {"multiply", "sine.dat", "impulse.dat", "-o", "c1.dat"}, {{"m1.dat", "c1.dat"}}},
        IdentityCase{"hpgl_bars", cnf("1", "2"), {"sine.dat"}, "JB" + pick("sine.dat") + saves({"m1.plt"}) + "AA",
                     {"hpgl", "--bars", "sine.dat", "-o", "c1.plt"}, {{"m1.plt", "c1.plt"}}},
        IdentityCase{"hpgl_line", cnf("1", "2"), {"twosines.dat"},
                     "JC" + pick("twosines.dat") + saves({"m1.plt"}) + "AA",
                     {"hpgl", "twosines.dat", "--line", "-o", "c1.plt"}, {{"m1.plt", "c1.plt"}}},
        IdentityCase{"chart_bars", cnf("1", "2"), {"sine.dat"}, "JD" + pick("sine.dat") + " AA",
                     {"chart", "--bars", "sine.dat", "--png", "c.png"}, {{"snap/chart-0001.png", "c.png"}},
                     standard_cnf, charting},
        IdentityCase{"chart_line", cnf("1", "2"), {"twosines.dat"}, "JE" + pick("twosines.dat") + " AA",
                     {"chart", "--line", "twosines.dat", "--png", "c.png"}, {{"snap/chart-0001.png", "c.png"}},
                     standard_cnf, charting},
        IdentityCase{"list_time", cnf("1", "2"), {"sine.dat"}, "JF " + pick("sine.dat") + "t0.01\nAA",
                     {"list", "sine.dat", "--interval", "0.01", "-o", "c.txt"}, {{"korvane.prn", "c.txt"}}},
        IdentityCase{"list_frequency_half", cnf("2", "2"), {"twosines.dat"},
                     "JF " + pick("twosines.dat") + "\r128\nAA", {"list", "twosines.dat", "--nyquist", "128"}, {},
                     cnf("2", "2"), {}, "korvane.prn"}),
    case_name<IdentityCase>);

// A bad argument is one line naming it and status 2; a file that cannot be
// used is one line and status 1. Either way no output is written, and an
// older file of the output's name stays as it was.
using ErrorCase = RefusedCommand;

// Shared by the three lists below, which differ just in the kind of mistake. An ErrorCase gives
// its name, the arguments, the exit status and the exact text of standard error, so any rewording
// of a message has to be made here as well.
class Refusals : public testing::TestWithParam<ErrorCase> {};

TEST_P(Refusals, SayWhatIsWrongAndWriteNothing) {
    const ErrorCase& c = GetParam();
    // Every case gets all the files written below, whether it uses them or not, so that a case is
    // nothing but a command line and the answer to it.
    TempDir dir = make_work_dir(standard_cnf, examples({"sine.dat", "twosines.dat"}));
    // Cases that name old.dat as their output prove that the refusal comes before the output is
    // opened for writing: opening it first would already have cut the file to nothing.
    write_file(dir, "old.dat", "old contents\n");
    // Two numbers and no header line, so it is read as a column of two points.
    // multiply_column_of_another_size relies on that: it expects the notice about column 1 first
    // and the size error after it.
    write_file(dir, "nocount.dat", "1.5\n2.5\n");
    write_file(dir, "notes.txt", "just words\nand no numbers\n");
    // The first number of the header is the point count. 16777217 is 2^24 + 1, one more than the
    // largest count accepted, and a single value follows, so the refusal has to come from the
    // header's count and not from reading that many values.
    write_file(dir, "large.dat", "16777217 0 1\n1\n");
    // One point of value 3. It has no second point to give a frequency spacing, keeps nothing when
    // the layout is half, and is flat for a plot, so it serves three different refusals.
    write_file(dir, "one.dat", "1 3 3\n3\n");
    expect_refused(dir, c);
}

// These are all found in the arguments, hence status 2. Some expectations are easy to misread:
// "-o" without a value is reported under its long name --output; 1e999 is a well-formed number
// that does not fit a double; and the escape character in x\x1b[2J.dat must come out as '?', so
// that a file name cannot drive the terminal the message is shown on. A result without -o already
// has standard output, which is why a single "--response -" or "--png -" counts as writing it
// twice.
INSTANTIATE_TEST_SUITE_P(
    Arguments, Refusals,
    testing::Values(
        ErrorCase{"unknown_flag", {"forward", "--frobnicate", "sine.dat"}, 2,
                  "korvane forward: unknown flag '--frobnicate'\n"},
        ErrorCase{"another_commands_flag", {"forward", "--cutoff", "3", "sine.dat"}, 2,
                  "korvane forward: unknown flag '--cutoff'\n"},
        ErrorCase{"bad_layout", {"forward", "--layout", "both", "sine.dat", "-o", "old.dat"}, 2,
                  "korvane forward: bad value 'both' for --layout (full|half)\n"},
        ErrorCase{"non_finite_min_phase", {"inverse", "--min-phase=nan", "sine.dat", "-o", "old.dat"}, 2,
                  "korvane inverse: bad value 'nan' for --min-phase (X)\n"},
        ErrorCase{"min_phase_beyond_double", {"forward", "--min-phase", "1e999", "sine.dat"}, 2,
                  "korvane forward: bad value '1e999' for --min-phase (X)\n"},
        ErrorCase{"missing_value", {"forward", "sine.dat", "-o"}, 2,
                  "korvane forward: --output needs a value (FILE)\n"},
        ErrorCase{"empty_output_name", {"forward", "sine.dat", "-o", ""}, 2,
                  "korvane forward: bad value '' for --output (FILE)\n"},
        ErrorCase{"no_file", {"forward", "-o", "x.dat"}, 2,
                  "korvane forward: missing file operand (FILE [SECOND])\n"},
        ErrorCase{"three_files", {"forward", "sine.dat", "sine.dat", "x\x1b[2J.dat"}, 2,
                  "korvane forward: one file too many: 'x?[2J.dat'\n"},
        ErrorCase{"three_outputs", {"inverse", "sine.dat", "-o", "a", "-o", "b", "-o", "c"}, 2,
                  "korvane inverse: one output too many: 'c'\n"},
        ErrorCase{"standard_input_twice", {"forward", "-", "-"}, 2,
                  "korvane forward: standard input '-' can be read only once\n"},
        ErrorCase{"standard_output_twice", {"forward", "sine.dat", "-o", "-", "-o", "-"}, 2,
                  "korvane forward: standard output '-' can be written only once\n"},
        ErrorCase{"response_on_standard_output_with_the_result",
                  {"lowpass", "sine.dat", "--rate", "100", "--cutoff", "5", "--rolloff", "6", "--response", "-"}, 2,
                  "korvane lowpass: standard output '-' can be written only once\n"},
        ErrorCase{"snapshot_on_standard_output_with_the_chart", {"chart", "--line", "sine.dat", "--png", "-"}, 2,
                  "korvane chart: standard output '-' can be written only once\n"},
        ErrorCase{"bars_and_line", {"hpgl", "--bars", "--line", "sine.dat", "-o", "old.dat"}, 2,
                  "korvane hpgl: --bars and --line both give the style: give one\n"},
        ErrorCase{"switch_with_value", {"hpgl", "--bars=yes", "sine.dat"}, 2,
                  "korvane hpgl: --bars takes no value: '--bars=yes'\n"},
        ErrorCase{"unknown_window", {"forward", "--window", "kaiser", "sine.dat", "-o", "old.dat"}, 2,
                  "korvane forward: bad value 'kaiser' for --window (rect|hann|hamming|blackman|flattop)\n"},
        ErrorCase{"unknown_detrend", {"autopower", "--detrend=quadratic", "sine.dat"}, 2,
                  "korvane autopower: bad value 'quadratic' for --detrend (none|mean|linear)\n"},
        ErrorCase{"window_on_an_inverse", {"inverse", "--window", "hann", "sine.dat"}, 2,
                  "korvane inverse: unknown flag '--window'\n"},
        ErrorCase{"unknown_command", {"frobnicate", "sine.dat"}, 2,
                  "korvane: unknown argument 'frobnicate'\nTry 'korvane --help' for more information.\n"}),
    case_name<ErrorCase>);

// The arguments are well formed here and the failure comes from the files, hence status 1. The
// endings such as "No such file or directory" are the system's own error texts. "." can be opened
// but not read, which gives "reading" where a missing file gives "opening". /dev/full accepts the
// open and fails the write with "No space left on device", so output_full passes only if write
// errors are noticed.
INSTANTIATE_TEST_SUITE_P(
    Files, Refusals,
    testing::Values(
        ErrorCase{"missing_file", {"forward", "absent.dat", "-o", "x.dat"}, 1,
                  "korvane forward: Error opening data file absent.dat: No such file or directory\n"},
        ErrorCase{"second_file_missing_leaves_old_output", {"forward", "sine.dat", "absent.dat", "-o", "old.dat"}, 1,
                  "korvane forward: Error opening data file absent.dat: No such file or directory\n"},
        ErrorCase{"directory", {"inverse", ".", "-o", "x.dat"}, 1,
                  "korvane inverse: Error reading data file .: Is a directory\n"},
        // A file of one number a line is a column (see ContentTest); one of
        // words alone is neither a data file nor a column.
        ErrorCase{"no_numbers", {"forward", "notes.txt", "-o", "x.dat"}, 1,
                  "korvane forward: notes.txt: the file has no numeric column\n"},
        ErrorCase{"too_many_points", {"forward", "large.dat", "-o", "x.dat"}, 1,
                  "korvane forward: Data file large.dat holds 16777217 points; at most 16777216 points can be "
                  "read\n"},
        ErrorCase{"different_sizes", {"forward", "sine.dat", "twosines.dat", "-o", "old.dat"}, 1,
                  "korvane forward: The two data files are not the same size.\n"},
        ErrorCase{"one_point_positive_half", {"forward", "--layout", "half", "one.dat", "-o", "old.dat"}, 1,
                  "korvane forward: A one-point data set leaves no points when only positive frequencies are "
                  "kept.\n"},
        ErrorCase{"output_directory_missing", {"forward", "sine.dat", "-o", "nodir/x.dat"}, 1,
                  "korvane forward: Error opening data file nodir/x.dat: No such file or directory\n"},
        ErrorCase{"output_full", {"inverse", "sine.dat", "-o", "/dev/full"}, 1,
                  "korvane inverse: Error writing data file /dev/full: No space left on device\n"}),
    case_name<ErrorCase>);

// Values are judged one by one before the set as a whole: negative_cutoff lacks --rate and
// --rolloff too, yet the message is about '-5'. With a rate of 100 the Nyquist limit is 50, and a
// cutoff of exactly 50 is refused, so the limit itself is excluded. --rate 100 with --nyquist 50
// agree and are still refused. In 1e308/1e-308 both parts are finite and the quotient is not. The
// extension check ignores case (C.JPG) and is not misled by the dot in dir.v2.
INSTANTIATE_TEST_SUITE_P(
    Jobs, Refusals,
    testing::Values(
        ErrorCase{"filter_without_cutoff", {"lowpass", "sine.dat", "--rate", "100", "--rolloff", "6"}, 2,
                  "korvane lowpass: needs --rate HZ (or --interval S or --nyquist F), --cutoff F and --rolloff R\n"},
        ErrorCase{"negative_cutoff", {"lowpass", "sine.dat", "--cutoff", "-5"}, 2,
                  "korvane lowpass: bad value '-5' for --cutoff (F)\n"},
        ErrorCase{"zero_rolloff", {"highpass", "sine.dat", "--rolloff=0"}, 2,
                  "korvane highpass: bad value '0' for --rolloff (R)\n"},
        ErrorCase{"infinite_rate", {"highpass", "sine.dat", "--rate", "inf"}, 2,
                  "korvane highpass: bad value 'inf' for --rate (HZ)\n"},
        ErrorCase{"rate_and_nyquist", {"lowpass", "sine.dat", "--rate", "100", "--nyquist", "50", "--cutoff", "5",
                                       "--rolloff", "6"},
                  2, "korvane lowpass: --rate, --interval and --nyquist each give the sampling frequency: give one\n"},
        ErrorCase{"cutoff_above_nyquist", {"lowpass", "sine.dat", "--rate", "100", "--cutoff", "50", "--rolloff",
                                           "6", "-o", "old.dat"},
                  1, "korvane lowpass: Cutoff frequency exceeds Nyquist limit of data set.\n"},
        ErrorCase{"three_responses", {"lowpass", "sine.dat", "--rate", "100", "--cutoff", "5", "--rolloff", "6",
                                      "--response", "a", "--response", "b", "--response", "c"},
                  2, "korvane lowpass: one response file too many: 'c'\n"},
        ErrorCase{"filter_one_point", {"highpass", "one.dat", "--rate", "100", "--cutoff", "5", "--rolloff", "6"}, 1,
                  "korvane highpass: A one-point data set has no frequency spacing and cannot be filtered.\n"},
        ErrorCase{"crosspower_one_file", {"crosspower", "sine.dat"}, 2,
                  "korvane crosspower: missing file operand (FILE SECOND)\n"},
        ErrorCase{"crosspower_sizes", {"crosspower", "sine.dat", "twosines.dat", "-o", "old.dat"}, 1,
                  "korvane crosspower: The two data files are not the same size.\n"},
        ErrorCase{"autopower_takes_no_coords", {"autopower", "--coords", "rect", "sine.dat"}, 2,
                  "korvane autopower: unknown flag '--coords'\n"},
        ErrorCase{"correlate_peaks_on_standard_output", {"correlate", "sine.dat", "--peaks", "0.1"}, 2,
                  "korvane correlate: --peaks prints the table on standard output: give the correlation -o FILE\n"},
        ErrorCase{"multiply_sizes", {"multiply", "sine.dat", "twosines.dat", "-o", "old.dat"}, 1,
                  "korvane multiply: Different size input files.\n"},
        // A file without the header is a column, here of another size.
        ErrorCase{"multiply_column_of_another_size", {"multiply", "sine.dat", "nocount.dat", "-o", "old.dat"}, 1,
                  "korvane multiply: notice: nocount.dat: took column 1\n"
                  "korvane multiply: Different size input files.\n"},
        ErrorCase{"multiply_no_numbers", {"multiply", "sine.dat", "notes.txt", "-o", "old.dat"}, 1,
                  "korvane multiply: notes.txt: the file has no numeric column\n"},
        ErrorCase{"multiply_missing", {"multiply", "absent.dat", "sine.dat", "-o", "old.dat"}, 1,
                  "korvane multiply: Error opening data file absent.dat: No such file or directory\n"},
        ErrorCase{"multiply_too_many", {"multiply", "large.dat", "large.dat", "-o", "old.dat"}, 1,
                  "korvane multiply: The data files hold 16777217 points; only 1 to 16777216 can be "
                  "multiplied.\n"},
        ErrorCase{"hpgl_without_style", {"hpgl", "sine.dat", "-o", "x.plt"}, 2,
                  "korvane hpgl: needs --bars or --line\n"},
        ErrorCase{"hpgl_flat_data", {"hpgl", "--bars", "one.dat", "-o", "old.dat"}, 1,
                  "korvane hpgl: All datapoints have the same value (3.000000).\n"},
        ErrorCase{"hpgl_missing_directory", {"hpgl", "--line", "sine.dat", "-o", "nodir/x.plt"}, 1,
                  "korvane hpgl: Error opening output file nodir/x.plt: No such file or directory\n"},
        ErrorCase{"chart_png_missing_directory", {"chart", "--line", "sine.dat", "--png", "nodir/x.png"}, 1,
                  "korvane chart: Error opening chart snapshot nodir/x.png: No such file or directory\n"},
        ErrorCase{"chart_png_named_svg", {"chart", "--line", "sine.dat", "--png", "c.svg"}, 2,
                  "korvane chart: --png writes PNG, but 'c.svg' has the extension of SVG\n"},
        ErrorCase{"chart_png_named_jpeg", {"chart", "--line", "sine.dat", "--png", "dir.v2/C.JPG"}, 2,
                  "korvane chart: --png writes PNG, but 'dir.v2/C.JPG' has the extension of JPEG\n"},
        ErrorCase{"hpgl_named_png", {"hpgl", "--bars", "sine.dat", "-o", "plot.png"}, 2,
                  "korvane hpgl: hpgl writes HPGL, but 'plot.png' has the extension of PNG\n"},
        ErrorCase{"chart_takes_no_output", {"chart", "--bars", "sine.dat", "-o", "x"}, 2,
                  "korvane chart: unknown flag '-o'\n"},
        ErrorCase{"list_without_axis", {"list", "sine.dat"}, 2,
                  "korvane list: needs one of --interval S or --rate HZ (time-domain data) and --nyquist F "
                  "(frequency-domain data)\n"},
        ErrorCase{"list_both_axes", {"list", "sine.dat", "--interval", "1", "--nyquist", "1"}, 2,
                  "korvane list: needs one of --interval S or --rate HZ (time-domain data) and --nyquist F "
                  "(frequency-domain data)\n"},
        ErrorCase{"list_rate_and_interval", {"list", "sine.dat", "--interval", "1", "--rate", "1"}, 2,
                  "korvane list: needs one of --interval S or --rate HZ (time-domain data) and --nyquist F "
                  "(frequency-domain data)\n"},
        ErrorCase{"interval_zero_denominator", {"list", "sine.dat", "--interval", "1/0", "-o", "x.prn"}, 2,
                  "korvane list: bad value '1/0' for --interval (S)\n"},
        ErrorCase{"rate_not_finite", {"lowpass", "sine.dat", "--rate", "1e308/1e-308", "--cutoff", "1", "--rolloff",
                                      "1", "-o", "x.dat"}, 2,
                  "korvane lowpass: bad value '1e308/1e-308' for --rate (HZ)\n"},
        ErrorCase{"rate_of_inf", {"export", "sine.dat", "--rate", "inf", "-o", "x.csv"}, 2,
                  "korvane export: bad value 'inf' for --rate (HZ)\n"},
        ErrorCase{"ratio_of_words", {"export", "sine.dat", "--interval", "one/48000", "-o", "x.csv"}, 2,
                  "korvane export: bad value 'one/48000' for --interval (S)\n"},
        ErrorCase{"peaks_negative_ratio", {"correlate", "sine.dat", "--peaks", "-1/256", "-o", "x.dat"}, 2,
                  "korvane correlate: bad value '-1/256' for --peaks (S)\n"}),
    case_name<ErrorCase>);

// The rolloff base of the initialization file must make a rolloff, and an
// adapter without graphics has no chart: both are said as the menus say it.
TEST(CommandLine, SettingsThatCannotRunAJob) {
    // The fourth value is the rolloff base, set to 1 here where cnf() writes 10.0. Every power of
    // 1 is 1, so such a base cannot make a response fall.
    TempDir dir = make_work_dir("0.0 1 2 1.0 6 0\n", examples({"sine.dat"}));
    const ScriptResult filter =
        run_command(dir, {"lowpass", "sine.dat", "--rate", "100", "--cutoff", "5", "--rolloff", "6"});
    // Status 1 and not 2: the arguments are good, and what stops the job is a value from the
    // initialization file.
    EXPECT_EQ(filter.status, 1);
    EXPECT_EQ(filter.err, "korvane lowpass: The rolloff base in the initialization file (1) must be a positive "
                          "number other than 1.\n");
    // The empty third argument is the standard input; the settings come after it. The bad rolloff
    // base is still in force in this directory, and the expected message shows that it does not
    // stop a chart.
    const ScriptResult chart = run_command(dir, {"chart", "--bars", "sine.dat"}, "", {{"KORVANE_ADAPTER", "mono"}});
    EXPECT_EQ(chart.status, 1);
    EXPECT_EQ(chart.err, "korvane chart: This program does not support screen graphics on this computer.\n");
    // The refusal must leave standard output empty, so that a script which redirects the chart
    // does not get part of one.
    EXPECT_EQ(chart.out, "");
}

// The chart on standard output: Braille dots by default, a sixel image
// when KORVANE_GRAPHICS says so.
TEST(CommandLine, ChartIsDrawnAsTheGraphicsSettingSays) {
    TempDir dir = make_work_dir(standard_cnf, examples({"sine.dat"}));
    const ScriptResult braille = run_command(dir, {"chart", "--line", "sine.dat"});
    ASSERT_EQ(braille.status, 0) << braille.err;
    // Counts newlines, so the chart must be 24 rows with the last one ended by a newline as well.
    EXPECT_EQ(count_of(braille.out, "\n"), 24u);
    EXPECT_EQ(braille.out.find('\x1b'), std::string::npos);
    // The three bytes are the UTF-8 form of the character. Finding a fully set cell shows that
    // dots are really drawn, which the row count alone would not.
    EXPECT_NE(braille.out.find("\xe2\xa3\xbf"), std::string::npos);  // a cell of eight dots, U+28FF
    const ScriptResult sixel = run_command(dir, {"chart", "--line", "sine.dat"}, "", {{"KORVANE_GRAPHICS", "sixel"}});
    ASSERT_EQ(sixel.status, 0) << sixel.err;
    // ESC P opens a device control string and q starts the sixel data. The quoted part is the
    // raster attributes: pixel aspect 1 to 1, 640 wide and 480 high.
    EXPECT_TRUE(sixel.out.starts_with("\x1bP9;1;0q\"1;1;640;480")) << sixel.out.substr(0, 40);
    EXPECT_TRUE(sixel.out.ends_with("\x1b\\\n"));
}

// The bash completion offers the commands, a command's flags and a flag's
// values as the program's help gives them.
TEST(Completion, OffersCommandsFlagsAndValues) {
    // On a machine without bash the test ends here and counts as passed, not as skipped.
    if (!testsupport::have_program("/bin/bash")) return;
    TempDir dir = make_work_dir(standard_cnf, examples({"sine.dat"}));
    struct Case {
        // Leaves out the program itself, which is added below. An empty last word stands for the
        // cursor after a space with nothing typed yet.
        std::vector<std::string> words;  // the line up to the word completed, which is last
        // The candidates joined by single spaces, so their order counts. An empty string means
        // that nothing is offered, as for the number that --column takes.
        std::string offered;
    };
    // The cases with "=" as a word of its own cover both stages of typing: {"--layout", "="} asks
    // for all the values and {"--layout", "=", "h"} narrows them to "half". File names are offered
    // from the work directory, where "si" matches sine.dat.
    const Case cases[] = {
        {{"cor"}, "correlate"},
        {{"forward", "--la"}, "--layout"},
        {{"forward", "--layout", ""}, "full half"},
        {{"hpgl", "--b"}, "--bars"},
        {{"list", "si"}, "sine.dat"},
        {{"forward", "-o", "si"}, "sine.dat"},
        {{"imp"}, "import"},
        {{"import", "--dec"}, "--decimal-comma"},
        {{"import", "--column", ""}, ""},
        {{"exp"}, "export"},
        {{"export", "--format", ""}, "csv tsv sox-dat"},
        {{"forward", "--layout", "="}, "full half"},  // bash splits "--layout=" at the '='
        {{"forward", "--layout", "=", "h"}, "half"},
        {{"forward", "-o", "=", "si"}, "sine.dat"},
        {{"plo"}, "plot"},
        {{"plot", "--lo"}, "--logx --logy"},
        {{"plot", "--db", "am"}, "amplitude"},  // or a file: the value may be left out
        {{"plot", "--db", "si"}, "sine.dat"},
        {{"forward", "--digits", ""}, "full"},  // N stands for a number to type
        {{"autopower", "--dec"}, "--decimal-comma"},  // every command reads as import reads
        {{"export", "--ra"}, "--rate"},
    };
    for (const Case& c : cases) {
        // The quotes are joined to the macro's string at compile time. This first word fills
        // COMP_WORDS[0], the place bash gives to the command name.
        std::string words = "'" KORVANE_BINARY "'";
        // Single quotes keep an empty word as an element of the array; unquoted it would vanish
        // and the last index would point past the end. A word in the table must therefore not
        // contain a single quote itself.
        for (const std::string& word : c.words) words += " '" + word + "'";
        // Used for the directory and settings it prepares. Its argv is replaced below, so bash is
        // what runs, not the program directly.
        ScriptOptions script = korvane_script(dir, "");
        // Does by hand what bash does on Tab: load the completion, fill COMP_WORDS and COMP_CWORD,
        // call _korvane and read COMPREPLY. For {"forward", "--la"} the array has three elements
        // and COMP_CWORD is 2. The index equals the number of words in the case because the
        // program takes index 0. "${COMPREPLY[*]}" joins the candidates with spaces, and printf
        // '%s' adds no newline that would spoil the comparison.
        script.argv = {"/bin/bash", "-c",
                       "source '" + source_path("completion/korvane.bash").string() + "'; COMP_WORDS=(" + words +
                           "); COMP_CWORD=" + std::to_string(c.words.size()) +
                           "; _korvane; printf '%s' \"${COMPREPLY[*]}\""};
        const ScriptResult r = run_script(script);
        // Standard error is added to the message because a completion script that fails to load
        // gives empty output, which would otherwise look like a case of no candidates.
        EXPECT_EQ(r.out, c.offered) << words << r.err;
    }
}

// A job on a terminal leaves it as it was: no mode switched, no screen
// taken, no escape sent; the Braille chart is plain text there too.
TEST(CommandLine, AJobOnATerminalTouchesNoMode) {
    TempDir dir = make_work_dir(standard_cnf, examples({"sine.dat"}));
    // Covers a job that writes files, two that print, and one that is refused. Every list needs at
    // least three words, since the expected status below is chosen by looking at arguments[2].
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"forward", "sine.dat", "-o", "amp.dat", "-o", "phase.dat"},
          std::vector<std::string>{"chart", "--bars", "sine.dat"},
          std::vector<std::string>{"list", "sine.dat", "--interval", "0.5"},
          std::vector<std::string>{"forward", "--layout", "wrong", "sine.dat"}}) {
        SCOPED_TRACE(arguments[0]);
        SessionOptions session = korvane_session(dir);
        session.argv = {KORVANE_BINARY};
        // Replaces the argv that korvane_session set up, so that the program starts with a command
        // on a pseudo-terminal and not with its menus.
        session.argv.insert(session.argv.end(), arguments.begin(), arguments.end());
        PtySession s(session);
        // The wait comes before the checks because the output and the terminal modes are complete
        // only once the program has ended. The word "wrong" marks the refused job, a bad --layout
        // value with status 2.
        EXPECT_EQ(wait_exit(s), arguments[2] == "wrong" ? 2 : 0);
        EXPECT_FALSE(s.alt_screen_entered);
        EXPECT_EQ(s.received.find('\x1b'), std::string::npos) << s.received.substr(0, 200);
        // Comparing modes makes sense only if they were captured after the exit. ASSERT leaves the
        // whole test, so the remaining jobs are not tried if this fails.
        ASSERT_TRUE(s.have_modes_after);
        EXPECT_TRUE(same_modes(s.modes_before, s.modes_after));
    }
    // Shows that the first job did its work and did not merely leave quietly with status 0.
    EXPECT_TRUE(fs::exists(dir.path / "phase.dat"));
}

// "-" reads standard input and writes standard output; without -o the first
// component goes to standard output, a notice to standard error.
TEST(CommandLine, DashIsStandardInputAndOutput) {
    TempDir dir = make_work_dir(standard_cnf, examples({"short100.dat"}));
    // The same bytes are later fed in as standard input, so any difference between the results
    // comes from how the data arrived.
    const std::string data = read_file(dir.path / "short100.dat");
    const ScriptResult to_file = run_command(dir, {"forward", "short100.dat", "-o", "amp.dat"});
    ASSERT_EQ(to_file.status, 0);
    // 100 points are filled with zeros up to the next power of 2, 128. The whole of standard error
    // is compared, so the notice must be its only line.
    EXPECT_EQ(to_file.err,
              "korvane forward: notice: short100.dat holds 100 points, not a power of 2: zero-filled to 128\n");
    const ScriptResult piped = run_command(dir, {"forward", "-"}, data);
    ASSERT_EQ(piped.status, 0) << piped.err;
    // Comparing standard output with amp.dat also proves that the notice did not get mixed into
    // the data.
    EXPECT_EQ(piped.out, read_file(dir.path / "amp.dat"));
    // The notice is the same but for the source, which is called "standard input" and not "-".
    EXPECT_EQ(piped.err,
              "korvane forward: notice: standard input holds 100 points, not a power of 2: zero-filled to 128\n");
    // "-o -" asks in words for what leaving out -o does, so the bytes must be the same as before.
    const ScriptResult dashed = run_command(dir, {"forward", "-", "-o", "-"}, data);
    EXPECT_EQ(dashed.out, piped.out);
}

// The help lists every flag of the command with the initialization file's
// values as defaults, and touches nothing.
TEST(CommandLine, CommandHelpShowsTheDefaultsOfTheInitializationFile) {
    // These values differ from the shipped defaults, full and polar, so the help can show them
    // only by reading this file: 0.25 is the minimum phase, 2 is half and 1 is rect.
    TempDir dir = make_work_dir("0.25 2 1 10.0 6 0\n");
    const ScriptResult r = run_command(dir, {"forward", "--help"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Usage: korvane forward [FLAGS] FILE [SECOND]\n")) << r.out;
    // Looks for each text by itself, so the help may be laid out or reordered freely as long as
    // the wording stays.
    for (const char* shown : {"-o, --output FILE", "--layout full|half", "(default half)", "--coords rect|polar",
                              "(default rect)", "--min-phase X", "(default 0.25)", "--help"})
        EXPECT_NE(r.out.find(shown), std::string::npos) << shown << "\n" << r.out;
    EXPECT_EQ(r.err, "");
    const ScriptResult main_help = run_command(dir, {"--help"});
    // The newline, two spaces and the space after the name tie the match to an entry in the list
    // of commands; the bare word "list" or "forward" could also occur in a sentence.
    for (const char* name : {"forward", "inverse", "autopower", "crosspower", "correlate", "lowpass", "highpass",
                             "multiply", "hpgl", "chart", "list"})
        EXPECT_NE(main_help.out.find("\n  " + std::string(name) + " "), std::string::npos) << name;
}

// Only the commands with a two-component result say that a second -o
// writes the second component.
TEST(CommandLine, CommandHelpOffersASecondOutputOnlyWhereThereIsOne) {
    TempDir dir = make_work_dir(standard_cnf);
    // chart is left out because it takes no -o at all; see chart_takes_no_output above.
    for (const char* name : {"forward", "inverse", "lowpass", "highpass", "autopower", "crosspower", "correlate",
                             "multiply", "hpgl", "list", "import", "export"}) {
        const ScriptResult r = run_command(dir, {name, "--help"});
        ASSERT_EQ(r.status, 0) << name << r.err;
        // string_view makes these comparisons go by text, where comparing two const char* would
        // compare addresses. Among the names listed, "pass" ends just lowpass and highpass.
        const bool two = std::string_view(name) == "forward" || std::string_view(name) == "inverse" ||
                         std::string_view(name).ends_with("pass");
        // Compares two truth values, so it fails both when a two-component command lacks the
        // sentence and when another command shows it.
        EXPECT_EQ(r.out.find("second -o writes the second component") != std::string::npos, two) << r.out;
    }
}

// With no initialization file in any place (an empty directory, HOME and
// XDG_CONFIG_HOME empty folders) a command runs on the shipped file's values
// without a word, writing what it writes beside the shipped file; --help
// shows those defaults and says where they came from.
TEST(CommandLine, NoInitializationFileMeansTheShippedValues) {
    // Takes the korvane.cnf of the source tree and not standard_cnf, so the values built into the
    // program are held against the file as shipped. Editing one without the other fails here.
    TempDir with_file = make_work_dir(read_file(source_path("korvane.cnf")), examples({"sine.dat", "short100.dat"}));
    TempDir bare = make_work_dir(standard_cnf, examples({"sine.dat", "short100.dat"}));
    // make_work_dir is given an initialization file, so the bare directory is made by taking that
    // file away again. The examples stay.
    fs::remove(bare.path / "korvane.cnf");
    TempDir home;
    // Given to both runs, so that an initialization file of whoever runs the tests cannot be
    // picked up, and so that the two runs differ in nothing but the file.
    const EnvAdditions empty_home = {{"HOME", home.path.string()}, {"XDG_CONFIG_HOME", home.path.string()}};
    // The output names here and in the list of files compared below must be kept together: a job
    // added with a new -o name is not checked until its name is added there.
    const std::vector<std::vector<std::string>> jobs = {
        {"forward", "sine.dat", "-o", "amp.dat", "-o", "phase.dat"},
        {"autopower", "short100.dat", "-o", "power.dat"},
        {"lowpass", "sine.dat", "--rate", "256", "--cutoff", "4", "--rolloff", "20", "-o", "low.dat"},
        {"list", "sine.dat", "--interval", "1", "-o", "sine.prn"},
    };
    for (const std::vector<std::string>& job : jobs) {
        SCOPED_TRACE(job[0]);
        const ScriptResult shipped = run_command(with_file, job, {}, empty_home);
        const ScriptResult built_in = run_command(bare, job, {}, empty_home);
        // The run with the file is the reference, so its failure ends the test. The checks on the
        // bare run merely record a failure, and the other jobs still go on.
        ASSERT_EQ(shipped.status, 0) << shipped.err;
        EXPECT_EQ(built_in.status, 0) << built_in.err;
        // Equal standard error is what "without a word" means here: a notice that both runs give
        // is allowed, an extra one about the absent file is not.
        EXPECT_EQ(built_in.err, shipped.err);
        EXPECT_EQ(built_in.out, shipped.out);
    }
    for (const char* name : {"amp.dat", "phase.dat", "power.dat", "low.dat", "sine.prn"})
        EXPECT_EQ(read_file(bare.path / name), read_file(with_file.path / name)) << name;

    // The origin of the defaults is told in the help, the one place in this test where the absence
    // of the file may be mentioned.
    const ScriptResult help = run_command(bare, {"forward", "--help"}, {}, empty_home);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(contains(help.out, "(default full)")) << help.out;
    EXPECT_TRUE(contains(help.out, "(default polar)")) << help.out;
    EXPECT_TRUE(contains(help.out, "No initialization file was found (korvane --help lists its places): the\n"
                                   "defaults are the values of the shipped korvane.cnf.\n"))
        << help.out;
    // The counterpart with a file present. The expected path goes through fs::canonical because
    // the help shows the resolved path, which differs from the directory's own name when the
    // temporary folder is reached through a symbolic link.
    const ScriptResult read = run_command(with_file, {"forward", "--help"}, {}, empty_home);
    EXPECT_TRUE(contains(read.out, "Defaults come from the initialization file " +
                                       (fs::canonical(with_file.path) / "korvane.cnf").string() + ".\n"))
        << read.out;
}

}  // namespace
}  // namespace e2e
