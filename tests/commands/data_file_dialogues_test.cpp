/*
 * Drives the data file dialogues as a user would: a test scripts the keystrokes, runs a load or a
 * save, and compares the screen text and the files left on disk with exact expected strings. Loads
 * go from a text file through load_data_file to data_or_abort, which shows notices and refusals
 * and yields either the values or nothing. Saves go through write_named_file directly, or through
 * save_components, which prompts for a name first. The coordinate system setting and the injected
 * write failure are shared by the whole process, so the fixture puts both back around its tests. A
 * script has to exist before the call that reads its keys.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "datafile/data_file.h"
#include "commands/data_file_dialogues.h"
#include "support/program_state.h"
#include "platform/safe_file.h"
#include "settings/settings.h"
#include "support/console_script.h"
#include "support/text_count.h"
#include "support/temp_directory.h"

namespace {

// A data file written as the menus save one, under a name given here.
commands::SaveOutcome write_data_file(const std::string& path, std::span<const double> values, std::size_t count) {
    // The whole file text is built before write_named_file runs, so by the time a question or an
    // error appears nothing is left to format. The count is passed on its own; the header's
    // minimum and maximum come from the values.
    return commands::write_named_file(commands::data_file_texts(""), path, datafile::data_file_text(values, count));
}

namespace fs = std::filesystem;

// The first line of the notice only, enough to tell whether it appeared;
// ZeroFillNoticeWaitsForAKeyAndClears checks the full wording.
const char zero_fill_notice[] = "NOTICE: Number of points in data file is not a power of 2.\n";

std::string contents_of(const std::string& path) { return testsupport::read_output_file(path); }

using testsupport::contains;
using testsupport::count_of;

// GoogleTest builds a new fixture object for each test, so each one starts with a temporary
// directory of its own, and names() can be compared with an exact set.
class DataFile : public ::testing::Test {
protected:
    // Some tests switch to system 2 or 3 and do not switch back. Without this reset, a later test
    // that expects the Real and Imaginary prompts would depend on the order the tests run in.
    void SetUp() override { settings::options.coord_system = testsupport::coords_of(1); }
    // Runs even when a failed assertion or an exception cuts a test short before its own reset, so
    // an injected failure cannot spill into the next test.
    void TearDown() override { platform::inject_write_failure(platform::WriteStep::none, 0); }
    // The unnamed stream is destroyed at the end of its statement, which flushes and closes the
    // file, so the text can be read back as soon as the path is returned. An existing file of that
    // name is replaced, which lets loops use one name for all their cases.
    std::string file(const std::string& name, const std::string& text) {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Lists whatever lies in the directory, so a temporary file left behind by a failed save would
    // show up as an extra name.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }
    // Must stay declared before dir: members are initialized in declaration order, and dir is
    // copied from temp.path.
    testsupport::TempDir temp{"korvane-data"};
    const std::string dir = temp.path.string();
};

// Both ends are included: numbered_values(1, 3) gives "1\n2\n3\n". Place i of a loaded file then
// holds i + 1, which LoadCases relies on.
std::string numbered_values(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += std::to_string(i) + "\n";
    return text;
}

TEST_F(DataFile, LoadCases) {
    struct Case {
        const char* name;
        std::string text;
        int n;
        int values_read;  // places 0 .. values_read-1 hold 1, 2, 3, ...
        // Also decides whether the script holds a key for the notice to consume.
        bool notice;
        // The range as the header states it, not as the values give it: "header zero range"
        // expects 0 and 0 although its values run from 1 to 8.
        double header_min, header_max;
    };
    // The header's count, not the number of values found, sets n and the notice. In "short list" a
    // count of 10 becomes 16 points with a notice, and places 6 to 15 stay 0. In "a bad value
    // stops the read" the count 8 is already a power of 2, so there is no notice although only 3
    // values were read. In "longer list" the 11th and 12th values are ignored.
    const Case cases[] = {
        {"power of two", "128 1 128\n" + numbered_values(1, 128), 128, 128, false, 1, 128},
        {"one point", "1 1 1\n1\n", 1, 1, false, 1, 1},
        {"100 points fill to 128", "100 1 100\n" + numbered_values(1, 100), 128, 100, true, 1, 100},
        {"the largest file", "4096 1 4096\n" + numbered_values(1, 4096), 4096, 4096, false, 1, 4096},
        {"short list", "10 1 6\n" + numbered_values(1, 6), 16, 6, true, 1, 6},
        {"longer list", "10 1 12\n" + numbered_values(1, 12), 16, 10, true, 1, 12},
        {"header zero range", "8 0 0\n" + numbered_values(1, 8), 8, 8, false, 0, 0},
        {"a bad value stops the read", "8 1 8\n1\n2\n3\nx\n5\n6\n7\n8\n", 8, 3, false, 1, 8},
        {"line structure not needed", "4 1 4 1 2\r\n3\t4", 4, 4, false, 1, 4},
        {"fixed six decimals", "2 1.000000 2.000000\n1.000000\n2.000000\n", 2, 2, false, 1, 2},
        {"header without a range", "4\n", 4, 0, false, 0, 0},
        {"a megabyte line", "4 1 4\n1" + std::string(1 << 20, ' ') + "2 3 4\n", 4, 4, false, 1, 4},
        {"nothing after the count-th value is read", "2 1 2\n1 2 " + std::string(1 << 20, 'x'), 2,
         2, false, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = file("in.dat", c.text);
        // With no notice expected the script is empty, so an unexpected wait for a key would meet
        // the end of input and end the test instead of passing unnoticed.
        testsupport::ConsoleScript script(c.notice ? " " : "");
        std::optional<datafile::LoadedData> data = commands::data_or_abort(commands::load_data_file(path));
        // ASSERT rather than EXPECT, because the lines below dereference data; the size is
        // asserted for the same reason, since the loop indexes up to n - 1.
        ASSERT_TRUE(data.has_value());
        EXPECT_EQ(data->n, c.n);
        ASSERT_EQ(data->values.size(), static_cast<std::size_t>(c.n));
        EXPECT_EQ(data->header_min, c.header_min);
        EXPECT_EQ(data->header_max, c.header_max);
        for (int i = 0; i < c.n; ++i) {
            EXPECT_EQ(data->values[static_cast<std::size_t>(i)], i < c.values_read ? i + 1 : 0.0)
                << "place " << i;
        }
        EXPECT_EQ(contains(script.output(), zero_fill_notice), c.notice);
    }
}

TEST_F(DataFile, ZeroFillNoticeWaitsForAKeyAndClears) {
    // 100 is not a power of 2, and the next one up is 128, the two numbers the notice has to name.
    std::string path = file("short.dat", "100 1 100\n" + numbered_values(1, 100));
    {
        testsupport::ConsoleScript script("x");
        ASSERT_TRUE(commands::data_or_abort(commands::load_data_file(path)).has_value());
        // Compares the entire output, so the screen clear at its end is checked to come after the
        // prompt for a key.
        EXPECT_EQ(script.output(),
                  std::string(zero_fill_notice) +
                      "The program will zero-fill the 100 data points to make a 128 point set\n"
                      "Press any key to continue\n\x1b[2J\x1b[H");
    }
    // Without the key the notice waits; end of input ends the program.
    testsupport::ConsoleScript no_key("");
    // The end of the program reaches a test as a ProgramExit exception, so the test process itself
    // carries on.
    EXPECT_THROW(commands::data_or_abort(commands::load_data_file(path)), testsupport::ProgramExit);
}

// Too many points for an array: refused with the count and the limit,
// before any notice, with the hint that the command line reads them, and
// the program goes on.
TEST_F(DataFile, CountsAbove4096AreRefused) {
    // 4097 is the first count past the limit, and 8192 shows that being a power of 2 does not
    // help. 2147483647, the largest 32-bit int, still counts as a valid number and is echoed in
    // full. Each file holds just two values, so the refusal rests on the header alone.
    for (const char* count : {"4097", "8192", "30000", "2147483647"}) {
        SCOPED_TRACE(count);
        std::string path = file("big.dat", std::string(count) + " 0 1\n1\n2\n");
        testsupport::ConsoleScript script("k");
        EXPECT_FALSE(commands::data_or_abort(commands::load_data_file(path)).has_value());
        EXPECT_EQ(script.output(), "Data file " + path + " holds " + count +
                                       " points; at most 4096 points can be read.\n"
                                       "The command line reads up to 16777216 points (see korvane --help).\n"
                                       "Press any key to continue\n\x1b[2J\x1b[H");
    }
}

// The count must be a plain integer: a file without the header line (one
// value a line, as other tools write them) is refused, not read as if its
// first value were a count.
TEST_F(DataFile, CountTokenThatIsNoPlainIntegerIsRefused) {
    struct Case {
        const char* header;
        bool accepted;
    };
    // "8.0" and "8e0" equal 8 as numbers but are refused for their form, and "8x" for what trails
    // the digits. A blank before the count does no harm.
    const Case cases[] = {
        {"8", true},     {"8.0", false}, {"8e0", false}, {"3.000000000000000000e+00", false},
        {"8x", false},   {" 8", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // The file really holds 8 numbered values, so the form of the count is the one thing that
        // can make a case fail.
        std::string path = file("header.dat", std::string(c.header) + " 1 8\n" + numbered_values(1, 8));
        testsupport::ConsoleScript script("k");
        std::optional<datafile::LoadedData> data = commands::data_or_abort(commands::load_data_file(path));
        EXPECT_EQ(data.has_value(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(data->n, 8);
            EXPECT_EQ(data->values[7], 8.0);
            // A count that is accepted says nothing, and the scripted key stays unread.
            EXPECT_EQ(script.output(), "");
        } else {
            EXPECT_EQ(script.output(), "Data file " + path +
                                           " does not begin with a valid number of points.\n"
                                           "A data file begins with a line \"count minimum maximum\".\n"
                                           "Press any key to continue\n\x1b[2J\x1b[H");
        }
    }
}

TEST_F(DataFile, UnreadableCountIsRefusedWithAMessage) {
    // Covers an empty file, blanks alone, text, zero, a negative count, and 99999999999, which is
    // too large for a 32-bit int. That last one gets this message and not the one about the 4096
    // limit, because it never becomes a count.
    for (const char* text : {"", "   \n", "abc 1 2\n1\n", "0 0 0\n", "-5 0 0\n1\n", "x",
                             "99999999999 0 0\n1\n"}) {
        SCOPED_TRACE(text);
        std::string path = file("bad.dat", text);
        testsupport::ConsoleScript script("k");
        EXPECT_FALSE(commands::data_or_abort(commands::load_data_file(path)).has_value());
        std::string output = script.output();
        EXPECT_TRUE(contains(output, "Data file " + path +
                                         " does not begin with a valid number of points.\n"
                                         "A data file begins with a line \"count minimum maximum\".\n"
                                         "Press any key to continue\n"));
    }
}

TEST_F(DataFile, OpenFailureEndsTheProgram) {
    std::string path = dir + "/missing.dat";
    testsupport::ConsoleScript script("");
    // A file that cannot be opened ends the program with status 255, unlike a file with bad
    // contents, which is refused with an empty result so that the menu can go on.
    EXPECT_EQ(testsupport::exit_status_of([&] { commands::data_or_abort(commands::load_data_file(path)); }), 255);
    EXPECT_TRUE(contains(script.output(), "Error opening data file " + path + "\n."));
}

TEST_F(DataFile, WrittenFilesLoadBack) {
    // Eight values, a power of 2, so that loading adds no zeros and the vectors can be compared
    // whole. The minimum -3 and the maximum 5 lie inside the list and occur twice, so the header
    // has to come from a scan of all the values.
    const std::vector<double> values = {1, -3, 2, 2, 5, 0, 5, -3};
    std::string path = dir + "/out.dat";
    testsupport::ConsoleScript script("");
    EXPECT_EQ(write_data_file(path, values, 8), commands::SaveOutcome::written);
    EXPECT_EQ(contents_of(path), "8 -3 5\n1\n-3\n2\n2\n5\n0\n5\n-3\n");
    EXPECT_EQ(script.output(), "");
    std::optional<datafile::LoadedData> data = commands::data_or_abort(commands::load_data_file(path));
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->values, values);
    EXPECT_EQ(data->header_min, -3);
    EXPECT_EQ(data->header_max, 5);
}

TEST_F(DataFile, OverwriteQuestion) {
    // A printf format: the %s is filled with each case's path below.
    const char warning[] =
        "WARNING!  You already have a filespec named %s.\n"
        "If you continue, that file will be overwritten.  Do you want to continue (y/N)?\n";
    struct Case {
        // Enter counts as no, the default shown by the capital N. After a key that is no answer
        // the question stays open: in "qy" the q is rejected and the y then accepted.
        const char* keys;
        commands::SaveOutcome outcome;
        bool invalid_entry;
    };
    const Case cases[] = {
        {"n", commands::SaveOutcome::declined, false},
        {"N", commands::SaveOutcome::declined, false},
        {"\r", commands::SaveOutcome::declined, false},
        {"y", commands::SaveOutcome::written, false},
        {"Y", commands::SaveOutcome::written, false},
        {"qy", commands::SaveOutcome::written, true},
        {"7\r", commands::SaveOutcome::declined, true},
    };
    const std::vector<double> values = {4, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Written afresh for each case, since a case that answers yes replaces the contents the
        // next one expects to find.
        std::string path = file("old.dat", "1 9 9\n9\n");
        testsupport::ConsoleScript script(c.keys);
        EXPECT_EQ(write_data_file(path, values, 2), c.outcome);
        std::string output = script.output();
        char expected[512];
        std::snprintf(expected, sizeof expected, warning, path.c_str());
        // rfind with position 0 can match only at the start, so this checks that the warning is
        // the first thing on the screen.
        EXPECT_EQ(output.rfind(expected, 0), 0u);
        EXPECT_EQ(contains(output, "Not a valid entry\n"), c.invalid_entry);
        // The values 4 and 2 give the header "2 2 4", which is count, minimum and maximum,
        // followed by the values in their own order rather than sorted.
        EXPECT_EQ(contents_of(path), c.outcome == commands::SaveOutcome::written ? "2 2 4\n4\n2\n"
                                                                                  : "1 9 9\n9\n");
    }
}

TEST_F(DataFile, WriteFailuresKeepTheOldFile) {
    const std::vector<double> values(4096, 1.5);
    std::string path = file("keep.dat", "2 1 2\n1\n2\n");
    platform::inject_write_failure(platform::WriteStep::write, ENOSPC);
    // The y agrees to overwrite keep.dat, which gets the save as far as the failing write; the k
    // dismisses the error message.
    testsupport::ConsoleScript script("yk");
    EXPECT_EQ(write_data_file(path, values, 4096), commands::SaveOutcome::write_failed);
    platform::inject_write_failure(platform::WriteStep::none, 0);
    EXPECT_TRUE(contains(script.output(), "Error writing data file " + path +
                                              ".\nReason: No space left on device.\n"
                                              "Press any key to continue\n"));
    EXPECT_EQ(contents_of(path), "2 1 2\n1\n2\n");
    // The directory holds the old file and nothing else: the failed save has left no partial or
    // temporary file behind.
    EXPECT_EQ(names(), std::set<std::string>{"keep.dat"});
}

TEST_F(DataFile, FullDeviceIsReported) {
    const std::vector<double> values = {1, 2, 3};
    testsupport::ConsoleScript script("k");
    // On Linux every write to /dev/full fails with ENOSPC, so this goes through a real failure
    // without any injection. The one scripted key is for the error message, so an overwrite
    // question here would run out of input.
    EXPECT_EQ(write_data_file("/dev/full", values, 3),
              commands::SaveOutcome::write_failed);
    EXPECT_TRUE(contains(script.output(), "Error writing data file /dev/full.\nReason: No space left on device.\n"));
    // /dev/null is no file one "already has": no question, written directly.
    testsupport::ConsoleScript quiet("");
    EXPECT_EQ(write_data_file("/dev/null", values, 3), commands::SaveOutcome::written);
    EXPECT_EQ(quiet.output(), "");
}

TEST_F(DataFile, NameThatCannotBeCreatedIsReportedNotFatal) {
    const std::vector<double> values = {1, 2};
    std::string path = dir + "/no-such-dir/out.dat";
    // No keys are needed: a failed open is reported without waiting, whereas a failed write asks
    // for a key. The exact comparison below would catch an added prompt.
    testsupport::ConsoleScript script("");
    EXPECT_EQ(write_data_file(path, values, 2), commands::SaveOutcome::open_failed);
    EXPECT_EQ(script.output(),
              "Error opening data file " + path + "\n.\nReason: No such file or directory.\n");
}

TEST(ComponentName, ByDirectionAndCoordinateSystem) {
    struct Case {
        std::int16_t direction, coord_system;
        const char* first;
        const char* second;
    };
    // Direction 1 is forward and -1 inverse; inverse output is Real and Imaginary whatever the
    // coordinate system. The last row takes values outside the named ones: direction 0 is treated
    // as forward, and system 7 gets the same names as system 3.
    const Case cases[] = {
        {-1, 1, "Real", "Imaginary"},      {-1, 2, "Real", "Imaginary"},
        {-1, 3, "Real", "Imaginary"},      {1, 1, "Real", "Imaginary"},
        {1, 2, "Amplitude", "Phase"},      {1, 3, "Power", "Phase"},
        {0, 7, "Power", "Phase"},
    };
    for (const Case& c : cases) {
        // This test has no fixture to restore the setting, so 7 remains in it afterwards; the
        // DataFile tests set their own value in SetUp.
        settings::options.coord_system = testsupport::coords_of(c.coord_system);
        EXPECT_EQ(commands::component_name(static_cast<transform::Direction>(c.direction), 1, settings::options.coord_system), c.first);
        EXPECT_EQ(commands::component_name(static_cast<transform::Direction>(c.direction), 2, settings::options.coord_system), c.second);
        // Component 1 gives the first name; 2 and even 0 give the second.
        EXPECT_EQ(commands::component_name(static_cast<transform::Direction>(c.direction), 0, settings::options.coord_system), c.second);
    }
}

const char prompt_format[] = "Enter the filespec for the %s data file or <CR> to discard\n";

std::string prompt(const char* name) {
    // Room to spare: with a nine-letter name such as "Imaginary" the prompt is 66 characters long.
    char text[128];
    std::snprintf(text, sizeof text, prompt_format, name);
    return text;
}

TEST_F(DataFile, SaveComponentsPromptsPerComponent) {
    const std::vector<double> first = {1, 2}, second = {3, 4};
    {
        // Enter at both prompts writes nothing and says nothing else.
        testsupport::ConsoleScript script("\n\n");
        commands::save_components(first, second, 2, transform::Direction::forward, settings::options.coord_system);
        EXPECT_EQ(script.output(), "\x1b[2J\x1b[H" + prompt("Real") + prompt("Imaginary"));
        EXPECT_TRUE(names().empty());
    }
    {
        // Forward output with coord_system 2: amplitude and phase.
        settings::options.coord_system = testsupport::coords_of(2);
        testsupport::ConsoleScript script(dir + "/amp.dat\n" + dir + "/phase.dat\n");
        commands::save_components(first, second, 2, transform::Direction::forward, settings::options.coord_system);
        // The two prompts are searched for as one unbroken string, so a successful save must print
        // nothing between them.
        EXPECT_TRUE(contains(script.output(), prompt("Amplitude") + prompt("Phase")));
        // Each file's header carries the range of its own component: 1 to 2 here, 3 to 4 in the
        // phase file.
        EXPECT_EQ(contents_of(dir + "/amp.dat"), "2 1 2\n1\n2\n");
        EXPECT_EQ(contents_of(dir + "/phase.dat"), "2 3 4\n3\n4\n");
    }
    {
        // Inverse output is time-domain data.
        testsupport::ConsoleScript script("\n\n");
        // The coordinate system is still 2 from the block above, so it is the inverse direction
        // that brings back the names Real and Imaginary.
        commands::save_components(first, second, 2, transform::Direction::inverse, settings::options.coord_system);
        EXPECT_TRUE(contains(script.output(), prompt("Real") + prompt("Imaginary")));
    }
}

TEST_F(DataFile, PowerHasOnePrompt) {
    settings::options.coord_system = testsupport::coords_of(3);
    const std::vector<double> power = {5, 6}, zero = {0, 0};
    // The second line is bait: if a prompt for the phase appeared, it would take this name and
    // never.dat would be created.
    testsupport::ConsoleScript script(dir + "/power.dat\n" + dir + "/never.dat\n");
    // component_name does have a second name, Phase, for this system, so leaving that prompt out
    // is the work of save_components.
    commands::save_components(power, zero, 2, transform::Direction::forward, settings::options.coord_system);
    std::string output = script.output();
    EXPECT_EQ(count_of(output, "Enter the filespec"), 1u);
    EXPECT_TRUE(contains(output, prompt("Power")));
    EXPECT_EQ(names(), std::set<std::string>{"power.dat"});
}

TEST_F(DataFile, NameThatCannotBeCreatedIsAskedAgain) {
    const std::vector<double> first = {1, 2}, second = {3, 4};
    {
        // The first name fails because its directory is missing, the second answers the repeated
        // Real prompt, and the empty line discards Imaginary. No key stands between the two names,
        // since a failed open does not wait for one.
        testsupport::ConsoleScript script(dir + "/missing/a.dat\n" + dir + "/a.dat\n\n");
        commands::save_components(first, second, 2, transform::Direction::forward, settings::options.coord_system);
        std::string output = script.output();
        EXPECT_EQ(count_of(output, prompt("Real")), 2u);
        EXPECT_TRUE(contains(output, "Error opening data file " + dir + "/missing/a.dat\n."));
        EXPECT_EQ(contents_of(dir + "/a.dat"), "2 1 2\n1\n2\n");
    }
    {
        // An empty line after the failure discards that component.
        testsupport::ConsoleScript script(dir + "/missing/b.dat\n\n" + dir + "/b.dat\n");
        commands::save_components(first, second, 2, transform::Direction::forward, settings::options.coord_system);
        EXPECT_EQ(count_of(script.output(), prompt("Real")), 2u);
        EXPECT_EQ(names(), (std::set<std::string>{"a.dat", "b.dat"}));
        // The values 3 and 4 show that the last name went to the Imaginary component; a.dat in the
        // set above is left from the first block.
        EXPECT_EQ(contents_of(dir + "/b.dat"), "2 3 4\n3\n4\n");
    }
}

// A full disk costs neither the old file nor the data: the name is asked
// again, and another place (or an empty line) can be given.
TEST_F(DataFile, FailedWriteAsksForTheNameAgain) {
    const std::vector<double> first = {1, 2}, second = {3, 4};
    std::string old_file = file("old.dat", "1 0 0\n0\n");
    {
        // In order: /dev/full fails and k dismisses the message; old.dat is named, y agrees to
        // overwrite, the write fails and k dismisses that; an empty line discards Real and another
        // discards Imaginary. That makes three Real prompts, two errors and one Imaginary prompt,
        // as counted below.
        testsupport::ConsoleScript script("/dev/full\nk" + old_file + "\nyk\n\n");
        // Needed for old.dat, which lies on a disk with room; /dev/full fails without it.
        platform::inject_write_failure(platform::WriteStep::write, ENOSPC);
        commands::save_components(first, second, 2, transform::Direction::forward, settings::options.coord_system);
        platform::inject_write_failure(platform::WriteStep::none, 0);
        std::string output = script.output();
        EXPECT_EQ(count_of(output, prompt("Real")), 3u);
        EXPECT_EQ(count_of(output, "Reason: No space left on device.\nPress any key to continue\n"), 2u);
        EXPECT_EQ(count_of(output, prompt("Imaginary")), 1u);
    }
    EXPECT_EQ(contents_of(old_file), "1 0 0\n0\n");
    EXPECT_EQ(names(), std::set<std::string>{"old.dat"});
    // With the injection off, only /dev/full fails, and the second name given for the same
    // component still receives its data.
    testsupport::ConsoleScript retry("/dev/full\nk" + dir + "/elsewhere.dat\n\n");
    commands::save_components(first, second, 2, transform::Direction::forward, settings::options.coord_system);
    EXPECT_EQ(contents_of(dir + "/elsewhere.dat"), "2 1 2\n1\n2\n");
}

// Something that opens but cannot be read, such as a directory put in the
// file's place after the listing, is refused with the reason.
TEST_F(DataFile, ReadErrorIsRefusedWithTheReason) {
    fs::create_directory(dir + "/data.dat");
    testsupport::ConsoleScript script("k");
    EXPECT_FALSE(commands::data_or_abort(commands::load_data_file(dir + "/data.dat")).has_value());
    EXPECT_EQ(script.output(), "Error reading data file " + dir +
                                   "/data.dat.\nReason: Is a directory.\nPress any key to continue\n\x1b[2J\x1b[H");
}

// A name is shown, never obeyed: its control characters and bytes that are
// not UTF-8 reach the screen as '?', while the file itself is the one named.
TEST_F(DataFile, HostileNameInEveryMessage) {
    const std::string hostile = "\x1b]0;PWNED\x07\x1b[2Jevil\xff.dat";
    const std::string shown = dir + "/?]0;PWNED??[2Jevil?.dat";
    const std::vector<double> values = {1, 2};
    struct Case {
        const char* message;
        // Sets up the file or failure that brings out the message, then runs the load or save on
        // the path.
        std::function<void(const std::string& path)> run;
    };
    const Case cases[] = {
        {"Error opening data file", [](const std::string& path) {
             // exit_status_of catches the end of the program, so the loop can go on to the
             // remaining cases.
             testsupport::exit_status_of([&] { commands::data_or_abort(commands::load_data_file(path)); });
         }},
        {"does not begin with a valid number of points", [this](const std::string& path) {
             // file() puts the directory in front itself, so it is given just the last part of the
             // path.
             file(fs::path(path).filename(), "none\n");
             commands::data_or_abort(commands::load_data_file(path));
         }},
        {"Error reading data file", [](const std::string& path) {
             fs::create_directory(path);
             commands::data_or_abort(commands::load_data_file(path));
         }},
        {"You already have a filespec named", [&](const std::string& path) {
             file(fs::path(path).filename(), "1 0 0\n0\n");
             write_data_file(path, values, 2);
         }},
        {"Permission denied", [&](const std::string& path) {  // the open of a save
             // The failure is injected rather than made with directory permissions, which would
             // not stop a test run as root.
             platform::inject_write_failure(platform::WriteStep::create, EACCES);
             write_data_file(path, values, 2);
             platform::inject_write_failure(platform::WriteStep::none, 0);
         }},
        {"Error writing data file", [&](const std::string& path) {
             platform::inject_write_failure(platform::WriteStep::write, ENOSPC);
             write_data_file(path, values, 2);
             platform::inject_write_failure(platform::WriteStep::none, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string path = dir + "/" + hostile;
        // All cases share one path, and the first needs it absent. A case may leave a file or a
        // directory there, which would get in the way of the next one's setup.
        fs::remove_all(path);
        std::string out;
        {
            // The n declines the overwrite question in the case that asks it, and serves as the
            // "any key" where a message waits.
            testsupport::ConsoleScript script("nk");
            c.run(path);
            out = script.output();
        }
        // PrintToString escapes unprintable bytes, so a failing test does not send the very
        // sequences it checks for to the terminal.
        EXPECT_NE(out.find(shown), std::string::npos) << testing::PrintToString(out);
        EXPECT_NE(out.find(c.message), std::string::npos);
        // The only escape sequence left is the program's own screen clear.
        std::string rest = out;
        // The program's clear is 7 bytes, four for the erase and three for the cursor move. The
        // name contains the erase without the move, so it would not be removed here and its escape
        // byte would fail the check below.
        for (std::size_t at; (at = rest.find("\x1b[2J\x1b[H")) != std::string::npos;) rest.erase(at, 7);
        for (char byte : rest) {
            // The cast matters where char is signed: bytes from 0x80 up would be negative and fail
            // the comparison. Since 0xFF then passes as being above 0x20, it gets a check of its
            // own.
            EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << int(byte);
            EXPECT_NE(static_cast<unsigned char>(byte), 0xFFu);
        }
    }
    // A write under that name creates exactly that name.
    testsupport::ConsoleScript script("");
    EXPECT_EQ(write_data_file(dir + "/new" + hostile, values, 2),
              commands::SaveOutcome::written);
    EXPECT_EQ(contents_of(dir + "/new" + hostile), "2 1 2\n1\n2\n");
}

TEST_F(DataFile, DeclinedOverwriteCarriesOnToTheNextComponent) {
    const std::vector<double> first = {1, 2}, second = {3, 4};
    std::string kept = file("kept.dat", "1 0 0\n0\n");
    // The n is a single key with no line end after it; the name that follows answers the next
    // prompt.
    testsupport::ConsoleScript script(kept + "\nn" + dir + "/second.dat\n");
    commands::save_components(first, second, 2, transform::Direction::forward, settings::options.coord_system);
    EXPECT_EQ(contents_of(kept), "1 0 0\n0\n");
    // Had the Real prompt been repeated after the refusal, as it is after a failed write, this
    // file would hold 1 and 2 instead.
    EXPECT_EQ(contents_of(dir + "/second.dat"), "2 3 4\n3\n4\n");
}

}  // namespace

namespace {

TEST(Examples, LoadAsDescribed) {
    struct Case {
        const char* name;
        int n;
        const char* keys;  // a key for the zero-fill notice
        double minimum, maximum;
    };
    // short100.dat holds 100 points, so it is filled to 128 and needs a key for the notice; the
    // other counts are powers of 2 and load without one.
    const Case cases[] = {{"sine.dat", 256, "", -1, 1},
                          {"impulse.dat", 256, "", 0, 1},
                          {"short100.dat", 128, " ", -1, 1},
                          {"twosines.dat", 512, "", -1.61886, 1.60139}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ConsoleScript script(c.keys);
        auto data = commands::data_or_abort(commands::load_data_file(std::string(KORVANE_SOURCE_DIR) + "/examples/" + c.name));
        ASSERT_TRUE(data.has_value());
        EXPECT_EQ(data->n, c.n);
        EXPECT_EQ(data->header_min, c.minimum);
        EXPECT_EQ(data->header_max, c.maximum);
        double low = 0, high = 0;
        // Scans all n places, including the zeros added to short100.dat; these lie between its -1
        // and 1 and leave the range unchanged. The header of each example must therefore agree
        // exactly with its data.
        datafile::find_min_max(data->values, data->n, low, high);
        EXPECT_EQ(low, c.minimum);
        EXPECT_EQ(high, c.maximum);
    }
}

}  // namespace
