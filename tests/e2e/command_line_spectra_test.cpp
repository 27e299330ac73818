// The command line's spectral options and its large data sets: a tone's
// peak through each window, with and without the coherent gain divided
// out; detrending; and a 2^20-point job against numpy's FFT, with the
// job's peak memory.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/korvane.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The values of a data file, after its header.
std::vector<double> values_of(const std::string& text) {
    std::vector<double> values;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && *p != '\n') ++p;  // the header
    while (p < end) {
        while (p < end && (*p == '\n' || *p == ' ')) ++p;
        if (p == end) break;
        double value = 0.0;
        const auto [next, error] = std::from_chars(p, end, value);
        if (error != std::errc()) break;
        values.push_back(value);
        p = next;
    }
    return values;
}

std::vector<double> result_of(const TempDir& dir, const std::string& name) {
    return values_of(read_file(dir.path / name));
}

struct WindowCase {
    const char* window;
    double gain;  // the periodic window's mean
};

// sine.dat is 8 cycles of a unit sine in 256 points: unwindowed, bin 8 of
// the forward transform holds 256 / 2 = 128; through a window it holds
// 128 times the window's coherent gain, and 128 again with the gain
// divided out.
TEST(CommandLineWindows, AToneReadsItsAmplitudeOnceTheGainIsDividedOut) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    for (const WindowCase c : {WindowCase{"rect", 1.0}, WindowCase{"hann", 0.5}, WindowCase{"hamming", 0.54},
                               WindowCase{"blackman", 0.42}, WindowCase{"flattop", 0.21557895}}) {
        SCOPED_TRACE(c.window);
        const ScriptResult plain = run_command(
            dir, {"forward", "--layout", "half", "--coords", "polar", "--window", c.window, "sine.dat", "-o", "a.dat"});
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_NEAR(result_of(dir, "a.dat").at(8), 128.0 * c.gain, 1e-4);
        const ScriptResult corrected = run_command(dir, {"forward", "--layout", "half", "--coords", "polar", "--window",
                                                         c.window, "--window-correct", "sine.dat", "-o", "a.dat"});
        ASSERT_EQ(corrected.status, 0) << corrected.err;
        EXPECT_NEAR(result_of(dir, "a.dat").at(8), 128.0, 1e-3);
        if (std::string(c.window) == "rect") {
            EXPECT_EQ(plain.err, "");
        } else {
            char notice[160];
            std::snprintf(notice, sizeof notice, "korvane forward: notice: %s window, coherent gain %.6g\n", c.window,
                          c.gain);
            EXPECT_EQ(plain.err, notice);
            EXPECT_EQ(corrected.err, std::string(notice, std::string(notice).size() - 1) + " (divided out)\n");
        }
    }
}

// The defaults are the menus' results: no window, no detrending.
TEST(CommandLineWindows, RectAndNoneGiveTheBytesOfNoFlags) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/twosines.dat"});
    ASSERT_EQ(run_command(dir, {"forward", "twosines.dat", "-o", "a.dat", "-o", "b.dat"}).status, 0);
    ASSERT_EQ(run_command(dir, {"forward", "--window", "rect", "--detrend", "none", "twosines.dat", "-o", "c.dat",
                                "-o", "d.dat"})
                  .status,
              0);
    EXPECT_EQ(read_file(dir.path / "a.dat"), read_file(dir.path / "c.dat"));
    EXPECT_EQ(read_file(dir.path / "b.dat"), read_file(dir.path / "d.dat"));
}

// A power spectrum loses the gain's square: corrected, the Hann window's
// peak on a tone that falls on a bin is the unwindowed peak, for the
// auto-power spectrum and for the cross-power spectrum of a file with
// itself alike.
TEST(CommandLineWindows, PowerSpectraAreCorrectedByTheGainSquared) {
    TempDir dir = make_work_dir(standard_cnf, {"examples/sine.dat"});
    ASSERT_EQ(run_command(dir, {"autopower", "--layout", "half", "sine.dat", "-o", "rect.dat"}).status, 0);
    const double unwindowed = result_of(dir, "rect.dat").at(8);
    ASSERT_GT(unwindowed, 0.0);
    const std::vector<std::vector<std::string>> jobs = {
        {"autopower", "--layout", "half", "--window", "hann", "sine.dat", "-o", "p.dat"},
        {"crosspower", "--layout", "half", "--window", "hann", "sine.dat", "sine.dat", "-o", "p.dat"}};
    for (const auto& job : jobs) {
        SCOPED_TRACE(job[0]);
        ASSERT_EQ(run_command(dir, job).status, 0);
        EXPECT_NEAR(result_of(dir, "p.dat").at(8), unwindowed * 0.25, unwindowed * 1e-5);
        std::vector<std::string> corrected = job;
        corrected.insert(corrected.begin() + 1, "--window-correct");
        ASSERT_EQ(run_command(dir, corrected).status, 0);
        EXPECT_NEAR(result_of(dir, "p.dat").at(8), unwindowed, unwindowed * 1e-5);
    }
}

// An offset and a slope under a tone: linear detrending leaves frequency 0
// empty and the tone standing; removing the mean empties frequency 0 only.
TEST(CommandLineWindows, DetrendingEmptiesFrequencyZero) {
    const int n = 256;
    std::string text = std::to_string(n) + " 0 0\n";
    for (int i = 0; i < n; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%.17g\n", 5.0 + 0.01 * i + std::sin(2 * M_PI * 8 * i / n));
        text += line;
    }
    TempDir dir = make_work_dir(standard_cnf);
    write_file(dir, "ramp.dat", text);
    std::vector<std::vector<double>> amplitudes;
    for (const char* detrend : {"mean", "linear"}) {
        SCOPED_TRACE(detrend);
        const ScriptResult r = run_command(
            dir, {"forward", "--layout", "half", "--coords", "polar", "--detrend", detrend, "ramp.dat", "-o", "a.dat"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        amplitudes.push_back(result_of(dir, "a.dat"));
        EXPECT_LT(amplitudes.back().at(0), 1e-9);
    }
    EXPECT_NEAR(amplitudes[1].at(8), 128.0, 128.0 * 0.02);  // the tone stands clear of the line
    // The slope's leakage into the lowest frequencies goes with the line
    // (what stays is the tone's own share of the fitted line).
    EXPECT_LT(amplitudes[1].at(1), amplitudes[0].at(1) / 5);
    const ScriptResult none = run_command(dir, {"forward", "--layout", "half", "--coords", "polar", "ramp.dat", "-o", "a.dat"});
    ASSERT_EQ(none.status, 0);
    EXPECT_GT(result_of(dir, "a.dat").at(0), 1000.0);  // 256 x 5 and the ramp's mean
}

// numpy's FFT of the same text against korvane's result, each value to
// the six digits written.
constexpr const char* numpy_check = R"(
import sys
import numpy as np
def values(name):
    with open(name) as f:
        f.readline()
        return np.array(f.read().split(), dtype=float)
x = values(sys.argv[1])
want = np.fft.fftshift(np.fft.fft(x))
got = values(sys.argv[2]) + 1j * values(sys.argv[3])
scale = np.abs(want).max()
error = np.abs(got - want) - (1e-5 * np.abs(want) + 1e-9 * scale)
print(len(got), float(error.max()))
sys.exit(0 if len(got) == len(x) and error.max() <= 0 else 1)
)";

// A million points end to end: a tone between two bins and noise, through
// the forward transform, against numpy (Debian's python3-numpy, among
// the test packages, for Debian's own interpreter); the job's peak resident memory within four times the
// data's own doubles.
TEST(CommandLineLarge, A2To20PointForwardJobMatchesNumpyWithinItsMemory) {
    const std::size_t n = std::size_t{1} << 20;
    std::string text;
    text.reserve(n * 24);
    text += std::to_string(n) + " -2 2\n";
    std::uint64_t state = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double noise = static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
        char line[64];
        std::snprintf(line, sizeof line, "%.9g\n", std::sin(2 * M_PI * 1234.5 * i / n) + noise);
        text += line;
    }
    TempDir dir = make_work_dir(standard_cnf);
    write_file(dir, "large.dat", text);
    text = {};
    const ScriptResult job =
        run_command(dir, {"forward", "--coords", "rect", "large.dat", "-o", "re.dat", "-o", "im.dat"});
    ASSERT_EQ(job.status, 0) << job.err;
    EXPECT_EQ(job.err, "");
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizers' shadow memory and quarantine are no measure of korvane's.
    EXPECT_LE(job.peak_memory_kb, static_cast<long>(4 * n * sizeof(double) / 1024));
#endif
    ScriptOptions check;
    check.argv = {"/usr/bin/python3", "-c", numpy_check, "large.dat", "re.dat", "im.dat"};
    check.working_directory = dir.path.string();
    check.timeout = std::chrono::milliseconds(60000);
    const ScriptResult compared = run_script(check);
    EXPECT_EQ(compared.status, 0) << compared.out << compared.err;
}

// A large result formatted on several threads is the same file, byte for
// byte, as on one: both outputs of the forward job at 2^20 and 2^24 points,
// and at 2^20 export and import as well (at 2^24 their CSV would take a
// gigabyte); the job stays within four times its data's doubles.
class ParallelOutput : public testing::TestWithParam<std::size_t> {};

// A file's length and FNV-1a hash: the test holds no large text while the
// program runs, whose peak memory would count the test's (a child's peak
// includes what it shared with the test before its exec).
std::string fingerprint(const std::filesystem::path& path) {
    const std::string text = read_file(path);
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return std::to_string(text.size()) + ":" + std::to_string(hash);
}

TEST_P(ParallelOutput, IsTheSameFileWithAnyNumberOfJobs) {
    const std::size_t n = GetParam();
    TempDir dir = make_work_dir(standard_cnf);
    {
        std::string text = std::to_string(n) + " -2 2\n";
        text.reserve(n * 14);
        std::uint64_t state = 99;
        for (std::size_t i = 0; i < n; ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            char line[64];
            std::snprintf(line, sizeof line, "%.9g\n",
                          std::sin(0.001 * static_cast<double>(i)) + static_cast<double>(state >> 40) * 1e-8);
            text += line;
        }
        write_file(dir, "large.dat", text);
    }
    std::vector<std::string> first;
    for (const char* jobs : {"1", "2", "7"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        ScriptOptions forward = korvane_script(dir, "");
        forward.argv = {KORVANE_BINARY, "forward", "large.dat", "--jobs", jobs, "-o", "amp.dat", "-o", "phase.dat"};
        forward.timeout = std::chrono::seconds(120);
        const ScriptResult job = run_script(forward);
        ASSERT_EQ(job.status, 0) << job.err;
#if !defined(__SANITIZE_ADDRESS__)
        if (n == (std::size_t{1} << 20)) {
            EXPECT_LE(job.peak_memory_kb, static_cast<long>(4 * n * sizeof(double) / 1024));
        }
#endif
        std::vector<std::string> files;
        for (const char* name : {"amp.dat", "phase.dat"}) files.push_back(fingerprint(dir.path / name));
        if (n <= (std::size_t{1} << 20)) {
        ScriptOptions exported = forward;
        exported.argv = {KORVANE_BINARY, "export", "amp.dat", "phase.dat", "--nyquist", "50", "--jobs", jobs,
                         "-o", "out.csv"};
        const ScriptResult export_run = run_script(exported);
        ASSERT_EQ(export_run.status, 0);
        ScriptOptions plotted = forward;
        plotted.argv = {KORVANE_BINARY, "hpgl", "amp.dat", "--bars", "-o", "amp.plt"};
        const ScriptResult hpgl_run = run_script(plotted);
        ASSERT_EQ(hpgl_run.status, 0);
#if !defined(__SANITIZE_ADDRESS__)
        // Both stream their text (here about 50 MB of CSV and 40 MB of plot).
        EXPECT_LE(export_run.peak_memory_kb, static_cast<long>(4 * n * sizeof(double) / 1024));
        EXPECT_LE(hpgl_run.peak_memory_kb, static_cast<long>(4 * n * sizeof(double) / 1024));
#endif
        ScriptOptions imported = forward;
        imported.argv = {KORVANE_BINARY, "import", "out.csv", "--column", "value2", "--jobs", jobs, "-o", "back.dat"};
        ASSERT_EQ(run_script(imported).status, 0);
        for (const char* name : {"out.csv", "back.dat"}) files.push_back(fingerprint(dir.path / name));
        EXPECT_TRUE(files[3] == files[1]) << "the phase did not come back through export and import";
        }
        if (first.empty()) {
            first = std::move(files);
            continue;
        }
        EXPECT_EQ(files, first);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ParallelOutput, testing::Values(std::size_t{1} << 20, std::size_t{1} << 24),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return "points_" + std::to_string(info.param);
                         });

// A large result on a full file system: one message, exit status 1, the
// old file as it was and no temporary file left, however far the streamed
// writes got.
TEST(CommandLineLarge, AFullDiskLeavesTheOldFileAndNoPartOfTheNew) {
    const std::size_t n = std::size_t{1} << 18;
    std::string text = std::to_string(n) + " -1 1\n";
    for (std::size_t i = 0; i < n; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%.6g\n", std::sin(0.001 * static_cast<double>(i)));
        text += line;
    }
    TempDir dir = make_work_dir(standard_cnf);
    write_file(dir, "large.dat", text);
    fs::create_directory(dir.path / "full");
    write_file(dir, "full/amp.dat", "old contents\n");
    const std::set<std::string> before = names_in(dir.path / "full");
    const ScriptResult r =
        run_command(dir, {"forward", "large.dat", "-o", "full/amp.dat"}, "", full_file_system(dir.path / "full", "write", 1000000));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korvane forward: Error writing data file full/amp.dat: No space left on device\n");
    EXPECT_EQ(names_in(dir.path / "full"), before);
    EXPECT_EQ(read_file(dir.path / "full/amp.dat"), "old contents\n");
}

}  // namespace
}  // namespace e2e
