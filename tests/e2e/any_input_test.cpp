// Every command reads what import reads: a data file as the menus read it,
// anything else (a column, CSV, sox's text, a sound file, on a pipe too)
// as import takes it, so a job on any input gives what the same job gives
// on the data file that import writes from it. And --digits on the
// commands that write numbers.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/korvane.h"
#include "support/requirements.h"
#include "support/text_count.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testsupport::contains;

ScriptResult shell(const TempDir& dir, const std::string& command) {
    ScriptOptions options = korvane_script(dir, "");
    options.argv = {"/bin/sh", "-c", command};
    return run_script(options);
}

void write_wav(const fs::path& path, int frames, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_24) {
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<double> samples;
    for (int i = 0; i < frames; ++i) samples.push_back(0.7 * std::sin(i * 0.3) + 0.01 * (i % 7));
    ASSERT_EQ(sf_writef_double(file, samples.data(), frames), frames);
    sf_close(file);
}

struct InputCase {
    const char* name;
    std::string file;
    std::string text;  // empty: a WAV file of 300 frames is written
};
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class AnyInput : public testing::TestWithParam<InputCase> {};

// forward and autopower on the input write the very bytes they write on
// the data file import makes of it (import is exact, so these are the
// input's own values).
TEST_P(AnyInput, AJobOnItIsTheJobOnItsImport) {
    const InputCase& c = GetParam();
    TempDir dir = make_work_dir();
    if (c.text.empty()) write_wav(dir.path / c.file, 300);
    else write_file(dir, c.file, c.text);
    const ScriptResult imported = run_command(dir, {"import", c.file, "-o", "ref.dat"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    for (const std::vector<std::string>& job :
         {std::vector<std::string>{"forward", "--coords", "rect"}, std::vector<std::string>{"autopower"}}) {
        SCOPED_TRACE(job[0]);
        std::vector<std::string> on_input = job, on_import = job;
        on_input.insert(on_input.end(), {c.file, "-o", "a.dat"});
        on_import.insert(on_import.end(), {"ref.dat", "-o", "b.dat"});
        const ScriptResult direct = run_command(dir, on_input);
        ASSERT_EQ(direct.status, 0) << direct.err;
        ASSERT_EQ(run_command(dir, on_import).status, 0);
        EXPECT_EQ(read_file(dir.path / "a.dat"), read_file(dir.path / "b.dat"));
        // The importer's notices come too, naming the input.
        EXPECT_TRUE(contains(direct.err, "korvane " + job[0] + ": notice: " + c.file + ": ")) << direct.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, AnyInput,
    testing::Values(InputCase{"one_integer_a_line", "counts.txt", "1\n2\n3\n5\n8\n13\n21\n34\n55\n89\n"},
                    InputCase{"large_offsets", "seq.txt", "1234560\n1234561\n1234562\n1234563\n1234564\n"},
                    InputCase{"csv_with_time", "scope.csv", "time,volts\n0,0.5\n0.001,0.25\n0.002,-0.125\n"},
                    InputCase{"three_integers_a_line", "triples.txt", "1 2 3\n4 5 6\n7 8 9\n"},
                    InputCase{"sox_text", "tone.dat", "; Sample Rate 8000\n; Channels 1\n0 0.5\n0.000125 -0.5\n"},
                    InputCase{"wav_24_bit", "take.wav", ""}),
    case_name<InputCase>);

// seq 1 1000 is 1000 values, not a count of 1 and three values.
TEST(AnyInputReading, AColumnOfWholeNumbersIsNoDataFile) {
    TempDir dir = make_work_dir();
    std::string text;
    for (int i = 1; i <= 1000; ++i) text += std::to_string(i) + "\n";
    write_file(dir, "s.txt", text);
    const ScriptResult r = run_command(dir, {"forward", "s.txt", "--coords", "rect", "--layout", "half"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Frequency 0 holds the sum of the 1000 values.
    EXPECT_TRUE(r.out.starts_with("512 ")) << r.out.substr(0, 80);
    EXPECT_TRUE(contains(r.out, "\n500500\n")) << r.out.substr(0, 80);
    EXPECT_EQ(r.err,
              "korvane forward: notice: s.txt: took column 1\n"
              "korvane forward: notice: s.txt holds 1000 points, not a power of 2: zero-filled to 1024\n");
}

// Values past a data file's count are told on the command line and left
// unread, as the menus leave them.
TEST(AnyInputReading, ValuesPastTheCountAreTold) {
    TempDir dir = make_work_dir();
    write_file(dir, "long.dat", "4 0 3\n0\n1\n2\n3\n4\n5\n6\n");
    write_file(dir, "exact.dat", "4 0 3\n0\n1\n2\n3\n");
    const ScriptResult r = run_command(dir, {"forward", "long.dat", "-o", "a.dat", "-o", "p.dat"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "korvane forward: notice: long.dat: its header counts 4 points; 3 values after them are left "
                     "unread\n");
    const ScriptResult exact = run_command(dir, {"forward", "exact.dat", "-o", "b.dat", "-o", "q.dat"});
    EXPECT_EQ(exact.err, "");
    EXPECT_EQ(read_file(dir.path / "a.dat"), read_file(dir.path / "b.dat"));
}

// A sound file or a time column gives its own rate where a job needs one
// and no flag gives it: the filter, the listing's and the export's axis.
TEST(AnyInputReading, TheInputsOwnRateServesWhereNoFlagGivesOne) {
    TempDir dir = make_work_dir();
    write_wav(dir.path / "take.wav", 512);
    ASSERT_EQ(run_command(dir, {"import", "take.wav", "-o", "take.dat"}).status, 0);
    const ScriptResult own = run_command(dir, {"lowpass", "take.wav", "--cutoff", "1000", "--rolloff", "40", "-o", "a.dat"});
    ASSERT_EQ(own.status, 0) << own.err;
    ASSERT_EQ(run_command(dir, {"lowpass", "take.dat", "--rate", "8000", "--cutoff", "1000", "--rolloff", "40", "-o",
                                "b.dat"}).status, 0);
    EXPECT_EQ(read_file(dir.path / "a.dat"), read_file(dir.path / "b.dat"));
    const ScriptResult sox = run_command(dir, {"export", "take.wav", "--format", "sox-dat"});
    ASSERT_EQ(sox.status, 0) << sox.err;
    EXPECT_TRUE(sox.out.starts_with("; Sample Rate 8000\n; Channels 1\n0 0\n0.000125 ")) << sox.out.substr(0, 80);
    write_file(dir, "scope.csv", "time,volts\n0,1\n0.5,2\n1,3\n1.5,4\n");
    const ScriptResult listed = run_command(dir, {"list", "scope.csv"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_TRUE(contains(listed.out, "(seconds, magnitude) format\n1. 0, 1  2. 0.5, 2  3. 1, 3  \n4. 1.5, 4")) << listed.out;
    // A data file carries no rate: the flag is still needed, a usage error.
    expect_refused(dir, {"no_rate", {"lowpass", "take.dat", "--cutoff", "1000", "--rolloff", "40", "-o", "c.dat"}, 2,
                         "korvane lowpass: needs --rate HZ (or --interval S or --nyquist F): take.dat gives no "
                         "sampling rate\n"});
}

// multiply reads data files as the menus' product reads them, and any
// other input as import takes it: the same product file either way.
TEST(AnyInputReading, MultiplyTakesAnyInputToo) {
    TempDir dir = make_work_dir();
    write_file(dir, "a.txt", "1.5\n2\n-3.25\n4\n");
    write_file(dir, "b.csv", "t,v\n0,2\n1,0.5\n2,4\n3,-1\n");
    ASSERT_EQ(run_command(dir, {"import", "a.txt", "-o", "a.dat"}).status, 0);
    ASSERT_EQ(run_command(dir, {"import", "b.csv", "-o", "b.dat"}).status, 0);
    ASSERT_EQ(run_command(dir, {"multiply", "a.dat", "b.dat", "-o", "menus.prd"}).status, 0);
    const ScriptResult mixed = run_command(dir, {"multiply", "a.txt", "b.dat", "-o", "mixed.prd"});
    ASSERT_EQ(mixed.status, 0) << mixed.err;
    const ScriptResult both = run_command(dir, {"multiply", "a.txt", "b.csv", "-o", "both.prd"});
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(read_file(dir.path / "mixed.prd"), read_file(dir.path / "menus.prd"));
    EXPECT_EQ(read_file(dir.path / "both.prd"), read_file(dir.path / "menus.prd"));
    write_file(dir, "short.txt", "1\n2\n");
    const ScriptResult sizes = run_command(dir, {"multiply", "a.txt", "short.txt", "-o", "x.prd"});
    EXPECT_EQ(sizes.status, 1);
    EXPECT_FALSE(fs::exists(dir.path / "x.prd"));
}

// A sound on a pipe, from sox and from Python's wave module, gives what
// the same sound gives from a file, on import and on a job.
TEST(SoundFromAPipe, SoxAndPythonWaveOnStandardInput) {
    if (!testsupport::have_program("/usr/bin/sox") || !testsupport::have_program("/usr/bin/python3")) return;
    TempDir dir = make_work_dir();
    const std::string korvane = KORVANE_BINARY;
    const std::string sox = "/usr/bin/sox -q -n -r 48000 -b 24 -t wav OUT synth 0.05 sine 1000 vol 0.5";
    ASSERT_EQ(shell(dir, std::string(sox).replace(sox.find("OUT"), 3, "tone.wav")).status, 0);
    ASSERT_EQ(run_command(dir, {"import", "tone.wav", "-o", "file.dat"}).status, 0);
    const ScriptResult piped =
        shell(dir, std::string(sox).replace(sox.find("OUT"), 3, "-") + " | " + korvane + " import - -o pipe.dat");
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(contains(piped.err, "sample rate 48000 Hz: sampling interval 2.0833333333333333e-05 s")) << piped.err;
    EXPECT_EQ(read_file(dir.path / "pipe.dat"), read_file(dir.path / "file.dat"));
    EXPECT_TRUE(read_file(dir.path / "pipe.dat").starts_with("2400 "));

    ASSERT_EQ(run_command(dir, {"autopower", "file.dat", "-o", "file.power"}).status, 0);
    const ScriptResult job =
        shell(dir, std::string(sox).replace(sox.find("OUT"), 3, "-") + " | " + korvane + " autopower - -o pipe.power");
    ASSERT_EQ(job.status, 0) << job.err;
    EXPECT_EQ(read_file(dir.path / "pipe.power"), read_file(dir.path / "file.power"));

    write_file(dir, "wave_out.py",
               "import math, struct, sys, wave\n"
               "w = wave.open(sys.stdout.buffer, 'wb')\n"
               "w.setnchannels(2); w.setsampwidth(2); w.setframerate(8000); w.setnframes(500)\n"
               "w.writeframes(b''.join(struct.pack('<hh', i * 7 - 1750, int(9000 * math.sin(i / 9)))"
               " for i in range(500)))\n"
               "w.close()\n");
    const ScriptResult wave =
        shell(dir, "/usr/bin/python3 wave_out.py | " + korvane + " import - --channel 1 -o wave.dat");
    ASSERT_EQ(wave.status, 0) << wave.err;
    const std::string written = read_file(dir.path / "wave.dat");
    EXPECT_TRUE(written.starts_with("500 -0.05340576171875 0.053192138671875\n-0.05340576171875\n")) << written.substr(0, 80);
}

// A sound cut short on a pipe, or one that is no sound: one line, status
// 1, nothing written.
TEST(SoundFromAPipe, ACutStreamIsRefused) {
    TempDir dir = make_work_dir();
    write_wav(dir.path / "whole.wav", 4000);
    const std::string bytes = read_file(dir.path / "whole.wav");
    const ScriptResult cut = run_command(dir, {"import", "-", "-o", "cut.dat"}, bytes.substr(0, 3000));
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "korvane import: standard input: the sound ends after 985 frames, before the 4000 its header "
                       "gives\n");
    EXPECT_FALSE(fs::exists(dir.path / "cut.dat"));
    const ScriptResult job = run_command(dir, {"forward", "-", "-o", "cut.dat"}, bytes.substr(0, 3000));
    EXPECT_EQ(job.status, 1);
    EXPECT_FALSE(fs::exists(dir.path / "cut.dat"));
}

// More than 2^24 frames on a pipe: refused with the count and the hint to
// take a range, which then works.
TEST(SoundFromAPipe, MoreThanTheLimitIsRefusedOrTakenAsARange) {
    TempDir dir = make_work_dir();
    const int frames = (1 << 24) + 1;
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    SNDFILE* file = sf_open((dir.path / "long.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    const std::vector<short> silence(1 << 16, 0);
    for (int written = 0; written < frames;) {
        const int chunk = std::min<int>(static_cast<int>(silence.size()), frames - written);
        ASSERT_EQ(sf_writef_short(file, silence.data(), chunk), chunk);
        written += chunk;
    }
    sf_close(file);
    const std::string bytes = read_file(dir.path / "long.wav");
    const ScriptResult whole = run_command(dir, {"import", "-", "-o", "long.dat"}, bytes);
    EXPECT_EQ(whole.status, 1);
    EXPECT_EQ(whole.err, "korvane import: standard input: the file holds 16777217 points; at most 16777216 can be "
                         "imported: take a range with --from and --count\n");
    EXPECT_FALSE(fs::exists(dir.path / "long.dat"));
    const ScriptResult range =
        run_command(dir, {"import", "-", "--from", "16777200", "--count", "10", "-o", "tail.dat"}, bytes);
    EXPECT_EQ(range.status, 0) << range.err;
    EXPECT_TRUE(read_file(dir.path / "tail.dat").starts_with("10 0 0\n"));
}

// --digits N|full on every command that writes numbers: six by default, as
// the menus write; full reads back to the very doubles; a bad value is a
// usage error with nothing written.
TEST(Digits, EveryWritingCommandTakesThem) {
    TempDir dir = make_work_dir(standard_cnf, examples({"twosines.dat"}));
    const ScriptResult six = run_command(dir, {"forward", "twosines.dat", "-o", "six.dat"});
    const ScriptResult named = run_command(dir, {"forward", "twosines.dat", "--digits", "6", "-o", "named.dat"});
    ASSERT_EQ(six.status, 0);
    ASSERT_EQ(named.status, 0);
    EXPECT_EQ(read_file(dir.path / "six.dat"), read_file(dir.path / "named.dat"));
    ASSERT_EQ(run_command(dir, {"forward", "twosines.dat", "--digits", "full", "-o", "full.dat"}).status, 0);
    ASSERT_EQ(run_command(dir, {"forward", "twosines.dat", "--digits", "17", "-o", "d17.dat"}).status, 0);
    ASSERT_EQ(run_command(dir, {"forward", "twosines.dat", "--digits", "3", "-o", "d3.dat"}).status, 0);
    const std::vector<std::string> full = lines_of(read_file(dir.path / "full.dat"));
    const std::vector<std::string> d17 = lines_of(read_file(dir.path / "d17.dat"));
    ASSERT_EQ(full.size(), d17.size());
    for (std::size_t i = 1; i < full.size(); ++i) {
        ASSERT_EQ(std::strtod(full[i].c_str(), nullptr), std::strtod(d17[i].c_str(), nullptr)) << i;
        ASSERT_LE(full[i].size(), d17[i].size()) << i;
    }
    EXPECT_EQ(lines_of(read_file(dir.path / "d3.dat"))[1].size() <= 9, true);
    for (const char* command : {"inverse", "autopower", "correlate", "lowpass", "export", "import"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> arguments = {command, "twosines.dat", "--digits", "full", "-o", "x.out"};
        if (std::string(command) == "lowpass") arguments.insert(arguments.end(), {"--rate", "256", "--cutoff", "20", "--rolloff", "40"});
        const ScriptResult r = run_command(dir, arguments);
        EXPECT_EQ(r.status, 0) << r.err;
    }
    for (const char* bad : {"0", "18", "-1", "six", ""}) {
        SCOPED_TRACE(bad);
        expect_refused(dir, {"bad_digits", {"forward", "twosines.dat", "--digits", bad, "-o", "new.dat"}, 2,
                             std::string("korvane forward: bad value '") + bad + "' for --digits (N|full)\n"});
    }
}

}  // namespace
}  // namespace e2e
