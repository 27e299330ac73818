// korvane import and export as a lab user runs them: an oscilloscope's CSV
// and a recorded WAV file into data files, the examples out to CSV, TSV
// and sox's text format and back byte for byte, and every refusal one line
// with nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/korvane.h"
#include "support/sound_files.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The four lines before the numbers (two of settings, a blank one and the column titles) are what
// the first notice counts as header lines. The \r\n endings must not end up in the values or in
// the column names that the notices quote.
const char scope_csv[] =
    "Model,DSO-X 1102G\r\nSample Interval,1e-05\r\n\r\ntime,volts\r\n0,0.5\r\n1e-05,-0.25\r\n2e-05,0.125\r\n"
    "3e-05,1\r\n";

TEST(Import, AnOscilloscopeCsvBecomesADataFile) {
    TempDir dir = make_work_dir();
    write_file(dir, "scope.csv", scope_csv);
    const ScriptResult r = run_command(dir, {"import", "scope.csv", "-o", "scope.dat"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // A data file opens with count, minimum and maximum, then holds one value a line in the order
    // read. Here that is 4 points between -0.25 and 1, with the time column left out.
    EXPECT_EQ(read_file(dir.path / "scope.dat"), "4 -0.25 1\n0.5\n-0.25\n0.125\n1\n");
    // The whole of standard error is compared, so the wording and the order of the notices are
    // fixed too. The names "volts" and "time" come from the title row, although that row is
    // counted among the skipped lines.
    EXPECT_EQ(r.err,
              "korvane import: notice: scope.csv: skipped 4 header lines\n"
              "korvane import: notice: scope.csv: took column 2 (\"volts\")\n"
              "korvane import: notice: scope.csv: sampling interval 1e-05 s, from column 1 (\"time\")\n"
              "korvane import: notice: scope.csv: 4 points\n");
    // The file imported is a data file as any other: it transforms.
    const ScriptResult forward = run_command(dir, {"forward", "scope.dat", "-o", "amp.dat"});
    EXPECT_EQ(forward.status, 0) << forward.err;
}

TEST(Import, StandardInputAndOutput) {
    TempDir dir = make_work_dir();
    // With "-" as the input and no -o, the command reads standard input and writes the data file
    // to standard output. That output is compared whole, so a notice mixed into it would fail the
    // test.
    const ScriptResult r = run_command(dir, {"import", "-"}, "0.5\n0.25\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2 0.25 0.5\n0.5\n0.25\n");
}

// A WAV file the test writes with libsndfile: the data file holds the
// samples k / 32768 as the menus write numbers, six significant digits.
TEST(Import, ARecordedWavFileGivesItsSamples) {
    TempDir dir = make_work_dir();
    std::vector<short> frames;
    for (int i = 0; i < 6000; ++i) {
        frames.push_back(static_cast<short>(std::lround(20000 * std::sin(i * 0.01))));
        frames.push_back(static_cast<short>(i - 3000));
    }
    ASSERT_TRUE(write_pcm16_wav(dir.path / "take.wav", 48000, 2, frames));

    const ScriptResult r =
        run_command(dir, {"import", "take.wav", "--channel", "2", "--from", "1000", "--count", "2048", "-o", "take.dat"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Numbers that can be typed back: the rate, and 1/48000 in full.
    EXPECT_NE(r.err.find("notice: take.wav: sample rate 48000 Hz: sampling interval 2.0833333333333333e-05 s\n"),
              std::string::npos)
        << r.err;
    // Every sample in full: k / 32768 written as %.17g reads back the same.
    std::string expected = "2048 ";
    char number[64];
    std::snprintf(number, sizeof number, "%.17g %.17g\n", -2000 / 32768.0, 47 / 32768.0);
    expected += number;
    for (int i = 1000; i < 3048; ++i) {
        std::snprintf(number, sizeof number, "%.17g\n", (i - 3000) / 32768.0);
        expected += number;
    }
    const std::string written = read_file(dir.path / "take.dat");
    EXPECT_TRUE(written == expected) << written.substr(0, 200);

    // On standard input: from a file, and from a pipe (spooled).
    const ScriptResult redirected = run_script([&] {
        ScriptOptions options = korvane_script(dir, "");
        options.argv = {"/bin/sh", "-c", std::string(KORVANE_BINARY) + " import --count 10 - < take.wav"};
        return options;
    }());
    EXPECT_EQ(redirected.status, 0) << redirected.err;
    EXPECT_TRUE(redirected.out.starts_with("10 ")) << redirected.out;
    const ScriptResult piped = run_command(
        dir, {"import", "-", "--channel", "2", "--from", "1000", "--count", "2048", "-o", "piped.dat"},
        read_file(dir.path / "take.wav"));
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(read_file(dir.path / "piped.dat") == expected);

    // The command line takes more than the menus' 4096 points.
    const ScriptResult whole = run_command(dir, {"import", "take.wav", "-o", "take.dat"});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_NE(whole.err.find("notice: take.wav: 6000 points\n"), std::string::npos) << whole.err;
    EXPECT_TRUE(read_file(dir.path / "take.dat").starts_with("6000 "));
}

// One rate, typed any of the ways it can be: --rate, an exact ratio, the
// interval an import's notice prints, or one within 1e-9 of a whole rate;
// sox's text format then takes it, and each writes the same file.
TEST(Export, TheRateGoesInEveryWay) {
    TempDir dir = make_work_dir(standard_cnf, examples({"sine.dat"}));
    std::string first;
    for (const std::vector<std::string>& rate : std::vector<std::vector<std::string>>{
             {"--rate", "48000"},
             {"--interval", "1/48000"},
             {"--interval", "2.0833333333333333e-05"},
             {"--interval", "2.08333333333e-05"},
             {"--rate", "96000/2"}}) {
        SCOPED_TRACE(rate[0] + " " + rate[1]);
        const ScriptResult r = run_command(dir, {"export", "sine.dat", "--format", "sox-dat", rate[0], rate[1]});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out.starts_with("; Sample Rate 48000\n; Channels 1\n0 0\n2.0833333333333333e-05 ")) << r.out.substr(0, 80);
        if (first.empty()) first = r.out;
        EXPECT_EQ(r.out, first);
    }
    // The spectra's --rate takes a ratio as well.
    const ScriptResult whole = run_command(dir, {"psd", "sine.dat", "--rate", "256"});
    const ScriptResult ratio = run_command(dir, {"psd", "sine.dat", "--rate", "512/2"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(ratio.out, whole.out);
    // The six digits of "%lg" are no whole rate: 48000.08 Hz.
    const ScriptResult rounded = run_command(dir, {"export", "sine.dat", "--format", "sox-dat", "--interval", "2.08333e-05"});
    EXPECT_EQ(rounded.status, 1);
}

// Every example out in each layout and in again: the same file, byte for
// byte.
TEST(Export, EveryExampleComesBackByteForByte) {
    const std::vector<std::string> names = {"sine.dat", "twosines.dat", "impulse.dat", "short100.dat"};
    TempDir dir = make_work_dir(standard_cnf, examples(names));
    // 0.00390625 is 1/256, which is exact in binary and gives sox's format the whole rate of 256
    // Hz that it requires. The empty entry exports with the default format and no axis flag.
    const std::vector<std::vector<std::string>> layouts = {
        {},
        {"--format", "tsv", "--nyquist", "128"},
        {"--interval", "0.00390625", "--layout", "half"},
        {"--format", "sox-dat", "--interval", "0.00390625"},
    };
    for (const std::string& name : names) {
        for (const std::vector<std::string>& flags : layouts) {
            SCOPED_TRACE(name + " " + testing::PrintToString(flags));
            std::vector<std::string> out = {"export", name, "-o", "out.txt"};
            out.insert(out.end(), flags.begin(), flags.end());
            const ScriptResult exported = run_command(dir, out);
            // A failure here must leave the test at once, since out.txt and back.dat are reused by
            // each round and a file left from the round before could otherwise be compared.
            ASSERT_EQ(exported.status, 0) << exported.err;
            EXPECT_EQ(exported.err, "");
            // The import is given no flags, and the name out.txt is the same for CSV, TSV and
            // sox's text, so the layout and the value column have to be found from the contents.
            const ScriptResult imported = run_command(dir, {"import", "out.txt", "-o", "back.dat"});
            ASSERT_EQ(imported.status, 0) << imported.err;
            // The comparison takes in the first line, so the count and the range must survive as
            // well as the values; a short file must not come back padded.
            EXPECT_EQ(read_file(dir.path / "back.dat"), read_file(dir.path / name));
        }
    }
}

// The export's axis is the printer listing's: both halves and the positive
// half, time and frequency, over the padded length of a short file.
TEST(Export, TheAxisIsTheListingsAxis) {
    TempDir dir = make_work_dir(standard_cnf, examples({"twosines.dat", "short100.dat"}));
    const std::vector<std::vector<std::string>> axes = {
        {"--nyquist", "128"}, {"--nyquist", "128", "--layout", "half"}, {"--interval", "0.01"}};
    for (const char* name : {"twosines.dat", "short100.dat"}) {
        for (const std::vector<std::string>& axis : axes) {
            SCOPED_TRACE(std::string(name) + " " + testing::PrintToString(axis));
            std::vector<std::string> list = {"list", name};
            list.insert(list.end(), axis.begin(), axis.end());
            std::vector<std::string> out = {"export", name};
            out.insert(out.end(), axis.begin(), axis.end());
            const ScriptResult listed = run_command(dir, list);
            const ScriptResult exported = run_command(dir, out);
            ASSERT_EQ(listed.status, 0) << listed.err;
            ASSERT_EQ(exported.status, 0) << exported.err;
            // The listing: "k. axis, value  " three to a line with six digits.
            std::vector<std::string> listing_axis;
            std::istringstream listing(listed.out);
            for (std::string word; listing >> word;) {
                // Only the axis word of an entry ends in a comma: from "3. -125, 0.5" this keeps
                // "-125", as "3." ends in a point and the value has no comma. The test of the
                // first character passes over heading words that end in a comma.
                if (word.size() > 1 && word.back() == ',' && (std::isdigit(word[0]) || word[0] == '-')) {
                    listing_axis.push_back(word.substr(0, word.size() - 1));
                }
            }
            const std::vector<std::string> rows = lines_of(exported.out);
            ASSERT_GT(rows.size(), 1u);
            // Row 0 holds the column titles, so row k of the export belongs to entry k - 1 of the
            // listing.
            for (std::size_t k = 1; k < rows.size(); ++k) {
                // This cuts off the index but leaves the value behind the axis; strtod then stops
                // at the next comma. The row "1,0,-1" becomes "0,-1" and is read as 0.
                const std::string cell = rows[k].substr(rows[k].find(',') + 1);
                char shown[32];
                // The export's number is rounded to the listing's six digits first, so that extra
                // digits in the export do not count as a difference.
                std::snprintf(shown, sizeof shown, "%.6g", std::strtod(cell.c_str(), nullptr));
                // This stops the test before the next line could index past the end of a listing
                // shorter than the export.
                ASSERT_LT(k - 1, listing_axis.size());
                EXPECT_EQ(shown, listing_axis[k - 1]) << "row " << k;
            }
        }
    }
}

TEST(Export, TwoComponentsGiveTwoValueColumns) {
    TempDir dir = make_work_dir(standard_cnf, examples({"sine.dat"}));
    write_file(dir, "re.dat", "2 -1 1\n1\n-1\n");
    write_file(dir, "im.dat", "2 0 0.5\n0\n0.5\n");
    const ScriptResult r = run_command(dir, {"export", "re.dat", "im.dat", "--nyquist", "10"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The axis runs from -F in steps of 2F / N: with F = 10 and 2 points the step is 10, which
    // gives -10 and 0, and +10 is not reached. value1 is from the first file named, value2 from
    // the second.
    EXPECT_EQ(r.out, "index,frequency,value1,value2\n0,-10,1,0\n1,0,-1,0.5\n");
    const ScriptResult apart = run_command(dir, {"export", "re.dat", "sine.dat", "-o", "x.csv"});
    EXPECT_EQ(apart.status, 1);
    EXPECT_EQ(apart.err, "korvane export: the files hold different numbers of points (2 and 256)\n");
    // The counts have to be compared before the output is created, or the refusal would leave an
    // x.csv behind.
    EXPECT_FALSE(fs::exists(dir.path / "x.csv"));
}

// A replaced output keeps its mode, as a menu save keeps it.
TEST(Import, AReplacedOutputKeepsItsMode) {
    TempDir dir = make_work_dir();
    write_file(dir, "out.dat", "old\n");
    // The mode is set outright because that of a new file depends on the umask. 0640 differs from
    // the usual 0644, so an output created afresh without copying the mode would be noticed.
    ASSERT_EQ(::chmod((dir.path / "out.dat").c_str(), 0640), 0);
    const ScriptResult r = run_command(dir, {"import", "-", "-o", "out.dat"}, "1\n2\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.path / "out.dat"), "2 1 2\n1\n2\n");
    struct stat info {};
    ASSERT_EQ(::stat((dir.path / "out.dat").c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// An input that never ends is read only to one point past the limit, then
// refused with the size message, in the memory of the points kept.
TEST(Import, AnEndlessInputStopsAtThePointLimit) {
    TempDir dir = make_work_dir();
    ScriptOptions options = korvane_script(dir, "");
    options.argv = {"/bin/sh", "-c", std::string("yes 1 | '") + KORVANE_BINARY + "' import - -o out.dat"};
    options.timeout = std::chrono::seconds(60);
    const ScriptResult r = run_script(options);
    ASSERT_FALSE(r.timed_out) << "the endless input was read on";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "korvane import: standard input: the file holds more than 16777216 points; at most 16777216 can be "
              "imported: take a range with --from and --count\n");
    EXPECT_FALSE(fs::exists(dir.path / "out.dat"));
    EXPECT_LT(r.peak_memory_kb, 4L * (16L << 20) * 8 / 1024);
}

// A cell too long for a number is refused where it stands, quoted or not.
TEST(Import, ACellTooLongForANumberIsRefused) {
    TempDir dir = make_work_dir();
    for (const std::string& cell : {std::string(257, '1'), "\"" + std::string(400, '9') + "\""}) {
        const ScriptResult r = run_command(dir, {"import", "-", "-o", "out.dat"}, "1\n2\n" + cell + "\n4\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "korvane import: standard input: line 3, column 1: a cell of more than 256 characters is not a "
                  "number\n");
        EXPECT_FALSE(fs::exists(dir.path / "out.dat"));
    }
}

// A time,value CSV as a logger writes it, `rows` rows, with some rows
// written as given (by index).
std::string logger_csv(std::size_t rows, const std::map<std::size_t, std::string>& written, const char* line_end) {
    std::string text = std::string("time,volts") + line_end;
    char cells[64];
    for (std::size_t i = 0; i < rows; ++i) {
        if (const auto row = written.find(i); row != written.end()) {
            text += row->second + line_end;
            continue;
        }
        std::snprintf(cells, sizeof cells, "%.4f,%.9g", static_cast<double>(i) * 1e-4,
                      1.5 * std::sin(0.0314 * static_cast<double>(i)) + 1e-3 * static_cast<double>(i % 97));
        text += cells;
        text += line_end;
    }
    return text;
}

// A large CSV is read in blocks on the threads --jobs gives: the data file
// and the notices are the same with any number of them, and the memory
// within four times the points' own.
TEST(Import, ALargeCsvGivesTheSameDataFileWithAnyJobs) {
    TempDir dir = make_work_dir();
    write_file(dir, "large.csv", logger_csv(std::size_t{1} << 20, {}, "\n"));
    const std::vector<std::string> jobs = {"1", "2", "7"};
    for (const std::string& count : jobs) {
        SCOPED_TRACE(count);
        const ScriptResult r = run_command(dir, {"import", "large.csv", "--jobs", count, "-o", count + ".dat"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err,
                  "korvane import: notice: large.csv: skipped 1 header line\n"
                  "korvane import: notice: large.csv: took column 2 (\"volts\")\n"
                  "korvane import: notice: large.csv: sampling interval 0.0001 s, from column 1 (\"time\")\n"
                  "korvane import: notice: large.csv: 1048576 points\n");
#if !defined(__SANITIZE_ADDRESS__)
        // The sanitizers' shadow memory and quarantine are no measure of korvane's.
        EXPECT_LE(r.peak_memory_kb, 4L * (1L << 20) * 8 / 1024);
#endif
    }
    const std::string one = read_file(dir.path / "1.dat");
    for (const std::string& count : jobs) {
        EXPECT_TRUE(read_file(dir.path / (count + ".dat")) == one) << "the data file differs with --jobs " << count;
    }
}

// A line of 40 MB deep in a file, longer than any block, is read a window
// at a time and refused in small memory.
TEST(Import, ALineLongerThanABlockIsReadInSmallMemory) {
    TempDir dir = make_work_dir();
    const fs::path path = write_file(dir, "long.csv", logger_csv(10000, {}, "\n"));
    {
        // Written a megabyte at a time: the test's own memory is the child's until it runs korvane.
        std::ofstream out(path, std::ios::app | std::ios::binary);
        const std::string megabyte(1u << 20, '7');
        for (int i = 0; i < 40; ++i) out << megabyte;
        out << "\n";
    }
    const ScriptResult r = run_command(dir, {"import", "long.csv", "--jobs", "7", "-o", "long.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korvane import: long.csv: line 10002 has 1 column; the data rows before it have 2\n");
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(r.peak_memory_kb, 24 * 1024) << "the program grew with the line";
#endif
}

// Quotes, a lone CR and a comment are read a row at a time where they
// stand, and a fault deep in the file is named as the row reader names it.
TEST(Import, AFaultDeepInALargeCsvIsNamedWithItsLine) {
    TempDir dir = make_work_dir();
    const std::map<std::size_t, std::string> turns = {
        {1000, "0.1000,\"0.5\""}, {50000, "5.0000,1\r5.0001,2"}, {100000, "# a pause"}};
    write_file(dir, "turns.csv", logger_csv(200000, turns, "\r\n"));
    std::map<std::size_t, std::string> faulty = turns;
    faulty[150000] = "15.0000,oops";
    write_file(dir, "faulty.csv", logger_csv(200000, faulty, "\r\n"));
    const ScriptResult one = run_command(dir, {"import", "turns.csv", "--jobs", "1", "-o", "one.dat"});
    ASSERT_EQ(one.status, 0) << one.err;
    const ScriptResult seven = run_command(dir, {"import", "turns.csv", "--jobs", "7", "-o", "seven.dat"});
    ASSERT_EQ(seven.status, 0) << seven.err;
    EXPECT_EQ(seven.err, one.err);
    EXPECT_NE(one.err.find("200000 points"), std::string::npos) << one.err;
    EXPECT_TRUE(read_file(dir.path / "one.dat") == read_file(dir.path / "seven.dat"));
    for (const char* jobs : {"1", "7"}) {
        const ScriptResult r = run_command(dir, {"import", "faulty.csv", "--jobs", jobs, "-o", "faulty.dat"});
        EXPECT_EQ(r.status, 1);
        // The header is line 1 and the lone CR ends a line of its own.
        EXPECT_EQ(r.err, "korvane import: faulty.csv: line 150003, column 2: \"oops\" is not a number\n");
        EXPECT_FALSE(fs::exists(dir.path / "faulty.dat"));
    }
}

using ErrorCase = RefusedCommand;

// One fixture serves both the import and the export refusals; the two instantiations below supply
// the cases.
class ConversionRefusals : public testing::TestWithParam<ErrorCase> {};

TEST_P(ConversionRefusals, SayWhatIsWrongAndWriteNothing) {
    const ErrorCase& c = GetParam();
    TempDir dir = make_work_dir(standard_cnf, examples({"sine.dat"}));
    // Each case finds all these files, whichever it uses. old.dat is there as an output that
    // already exists, for refusals that must leave its contents alone; new.dat and new.csv are
    // names not yet taken.
    write_file(dir, "old.dat", "old contents\n");
    write_file(dir, "empty.csv", "");
    write_file(dir, "words.csv", "name,unit\nvolts,V\n");
    write_file(dir, "ragged.csv", "t,v\n0,1\n1,2\n2\n3,4\n");
    write_file(dir, "oops.csv", "t,v\n0,1\n1,oops\n2,3\n");
    write_file(dir, "uneven.csv", "time,v\n0.00,1\n0.10,2\n0.30,3\n");
    // The length is given because the second byte is a NUL, at which a string built from the bare
    // literal would end. The 19 bytes are the 18 written out and the literal's closing NUL.
    write_file(dir, "noise.bin", std::string("\x01\x00\x02\x00 no sound here", 19));
    expect_refused(dir, c);
}

INSTANTIATE_TEST_SUITE_P(
    Import, ConversionRefusals,
    testing::Values(
        ErrorCase{"empty", {"import", "empty.csv", "-o", "old.dat"}, 1,
                  "korvane import: empty.csv: the file is empty\n"},
        ErrorCase{"no_numeric_column", {"import", "words.csv", "-o", "old.dat"}, 1,
                  "korvane import: words.csv: the file has no numeric column\n"},
        ErrorCase{"ragged_row", {"import", "ragged.csv", "-o", "new.dat"}, 1,
                  "korvane import: ragged.csv: line 4 has 1 column; the data rows before it have 2\n"},
        ErrorCase{"not_a_number", {"import", "oops.csv", "-o", "new.dat"}, 1,
                  "korvane import: oops.csv: line 3, column 2: \"oops\" is not a number\n"},
        ErrorCase{"column_out_of_range", {"import", "oops.csv", "--column", "3", "-o", "new.dat"}, 1,
                  "korvane import: oops.csv: column 3 is out of range: the data rows have 2 columns\n"},
        ErrorCase{"uneven_times", {"import", "uneven.csv", "--check-spacing", "-o", "new.dat"}, 1,
                  "korvane import: uneven.csv: line 4: the time 0.3 is not evenly spaced (a step of 0.2, the "
                  "first step 0.1)\n"},
        ErrorCase{"unknown_sound_format", {"import", "noise.bin", "-o", "new.dat"}, 1,
                  "korvane import: noise.bin: not a format korvane reads (libsndfile: Format not recognised.)\n"},
        ErrorCase{"missing_file", {"import", "absent.csv", "-o", "new.dat"}, 1,
                  "korvane import: absent.csv: cannot be opened: No such file or directory\n"},
        ErrorCase{"count_of_zero", {"import", "oops.csv", "--count", "0"}, 2,
                  "korvane import: bad value '0' for --count (N)\n"},
        ErrorCase{"negative_from", {"import", "oops.csv", "--from", "-1"}, 2,
                  "korvane import: bad value '-1' for --from (N)\n"},
        ErrorCase{"an_export_flag", {"import", "oops.csv", "--format", "csv"}, 2,
                  "korvane import: unknown flag '--format'\n"},
        ErrorCase{"no_jobs", {"import", "oops.csv", "--jobs", "0"}, 2,
                  "korvane import: bad value '0' for --jobs (N)\n"},
        ErrorCase{"too_many_jobs", {"import", "oops.csv", "--jobs", "257"}, 2,
                  "korvane import: bad value '257' for --jobs (N)\n"},
        ErrorCase{"jobs_not_a_count", {"import", "oops.csv", "--jobs", "2x"}, 2,
                  "korvane import: bad value '2x' for --jobs (N)\n"}),
    case_name<ErrorCase>);

INSTANTIATE_TEST_SUITE_P(
    Export, ConversionRefusals,
    testing::Values(
        ErrorCase{"not_a_data_file", {"export", "oops.csv", "-o", "new.csv"}, 1,
                  "korvane export: oops.csv: line 3, column 2: \"oops\" is not a number\n"},
        ErrorCase{"both_axes", {"export", "sine.dat", "--interval", "1", "--nyquist", "2", "-o", "new.csv"}, 2,
                  "korvane export: give one of --interval or --rate (time-domain data) and --nyquist "
                  "(frequency-domain data)\n"},
        ErrorCase{"sox_without_interval", {"export", "sine.dat", "--format", "sox-dat", "-o", "new.csv"}, 2,
                  "korvane export: --format sox-dat holds time-domain data: it needs --rate HZ or --interval S\n"},
        ErrorCase{"sox_rate_not_whole", {"export", "sine.dat", "--format", "sox-dat", "--interval", "3e-5", "-o",
                                         "new.csv"},
                  1, "korvane export: sox's format needs a whole sample rate, and 1/3e-05 s is 33333.333333333336 Hz\n"},
        ErrorCase{"unknown_format", {"export", "sine.dat", "--format", "wav"}, 2,
                  "korvane export: bad value 'wav' for --format (csv|tsv|sox-dat)\n"},
        ErrorCase{"three_files", {"export", "sine.dat", "sine.dat", "sine.dat"}, 2,
                  "korvane export: one file too many: 'sine.dat'\n"}),
    case_name<ErrorCase>);

TEST(Conversions, HelpListsTheFlags) {
    TempDir dir = make_work_dir();
    const ScriptResult import_help = run_command(dir, {"import", "--help"});
    EXPECT_EQ(import_help.status, 0);
    // Each flag is looked for together with its argument's name or choices, so changing either in
    // the help text means changing it here.
    for (const char* flag : {"--column COLUMN", "--channel N", "--decimal-comma", "--check-spacing", "--from N",
                             "--count N", "-o, --output FILE"}) {
        EXPECT_NE(import_help.out.find(flag), std::string::npos) << flag << "\n" << import_help.out;
    }
    const ScriptResult export_help = run_command(dir, {"export", "--help"});
    EXPECT_EQ(export_help.status, 0);
    for (const char* flag : {"--format csv|tsv|sox-dat", "--interval S", "--nyquist F", "--layout full|half"}) {
        EXPECT_NE(export_help.out.find(flag), std::string::npos) << flag << "\n" << export_help.out;
    }
    const ScriptResult main_help = run_command(dir, {"--help"});
    // The spaces on both sides match the entry in the list of commands, not the word "import" in
    // running text.
    EXPECT_NE(main_help.out.find("  import  "), std::string::npos);
    EXPECT_NE(main_help.out.find("  export  "), std::string::npos);
}

}  // namespace
}  // namespace e2e
