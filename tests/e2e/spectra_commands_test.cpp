// psd, csd, coherence, spectrogram and peaks end to end: their CSV against
// scipy.signal at full precision (Debian's python3-scipy), the headers and
// units, data files with -o NAME.dat, and every refusal one line, its exit
// status and nothing written.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/korvane.h"
#include "support/requirements.h"

namespace e2e {
namespace {

using Rows = std::vector<std::vector<double>>;

// A record of n samples: two tones, an offset and noise, as a data file
// (record.dat) and as plain numbers for scipy (record.txt), every digit kept.
void write_record(const TempDir& dir, const std::string& name, std::size_t n, std::uint64_t seed) {
    // Both texts carry the same samples, but only the data file opens with a header line, the
    // count first and then -3 and 3. The samples lie between about -0.85 and 1.85, well inside
    // that range.
    std::string data = std::to_string(n) + " -3 3\n", plain;
    std::uint64_t state = seed;
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps modulo 2^64, so the sequence is well defined and a given seed
        // makes the same record on every run.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The shift keeps the top 53 bits, as many as a double's significand holds, and
        // 9007199254740992 is 2^53. The quotient is therefore exact and in [0, 1), and the noise
        // in [-0.5, 0.5).
        const double noise = static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
        const double t = static_cast<double>(i);
        const double v = 0.5 + std::sin(0.3 * t) + 0.2 * std::cos(1.1 * t + 0.4) + 0.3 * noise;
        char line[40];
        // Seventeen significant digits bring a double back unchanged, so korvane and scipy start
        // from identical samples and a difference in their results comes from the computation.
        std::snprintf(line, sizeof line, "%.17g\n", v);
        data += line;
        plain += line;
    }
    write_file(dir, name + ".dat", data);
    write_file(dir, name + ".txt", plain);
}

// Lines of comma or blank separated numbers; a line that is not all
// numbers (a header) is left out.
Rows numbers_of(const std::string& text, char separator) {
    // The header of a korvane data file consists of numbers too, so it comes back as the first
    // row; callers that read such a file have to count it.
    Rows rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<double> row;
        std::istringstream fields(line);
        bool numbers = true;
        for (std::string field; std::getline(fields, field, separator);) {
            // A run of blanks yields empty fields between its separators; they are skipped. For a
            // comma this means an empty cell vanishes and the later values move one column to the
            // left.
            if (field.empty()) continue;
            char* end = nullptr;
            const double v = std::strtod(field.c_str(), &end);
            // strtod has to consume the whole field: "12" counts as a number, "12x" and
            // "frequency_hz" do not. It also accepts "inf" and "nan", so rows with such values are
            // kept.
            if (end == field.c_str() || *end != '\0') numbers = false;
            row.push_back(v);
        }
        // A line with one bad field is dropped whole, and a blank line gives no row, so callers
        // may index the first column of a returned row.
        if (numbers && !row.empty()) rows.push_back(row);
    }
    return rows;
}

// Runs the scipy script in the test's own directory, so that the bare input names in the arguments
// are found there, and parses its blank separated output. The first argument is the job, the next
// ones are its inputs and then key=value settings.
Rows scipy(const TempDir& dir, std::vector<std::string> arguments) {
    ScriptOptions run;
    run.argv = {"/usr/bin/python3", source_path("tests/transform/scipy_spectra.py").string()};
    run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
    run.working_directory = dir.path.string();
    run.timeout = std::chrono::milliseconds(60000);
    const ScriptResult result = run_script(run);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in a function
    // returning void. After a failure the rows are still returned, and the script's error text is
    // in the message.
    EXPECT_EQ(result.status, 0) << result.err;
    return numbers_of(result.out, ' ');
}

// Compares the tables value by value, the frequency column included. A fatal failure here ends
// only this function, not the test that called it.
void expect_same_rows(const Rows& got, const Rows& want) {
    ASSERT_EQ(got.size(), want.size());
    double largest = 0.0;
    for (const auto& row : want) {
        // Column 0 is the frequency and is left out of the scale: at a rate of 48000 it would
        // dwarf the spectrum and loosen the tolerance for the small values.
        for (std::size_t c = 1; c < row.size(); ++c) largest = std::max(largest, std::abs(row[c]));
    }
    for (std::size_t k = 0; k < got.size(); ++k) {
        ASSERT_EQ(got[k].size(), want[k].size()) << "row " << k;
        for (std::size_t c = 0; c < got[k].size(); ++c) {
            // The relative part governs ordinary values; the part scaled by the largest one allows
            // for rounding in bins that nearly cancel. With a largest value of 200, a wanted 0 may
            // come out as up to 2e-12. A NaN on either side fails, because no comparison with it
            // holds.
            EXPECT_LE(std::abs(got[k][c] - want[k][c]), 1e-12 * std::abs(want[k][c]) + 1e-14 * largest)
                << "row " << k << " column " << c << ": " << got[k][c] << " against " << want[k][c];
        }
    }
}

// scipy's two-sided rows in the transform's order, as korvane writes them:
// by ascending frequency.
Rows ascending(Rows rows) {
    // In the transform's order the negative frequencies follow the positive ones, so 0, 1, -2, -1
    // becomes -2, -1, 0, 1. One-sided rows already ascend and pass through unchanged.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
    return rows;
}

// One job spelled for both programs. The first entry of the scipy list is the command and also
// decides korvane's command; the input names are left out of both lists, since the test adds them.
struct AgainstScipyCase {
    const char* name;
    std::vector<std::string> korvane;  // after the command and its input
    std::vector<std::string> scipy;    // the same job's keys
};

class SpectraAgainstScipy : public testing::TestWithParam<AgainstScipyCase> {};

TEST_P(SpectraAgainstScipy, CsvAtFullPrecision) {
    // Without python3 there is nothing to compare with, and the test ends before it runs korvane.
    if (!testsupport::have_program("/usr/bin/python3")) return;
    const AgainstScipyCase& c = GetParam();
    TempDir dir = make_work_dir(standard_cnf);
    write_record(dir, "x", 3000, 1);
    // The second record needs another seed: with the same noise in both, the coherence would be 1
    // in each bin whatever the window or the segments, and the case would prove little.
    write_record(dir, "y", 3000, 2);
    const std::string command = c.scipy[0];
    // scipy's name for the job is welch where korvane's command is psd; the other commands have
    // the same name on both sides.
    std::vector<std::string> arguments = {command == "welch" ? "psd" : command, "x.dat"};
    std::vector<std::string> oracle = {command, "x.txt"};
    // The second input has to directly follow the first in both lists, so it is added before the
    // options are.
    if (command == "csd" || command == "coherence") {
        arguments.push_back("y.dat");
        oracle.push_back("y.txt");
    }
    arguments.insert(arguments.end(), c.korvane.begin(), c.korvane.end());
    // Starts one past the beginning because the command itself is already the first entry of the
    // oracle's list.
    oracle.insert(oracle.end(), c.scipy.begin() + 1, c.scipy.end());
    const ScriptResult run = run_command(dir, arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // numbers_of drops korvane's CSV header, which is not numeric, so the rows line up with
    // scipy's, which are sorted first for the two-sided case.
    expect_same_rows(numbers_of(run.out, ','), ascending(scipy(dir, oracle)));
}

// The scipy side spells out what korvane takes by default. Without --segment, psd uses the whole
// record of 3000 samples with a rect window; with --segment and no --overlap it overlaps by half,
// 128 for 256 and 150 for 300. An overlap of 25% of 200 samples is 50, and the odd nfft of 333 has
// no bin at half the rate.
INSTANTIATE_TEST_SUITE_P(
    Jobs, SpectraAgainstScipy,
    testing::Values(
        AgainstScipyCase{"periodogram",
                         {"--rate", "1000"},
                         {"welch", "segment=3000", "overlap=0", "nfft=3000", "window=rect", "rate=1000"}},
        AgainstScipyCase{"welch_percent_overlap_two_sided",
                         {"--segment", "200", "--overlap", "25%", "--nfft", "333", "--sides", "two", "--window",
                          "kaiser:6", "--rate", "48000", "--scaling", "spectrum"},
                         {"welch", "segment=200", "overlap=50", "nfft=333", "sides=two", "window=kaiser:6",
                          "rate=48000", "scaling=spectrum"}},
        AgainstScipyCase{"welch_median_linear",
                         {"--segment", "256", "--average", "median", "--detrend", "linear"},
                         {"welch", "segment=256", "overlap=128", "nfft=256", "average=median", "detrend=linear"}},
        AgainstScipyCase{"csd", {"--segment", "300", "--rate", "10"},
                         {"csd", "segment=300", "overlap=150", "nfft=300", "rate=10"}},
        AgainstScipyCase{"coherence", {"--segment", "128", "--window", "hamming"},
                         {"coherence", "segment=128", "overlap=64", "nfft=128", "window=hamming"}}),
    case_name<AgainstScipyCase>);

// Checks the wide table, a row per frame, against scipy's transposed one, and then that the long
// form has a line for each pair of time and frequency.
TEST(SpectraCommands, SpectrogramRowsAreFramesAtTheirCentres) {
    if (!testsupport::have_program("/usr/bin/python3")) return;
    TempDir dir = make_work_dir(standard_cnf);
    write_record(dir, "x", 2000, 3);
    const ScriptResult run = run_command(dir, {"spectrogram", "x.dat", "--segment", "100", "--rate", "8000"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find(',')), "time_s\\frequency_hz");
    const Rows got = numbers_of(run.out.substr(run.out.find('\n') + 1), ',');
    // These settings are korvane's defaults written out: an eighth of the segment as overlap, 100
    // / 8 cut down to 12, and a Tukey window of 0.25. Frames start 88 samples apart, so 2000
    // samples give 22 of them, the first centred at 50 / 8000 = 0.00625 s.
    const Rows want = scipy(dir, {"spectrogram", "x.txt", "segment=100", "overlap=12", "nfft=100",
                                  "window=tukey:0.25", "rate=8000"});
    // scipy: a line of times, then a line per frequency; korvane: a row per time.
    ASSERT_EQ(got.size(), want[0].size());
    for (std::size_t j = 0; j < got.size(); ++j) {
        // A korvane row is the time followed by one value per frequency; scipy's output has the
        // line of times plus one line per frequency. Both counts come to the number of frequencies
        // plus one.
        ASSERT_EQ(got[j].size(), want.size());
        EXPECT_NEAR(got[j][0], want[0][j], 1e-15);
        // Each scipy line after the first begins with its frequency, so frame j stands at index j
        // + 1. The tolerance is purely relative here, which suits densities, as they are not
        // negative.
        for (std::size_t k = 1; k < want.size(); ++k) EXPECT_NEAR(got[j][k], want[k][j + 1], 1e-12 * want[k][j + 1]);
    }
    const ScriptResult long_form =
        run_command(dir, {"spectrogram", "x.dat", "--segment", "100", "--rate", "8000", "--long"});
    ASSERT_EQ(long_form.status, 0);
    EXPECT_EQ(long_form.out.substr(0, long_form.out.find('\n')), "time_s,frequency_hz,psd_v2_per_hz");
    // One line per frame and frequency: scipy's first line holds the times, hence the minus one.
    // For 22 frames of 51 frequencies that makes 1122 lines.
    EXPECT_EQ(numbers_of(long_form.out, ',').size(), got.size() * (want.size() - 1));
}

// --png draws the heat map and --show the terminal's cells; without -o no
// CSV is written beside them.
TEST(SpectraCommands, SpectrogramPictures) {
    TempDir dir = make_work_dir(standard_cnf);
    write_record(dir, "x", 4000, 8);
    const ScriptResult png = run_command(dir, {"spectrogram", "x.dat", "--rate", "8000", "--png", "s.png"});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.out, "");
    // The fixed eight bytes that open a PNG file. The comparison works on a plain literal because
    // the signature contains no zero byte.
    EXPECT_EQ(read_file(dir.path / "s.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    // With -o the CSV is written as well as the picture: the cells go to standard output and the
    // table to the file.
    const ScriptResult shown = run_command(dir, {"spectrogram", "x.dat", "--rate", "8000", "--show", "-o", "s.csv"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("frequency (Hz)"), std::string::npos);
    EXPECT_NE(shown.out.find("time (s)"), std::string::npos);
    // The corner cell of the wide table is 19 characters long: 6 for the time, the backslash, and
    // 12 for the frequency.
    EXPECT_EQ(read_file(dir.path / "s.csv").substr(0, 19), "time_s\\frequency_hz");
}

// A silent record's spectrogram in dB holds no finite value: the picture is
// refused in one line rather than drawn on a scale of nothing.
TEST(SpectraCommands, ASilentRecordHasNoPicture) {
    TempDir dir = make_work_dir(standard_cnf);
    std::string zeros;
    // Zero power has a logarithm of minus infinity, so no cell of the map gets a finite level to
    // set a colour scale by.
    for (int i = 0; i < 2000; ++i) zeros += "0\n";
    write_file(dir, "silent.txt", zeros);
    for (const char* picture : {"--png", "--show"}) {
        SCOPED_TRACE(picture);
        std::vector<std::string> arguments = {"spectrogram", "silent.txt", "--segment", "256", picture};
        // --png takes the name of its file as the next argument, while --show takes none.
        if (std::string(picture) == "--png") arguments.push_back("s.png");
        const ScriptResult result = run_command(dir, arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("korvane spectrogram: silent.txt: nothing to draw: the map holds no finite value\n"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(result.out, "");
        // Checked after a refused --png so that not even an empty or half-made picture is left
        // behind.
        EXPECT_FALSE(std::filesystem::exists(dir.path / "s.png"));
    }
}

// --show on a terminal: coloured cells in 24-bit colour where COLORTERM
// says so, in 256 colours otherwise, fitted to the window's width.
TEST(SpectraCommands, SpectrogramInTheTerminalsColours) {
    TempDir dir = make_work_dir(standard_cnf);
    write_record(dir, "x", 4000, 10);
    struct Depth {
        EnvAdditions env;
        std::string sgr;
    };
    // 38;2 introduces a foreground colour given as red, green and blue, 38;5 one given as an index
    // into the 256-colour palette.
    for (const Depth& d : {Depth{{{"COLORTERM", "truecolor"}}, "\x1b[38;2;"}, Depth{{{"COLORTERM", ""}}, "\x1b[38;5;"}}) {
        SessionOptions options = korvane_session(dir, d.env);
        options.argv = {KORVANE_BINARY, "spectrogram", "x.dat", "--rate", "8000", "--show"};
        options.rows = 30;
        options.columns = 100;
        PtySession session(options);
        // The program has to end before its output is examined; otherwise the search could run on
        // part of the picture.
        EXPECT_EQ(wait_exit(session), 0);
        // The raw bytes are searched, since colour sequences are consumed when the screen's text
        // is built. The failure message leaves out the leading escape character, which would act
        // on the terminal showing it.
        EXPECT_NE(session.received.find(d.sgr), std::string::npos) << d.sgr.substr(1);
        EXPECT_NE(screen_text(session).find("frequency (Hz)"), std::string::npos);
    }
}

TEST(SpectraCommands, HeadersNameTheUnits) {
    TempDir dir = make_work_dir(standard_cnf);
    write_record(dir, "x", 1000, 4);
    struct Header {
        std::vector<std::string> arguments;
        std::string first_line;
    };
    // The data file brings no rate of its own, so without --rate the frequencies are in cycles per
    // sample. Scaling, --db and --form change the name of the value column, and --form degrees
    // adds a column for the phase.
    for (const Header& h :
         {Header{{"psd", "x.dat"}, "frequency_cycles_per_sample,psd_v2_per_cycle_per_sample"},
          Header{{"psd", "x.dat", "--rate", "100"}, "frequency_hz,psd_v2_per_hz"},
          Header{{"psd", "x.dat", "--rate", "100", "--scaling", "spectrum", "--db"}, "frequency_hz,psd_db_v2"},
          Header{{"psd", "x.dat", "--scaling", "amplitude"}, "frequency_cycles_per_sample,amplitude_v"},
          Header{{"csd", "x.dat", "x.dat", "--rate", "100", "--form", "degrees"},
                 "frequency_hz,csd_magnitude_v2_per_hz,phase_deg"},
          Header{{"coherence", "x.dat", "x.dat"}, "frequency_cycles_per_sample,coherence"},
          Header{{"peaks", "x.dat", "--csv"}, "frequency_cycles_per_sample,amplitude_v"}}) {
        const ScriptResult run = run_command(dir, h.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), h.first_line) << h.arguments[0];
    }
}

// 4800 samples at 48000 Hz give bins 10 Hz apart, so 1234.5 Hz falls at bin 123.45, almost midway
// between two. The nearest bin's own frequency, 1230 Hz, would miss the tolerance by far: peaks
// has to estimate between bins.
TEST(SpectraCommands, AUnitToneBetweenBinsReadsItsFrequencyAndAmplitude) {
    TempDir dir = make_work_dir(standard_cnf);
    const std::size_t n = 4800;
    std::string data = std::to_string(n) + " -1 1\n";
    for (std::size_t i = 0; i < n; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "%.17g\n", std::sin(2.0 * 3.14159265358979323846 * 1234.5 * static_cast<double>(i) / 48000.0));
        data += line;
    }
    write_file(dir, "tone.dat", data);
    const ScriptResult peaks = run_command(dir, {"peaks", "tone.dat", "--rate", "48000", "--count", "1", "--csv"});
    ASSERT_EQ(peaks.status, 0) << peaks.err;
    const Rows rows = numbers_of(peaks.out, ',');
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0][0], 1234.5, 0.01 * 10.0);  // a bin is 10 Hz
    EXPECT_NEAR(rows[0][1], 1.0, 1e-3);
    // The flat top window keeps its height across a bin, so the highest bin should show the tone's
    // amplitude without interpolation. An amplitude of 1 is 0 dB.
    const ScriptResult flat = run_command(dir, {"psd", "tone.dat", "--rate", "48000", "--scaling", "amplitude",
                                                "--window", "flattop", "--db"});
    ASSERT_EQ(flat.status, 0) << flat.err;
    // Lies below any level to be expected, so that output without rows leaves it in place and
    // fails the check rather than passing.
    double top = -1e300;
    for (const auto& row : numbers_of(flat.out, ',')) top = std::max(top, row[1]);
    EXPECT_NEAR(top, 0.0, 0.01);
}

TEST(SpectraCommands, DataFilesWithDatNames) {
    TempDir dir = make_work_dir(standard_cnf);
    write_record(dir, "x", 1000, 5);
    const ScriptResult run = run_command(dir, {"csd", "x.dat", "x.dat", "-o", "re.dat", "-o", "im.dat"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // The data file's header begins with its number of points. 129 is 256 / 2 + 1, the one-sided
    // bins of a 256-point segment, which csd uses here without --segment.
    EXPECT_EQ(read_file(dir.path / "re.dat").substr(0, 4), "129 ");
    EXPECT_EQ(read_file(dir.path / "im.dat").substr(0, 4), "129 ");
}

// A long record's periodogram, Welch average and spectrogram within four
// times the record's doubles (the spectra are made in place and written
// as they go), and its text never whole in memory.
TEST(SpectraCommands, ALongRecordKeepsItsMemory) {
    // 2097152 samples take 16 MiB as doubles, so the limit below is 64 MiB, or 65536 kB. The text
    // of the record is around 40 MB, large enough that holding it whole would show in the peak.
    const std::size_t n = std::size_t{1} << 21;
    TempDir dir = make_work_dir(standard_cnf);
    write_record(dir, "long", n, 9);
    for (const std::vector<std::string>& job :
         {std::vector<std::string>{"psd", "long.dat", "-o", "p.csv"},
          std::vector<std::string>{"psd", "long.dat", "--segment", "4096", "--average", "median", "-o", "w.csv"},
          std::vector<std::string>{"spectrogram", "long.dat", "--segment", "64", "-o", "s.csv"},
          std::vector<std::string>{"peaks", "long.dat", "-o", "k.txt"}}) {
        const ScriptResult run = run_command(dir, job);
        ASSERT_EQ(run.status, 0) << run.err;
#if !defined(__SANITIZE_ADDRESS__)
        // The sanitizers' shadow memory and quarantine are no measure of korvane's.
        EXPECT_LE(run.peak_memory_kb, static_cast<long>(4 * n * sizeof(double) / 1024)) << job[0] << " " << job[2];
#endif
    }
}

// A mono WAV file of `frames` samples of a sine of `hz` at `rate`, amplitude
// 0.5, written with libsndfile in floats (the samples read back exactly).
void write_tone_wav(const TempDir& dir, const std::string& name, int rate, int frames, double hz) {
    // For writing, libsndfile needs the rate, the channels and the format filled in before the
    // file is opened; the remaining fields start at zero.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open((dir.path / name).c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<double> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) samples[static_cast<std::size_t>(i)] = 0.5 * std::sin(2.0 * M_PI * hz * i / rate);
    // This call counts frames rather than single values; with one channel the two are the same, so
    // the buffer holds exactly what is asked for.
    ASSERT_EQ(sf_writef_double(file, samples.data(), frames), frames);
    // Closing completes the file and its header, so it has to happen before korvane is run on it.
    sf_close(file);
}

// Text without a newline comes back whole, because find then returns npos and substr takes
// everything.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// The rate is the input's own (a sound file's header, a time column) where
// --rate does not give it; --rate overrides it, and says so.
TEST(SpectraCommands, TheRateComesFromTheInput) {
    TempDir dir = make_work_dir(standard_cnf);
    write_tone_wav(dir, "tone.wav", 48000, 4800, 1000.0);
    std::string csv = "time (s),volts\n";
    for (int i = 0; i < 1000; ++i) {
        char line[64];
        // A step of 1e-4 s means a rate of 10000 Hz. Six decimals write these times without
        // rounding them, so the time column is evenly spaced.
        std::snprintf(line, sizeof line, "%.6f,%.17g\n", i * 1e-4, std::sin(2.0 * M_PI * 1250.0 * i * 1e-4));
        csv += line;
    }
    write_file(dir, "scope.csv", csv);
    struct RateCase {
        std::vector<std::string> arguments;
        std::string header;
        double highest;  // the last bin's frequency
    };
    // The highest bin is half the rate, as the records have an even number of samples: 24000 for
    // the WAV file's 48000 Hz, 5000 for the time column. --rate also takes a fraction: 48000/2 is
    // 24000 Hz, which puts the last bin at 12000.
    for (const RateCase& c :
         {RateCase{{"psd", "tone.wav"}, "frequency_hz,psd_v2_per_hz", 24000.0},
          RateCase{{"psd", "scope.csv"}, "frequency_hz,psd_v2_per_hz", 5000.0},
          RateCase{{"psd", "tone.wav", "--rate", "96000"}, "frequency_hz,psd_v2_per_hz", 48000.0},
          RateCase{{"psd", "tone.wav", "--rate", "48000/2"}, "frequency_hz,psd_v2_per_hz", 12000.0},
          RateCase{{"coherence", "tone.wav", "tone.wav"}, "frequency_hz,coherence", 24000.0},
          RateCase{{"spectrogram", "scope.csv", "--long"}, "time_s,frequency_hz,psd_v2_per_hz", 5000.0}}) {
        const ScriptResult run = run_command(dir, c.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(first_line(run.out), c.header) << c.arguments[1];
        const Rows rows = numbers_of(run.out, ',');
        ASSERT_FALSE(rows.empty());
        // The long form of the spectrogram has the time in front, so its frequency is in column 1.
        // The comparison is exact: the last bin has to be half the rate to the last digit.
        EXPECT_EQ(rows.back()[c.arguments[0] == "spectrogram" ? 1 : 0], c.highest) << c.arguments[1];
    }
    // A tone reads in Hz without --rate, and at the rate --rate gives.
    const ScriptResult own = run_command(dir, {"peaks", "tone.wav", "--count", "1", "--csv"});
    ASSERT_EQ(own.status, 0) << own.err;
    ASSERT_EQ(numbers_of(own.out, ',').size(), 1u);
    EXPECT_NEAR(numbers_of(own.out, ',')[0][0], 1000.0, 0.1);
    EXPECT_EQ(first_line(own.out), "frequency_hz,amplitude_v");
    EXPECT_EQ(own.err.find("is used, not"), std::string::npos);
    const ScriptResult given = run_command(dir, {"peaks", "tone.wav", "--count", "1", "--csv", "--rate", "44100"});
    ASSERT_EQ(given.status, 0) << given.err;
    // --rate relabels the samples and does not resample them, so the 1000 Hz tone reads 1000 *
    // 44100 / 48000 = 918.75 Hz.
    EXPECT_NEAR(numbers_of(given.out, ',')[0][0], 1000.0 * 44100.0 / 48000.0, 0.1);
    EXPECT_NE(given.err.find("korvane peaks: notice: --rate 44100 Hz is used, not the 48000 Hz of tone.wav\n"),
              std::string::npos)
        << given.err;
    // The same rate given again is no news.
    const ScriptResult same = run_command(dir, {"peaks", "tone.wav", "--rate", "48000"});
    EXPECT_EQ(same.err.find("is used, not"), std::string::npos) << same.err;
}

// A long record of no power-of-two length (a sound file's, the usual
// case) is held once, without a zero fill, and given up to its
// periodogram before the transform's tables are made: within 4x its
// doubles, where padding and copies took more.
TEST(SpectraCommands, ALongRecordOfAnyLengthKeepsItsMemory) {
    // At 8 bytes a sample the record takes 20 MiB, and the limit of four times that is 80 MiB, or
    // 81920 kB. The padded length alone would take 32 MiB for one copy.
    const int n = 5 << 19;  // 2621440, padded it would be 4194304
    TempDir dir = make_work_dir(standard_cnf);
    write_tone_wav(dir, "long.wav", 48000, n, 1000.0);
    for (const std::vector<std::string>& job :
         {std::vector<std::string>{"psd", "long.wav", "-o", "p.csv"},
          std::vector<std::string>{"psd", "long.wav", "--scaling", "amplitude", "-o", "p.dat"}}) {
        const ScriptResult run = run_command(dir, job);
        ASSERT_EQ(run.status, 0) << run.err;
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_LE(run.peak_memory_kb, static_cast<long>(4 * static_cast<std::size_t>(n) * sizeof(double) / 1024))
            << job[4];
#endif
    }
    // The second job writes p.dat, so the CSV of the first is still there to be read.
    EXPECT_EQ(first_line(read_file(dir.path / "p.csv")), "frequency_hz,psd_v2_per_hz");
}

// csd and coherence of two inputs at different rates or of different
// lengths: one line naming both files, exit 1, nothing written.
TEST(SpectraCommands, TwoInputsAtDifferentRatesOrLengthsAreRefused) {
    TempDir dir = make_work_dir(standard_cnf);
    write_tone_wav(dir, "a.wav", 48000, 3000, 1000.0);
    write_tone_wav(dir, "b.wav", 44100, 3000, 1000.0);
    // One sample shorter than a.wav at the same rate, so that only the length can be the reason
    // for the refusal.
    write_tone_wav(dir, "c.wav", 48000, 2999, 1000.0);
    // An output file that already exists shows whether a refused run truncates or replaces its
    // target.
    write_file(dir, "old.csv", "old contents\n");
    struct Refusal {
        std::vector<std::string> arguments;
        std::string last_line;
    };
    for (const Refusal& r :
         {Refusal{{"csd", "a.wav", "b.wav", "-o", "old.csv"},
                  "korvane csd: a.wav and b.wav are not at the same rate (48000 Hz and 44100 Hz)"},
          Refusal{{"coherence", "b.wav", "a.wav", "--rate", "48000", "-o", "old.csv"},
                  "korvane coherence: b.wav and a.wav are not at the same rate (44100 Hz and 48000 Hz)"},
          Refusal{{"csd", "a.wav", "c.wav", "-o", "new.csv"},
                  "korvane csd: a.wav and c.wav are not the same length (3000 and 2999 samples)"}}) {
        // Comparing the directory's names before and after catches a new.csv as well as any
        // temporary file left over.
        const std::set<std::string> before = names_in(dir.path);
        const ScriptResult run = run_command(dir, r.arguments);
        EXPECT_EQ(run.status, 1) << r.last_line;
        EXPECT_EQ(run.out, "");
        // Guards the next step: on an empty string size() - 1 would wrap round to the largest
        // value.
        ASSERT_FALSE(run.err.empty());
        const std::string err = run.err.substr(0, run.err.size() - 1);
        // Only the last line is compared, so a notice about --rate may stand before it. The final
        // newline was cut off first, so rfind finds the one before the last line; with a single
        // line it returns npos, and npos + 1 is 0, the start.
        EXPECT_EQ(err.substr(err.rfind('\n') + 1), r.last_line);
        EXPECT_EQ(names_in(dir.path), before);
        EXPECT_EQ(read_file(dir.path / "old.csv"), "old contents\n");
    }
}

// One --digits for every command: the spectra's default is every digit,
// for their CSV and their data files alike.
bool within_digits(double value, int digits) {
    // A value fits if printing it with that many significant digits and reading it back gives the
    // same double: 0.25 fits in three digits, a third does not, since 0.333 is another number.
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return std::strtod(text, nullptr) == value;
}

// Counts single values, not rows, over all columns, the frequency included.
std::size_t count_beyond(const Rows& rows, int digits) {
    std::size_t beyond = 0;
    for (const auto& row : rows) {
        for (double v : row) beyond += !within_digits(v, digits);
    }
    return beyond;
}

TEST(SpectraCommands, DigitsForCsvAndDataFiles) {
    TempDir dir = make_work_dir(standard_cnf);
    write_record(dir, "x", 100, 8);
    const ScriptResult three = run_command(dir, {"psd", "x.dat", "--digits", "3"});
    ASSERT_EQ(three.status, 0) << three.err;
    // 100 samples give 100 / 2 + 1 = 51 bins. The count is checked first because an empty table
    // would also have no value beyond three digits.
    ASSERT_EQ(numbers_of(three.out, ',').size(), 51u);
    EXPECT_EQ(count_beyond(numbers_of(three.out, ','), 3), 0u);
    ASSERT_EQ(run_command(dir, {"psd", "x.dat", "-o", "full.dat"}).status, 0);
    ASSERT_EQ(run_command(dir, {"psd", "x.dat", "--digits", "3", "-o", "short.dat"}).status, 0);
    const Rows full = numbers_of(read_file(dir.path / "full.dat"), ' ');
    const Rows shortened = numbers_of(read_file(dir.path / "short.dat"), ' ');
    ASSERT_EQ(full.size(), 52u);  // the header and 51 bins
    // The header is among these rows, so its numbers have to keep to --digits as well.
    EXPECT_EQ(count_beyond(shortened, 3), 0u);
    EXPECT_GT(count_beyond(full, 6), 40u);  // every digit, not the menus' six
}

class SpectraRefusals : public testing::TestWithParam<RefusedCommand> {};

TEST_P(SpectraRefusals, OneLineAndNothingWritten) {
    TempDir dir = make_work_dir(standard_cnf);
    write_record(dir, "x", 1000, 6);
    write_record(dir, "short", 999, 7);
    // Each sample is finite, but the square of 1e200 is 1e400, beyond the largest double of about
    // 1.8e308, so the power overflows although the input is valid.
    write_file(dir, "over.dat", "4 -1e200 1e200\n1e200\n-1e200\n1e200\n3\n");
    write_file(dir, "old.csv", "old contents\n");
    expect_refused(dir, GetParam());
}

// Exit status 2 goes with arguments that are wrong by themselves, such as an overlap not below the
// segment; status 1 with those that only the data can refute, such as a segment longer than the
// record, unequal lengths or an overflow. Several values sit just past a limit: 1001 for 1000
// samples, an nfft of 99 for a segment of 100. The cases name old.csv as output, which exists
// beforehand.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SpectraRefusals,
    testing::Values(
        RefusedCommand{"segment_longer_than_the_record", {"psd", "x.dat", "--segment", "1001", "-o", "old.csv"}, 1,
                       "korvane psd: --segment 1001 is longer than the record (1000 samples in x.dat)\n"},
        RefusedCommand{"overlap_not_below_the_segment",
                       {"psd", "x.dat", "--segment", "100", "--overlap", "100", "-o", "old.csv"}, 2,
                       "korvane psd: --overlap 100 is not below the segment length 100\n"},
        RefusedCommand{"overlap_percent_of_100", {"psd", "x.dat", "--overlap", "100%", "-o", "old.csv"}, 2,
                       "korvane psd: bad value '100%' for --overlap (N[%])\n"},
        RefusedCommand{"nfft_below_the_segment",
                       {"spectrogram", "x.dat", "--segment", "100", "--nfft", "99", "-o", "old.csv"}, 2,
                       "korvane spectrogram: --nfft 99 is below the segment length 100\n"},
        RefusedCommand{"rate_of_zero", {"psd", "x.dat", "--rate", "0", "-o", "old.csv"}, 2,
                       "korvane psd: bad value '0' for --rate (HZ)\n"},
        RefusedCommand{"rate_not_finite", {"coherence", "x.dat", "x.dat", "--rate", "inf", "-o", "old.csv"}, 2,
                       "korvane coherence: bad value 'inf' for --rate (HZ)\n"},
        RefusedCommand{"kaiser_beta_out_of_range", {"psd", "x.dat", "--window", "kaiser:-2", "-o", "old.csv"}, 2,
                       "korvane psd: bad value 'kaiser:-2' for --window "
                       "(rect|hann|hamming|blackman|flattop|kaiser:BETA|tukey:ALPHA)\n"},
        RefusedCommand{"tukey_alpha_out_of_range", {"peaks", "x.dat", "--window", "tukey:2", "-o", "old.csv"}, 2,
                       "korvane peaks: bad value 'tukey:2' for --window "
                       "(rect|hann|hamming|blackman|flattop|kaiser:BETA|tukey:ALPHA)\n"},
        RefusedCommand{"records_of_different_lengths", {"csd", "x.dat", "short.dat", "-o", "old.csv"}, 1,
                       "korvane csd: x.dat and short.dat are not the same length (1000 and 999 samples)\n"},
        RefusedCommand{"psd_that_overflows", {"psd", "over.dat", "-o", "old.csv"}, 1,
                       "korvane psd: the result is not finite (it overflows the largest number): nothing written\n"},
        RefusedCommand{"spectrogram_that_overflows", {"spectrogram", "over.dat", "--segment", "2", "-o", "old.csv"}, 1,
                       "korvane spectrogram: the result is not finite (it overflows the largest number): nothing "
                       "written\n"},
        RefusedCommand{"bad_digits", {"psd", "x.dat", "--digits", "18", "-o", "old.csv"}, 2,
                       "korvane psd: bad value '18' for --digits (N|full)\n"},
        RefusedCommand{"digits_of_zero", {"peaks", "x.dat", "--digits", "0", "-o", "old.csv"}, 2,
                       "korvane peaks: bad value '0' for --digits (N|full)\n"},
        RefusedCommand{"digits_of_18_on_csd", {"csd", "x.dat", "x.dat", "--digits", "18", "-o", "old.csv"}, 2,
                       "korvane csd: bad value '18' for --digits (N|full)\n"}),
    case_name<RefusedCommand>);

}  // namespace
}  // namespace e2e
