// The transform commands as a user runs them from the main menu, driven by
// a keystroke script on a pipe: the files saved, the printer file, and the
// options dialogue afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/korvane.h"
#include "support/text_count.h"

namespace e2e {
namespace {

constexpr double pi = 3.14159265358979323846;

struct DataFile {
    int count = 0;
    std::vector<double> values;
};

DataFile read_data(const std::filesystem::path& path) {
    std::istringstream in(read_file(path));
    DataFile file;
    double minimum, maximum, value;
    in >> file.count >> minimum >> maximum;
    while (in >> value) file.values.push_back(value);
    return file;
}

std::string save(const std::string& name) { return name + "\n"; }

ScriptResult run_korvane(const TempDir& dir, const std::string& keys, EnvAdditions env = {}) {
    return run_script(korvane_script(dir, keys, std::move(env)));
}

std::string cnf(int freq_layout, int coord_system) {
    return "0.0 " + std::to_string(freq_layout) + " " + std::to_string(coord_system) + " 10.0 6 0\n";
}

// What the options dialogue shows last, as a user would read it.
std::string last_settings(const std::string& out) {
    const auto at = out.rfind("The FT coordinate system in use is: ");
    return at == std::string::npos ? std::string() : out.substr(at);
}

std::complex<double> dft_bin(const std::vector<double>& x, int k) {
    std::complex<double> sum = 0.0;
    const int n = static_cast<int>(x.size());
    for (int j = 0; j < n; ++j) sum += x[j] * std::polar(1.0, -2.0 * pi * ((k * j) % n) / n);
    return sum;
}

// sine.dat holds 8 cycles in 256 points: all of it at frequencies +8 and -8,
// which the centred layout puts at indices 136 and 120.
TEST(TransformSession, ForwardTransformOfTheSineWithQuitAsTheSecondFile) {
    struct Case {
        int coord_system;
        const char* settings;
        const char* first_name;  // the result's first component
    };
    for (const Case c : {Case{2, "Amplitude/phase\n", "Amplitude"}, Case{1, "real/imaginary\n", "Real"}}) {
        SCOPED_TRACE(c.settings);
        TempDir dir = make_work_dir(cnf(1, c.coord_system), {"examples/sine.dat"});
        const std::string options_keys = c.coord_system == 2 ? "\n\n\n" : "\n\n";
        ScriptResult r = run_korvane(dir, "C" + std::string(" ") + pick("sine.dat") + " " + quit_dialogue() +
                                              save("first.dat") + save("second.dat") + "B" + options_keys + "A");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("First, get the Real component data file.  Press any key to continue.\n"),
                  std::string::npos);
        EXPECT_NE(r.out.find(std::string("Enter the filespec for the ") + c.first_name +
                             " data file or <CR> to discard\n"),
                  std::string::npos);

        const DataFile first = read_data(dir.path / "first.dat");
        const DataFile second = read_data(dir.path / "second.dat");
        ASSERT_EQ(first.count, 256);
        ASSERT_EQ(second.count, 256);
        for (int i = 0; i < 256; ++i) {
            if (c.coord_system == 2) {
                EXPECT_NEAR(first.values[i], i == 120 || i == 136 ? 128.0 : 0.0, 1e-3) << "i = " << i;
            } else {
                EXPECT_NEAR(first.values[i], 0.0, 1e-3) << "i = " << i;
                EXPECT_NEAR(second.values[i], i == 120 ? 128.0 : i == 136 ? -128.0 : 0.0, 1e-3) << "i = " << i;
            }
        }
        // sin(2 pi 8 n / N) = (e^(+i..) - e^(-i..)) / 2i: phase 3 pi / 2 at +8, pi / 2 at -8.
        if (c.coord_system == 2) {
            EXPECT_NEAR(second.values[136], 3 * pi / 2, 1e-5);
            EXPECT_NEAR(second.values[120], pi / 2, 1e-5);
        }
        EXPECT_NE(last_settings(r.out).find(c.settings), std::string::npos);
    }
}

// Amplitude and phase files back through the inverse: the signal within the
// six-digit rounding of the files.
TEST(TransformSession, InverseTransformBringsTheSignalBack) {
    TempDir dir = make_work_dir(cnf(1, 2), {"examples/twosines.dat"});
    ScriptResult r = run_korvane(dir, forward_transform_of("twosines.dat") + save("amp.dat") +
                                          save("phase.dat") + "D " + pick("amp.dat") + " " + pick("phase.dat") +
                                          save("back.dat") + save("back_im.dat") + "A");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("First, get the Amplitude component data file."), std::string::npos);
    EXPECT_NE(r.out.find("Now, load the Phase component data."), std::string::npos);

    const DataFile original = read_data(dir.path / "twosines.dat");
    const DataFile back = read_data(dir.path / "back.dat");
    const DataFile back_im = read_data(dir.path / "back_im.dat");
    ASSERT_EQ(back.count, 512);
    for (int i = 0; i < 512; ++i) {
        EXPECT_NEAR(back.values[i], original.values[i], 2e-5) << "i = " << i;
        EXPECT_NEAR(back_im.values[i], 0.0, 2e-5) << "i = " << i;
    }
}

// Auto-power, then the correlation of that power file: the peak table in the
// printer file has lag 0 first with the value 1.
TEST(TransformSession, AutoCorrelationPeakTableStartsAtLagZero) {
    TempDir dir = make_work_dir(cnf(1, 2), {"examples/twosines.dat"});
    const std::string printer = (dir.path / "printer.txt").string();
    ScriptResult r = run_korvane(dir,
                                 "F " + pick("twosines.dat") + save("power.dat") + "H  " + pick("power.dat") +
                                     save("corr.dat") + "y" + "0.00390625\n" + "B\n\n\n" + "A",
                                 {{"KORVANE_PRINTER", printer}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_data(dir.path / "power.dat").count, 512);
    const std::string table = read_file(printer);
    const std::string heading =
        "TABLE OF CORRELATION PEAKS (POSITIVE LAG ONLY) IN DESCENDING ORDER\n\n"
        "Format: lag count, lag in seconds, normalized correlation.\n"
        "LAG COUNT is the number of sampling intervals the spectrum was shifted.\n"
        "LAG in seconds is just LAG COUNT times the sampling interval.\n\n";
    ASSERT_EQ(table.substr(0, heading.size()), heading);
    EXPECT_EQ(table.substr(heading.size(), 9), "0,0,1    ");
    EXPECT_NE(last_settings(r.out).find("Amplitude/phase\n"), std::string::npos);
    EXPECT_NE(last_settings(r.out).find("display positive and negative frequencies\n"), std::string::npos);
}

// twosines.dat: 5 Hz and 40 Hz sampled at 256 Hz for 2 s. A low-pass at
// 15 Hz keeps the slow sine and removes the fast one.
TEST(TransformSession, LowPassOfTheTwoSines) {
    TempDir dir = make_work_dir(cnf(2, 1), {"examples/twosines.dat"});
    ScriptResult r = run_korvane(dir, "IB " + pick("twosines.dat") + "256\n15\n120\n" + " " + save("low.dat") +
                                          "\n" + "y" + save("response.dat") + "\n" + "A" + "B\n\n" + "A");
    ASSERT_EQ(r.status, 0) << r.err;
    const DataFile original = read_data(dir.path / "twosines.dat");
    const DataFile low = read_data(dir.path / "low.dat");
    ASSERT_EQ(low.count, 512);
    // 0.5 Hz a bin: 5 Hz is bin 10, 40 Hz bin 80.
    EXPECT_NEAR(std::abs(dft_bin(low.values, 10)), std::abs(dft_bin(original.values, 10)), 0.01 * 256);
    EXPECT_GT(std::abs(dft_bin(original.values, 80)), 100.0);
    EXPECT_LT(std::abs(dft_bin(low.values, 80)), 1.0);
    // The user's positive-only layout: the response from frequency 0 up.
    const DataFile response = read_data(dir.path / "response.dat");
    ASSERT_EQ(response.count, 256);
    EXPECT_EQ(response.values[0], 1.0);
    EXPECT_NEAR(response.values[30], std::sqrt(0.5), 1e-6);  // 15 Hz
    EXPECT_NE(last_settings(r.out).find("real/imaginary\n"), std::string::npos);
    EXPECT_NE(last_settings(r.out).find("display only positive frequencies\n"), std::string::npos);
}

// One point in the positive-only layout: the forward transform and both
// power spectra would have no points to save, so each is refused before
// anything is written, and the options are the user's afterwards. The
// inverse never halves the count and saves its one point.
TEST(TransformSession, OnePointWithThePositiveHalfOnly) {
    TempDir dir = make_work_dir(cnf(2, 2));
    write_file(dir, "one.dat", "1 5 5\n5\n");
    const std::string refused = " " + pick("one.dat") + " ";
    ScriptResult r = run_korvane(dir, "C" + refused + "F" + refused + "G" + refused + "D " + pick("one.dat") +
                                          " " + quit_dialogue() + save("back.dat") + save("back_im.dat") +
                                          "B\n\n\n" + "A");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string message =
        "A one-point data set leaves no points when only positive frequencies are kept.\n"
        "Press any key...\n";
    EXPECT_EQ(testsupport::count_of(r.out, message), 3u);
    EXPECT_EQ(r.out.find("Processing..."), r.out.rfind("Processing...")) << "only the inverse transforms";
    EXPECT_EQ(r.out.find("Enter the filespec for the Power"), std::string::npos);

    EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"back.dat", "back_im.dat", "korvane.cnf", "one.dat"}));
    EXPECT_EQ(read_file(dir.path / "back.dat"), "1 5 5\n5\n");
    EXPECT_EQ(read_file(dir.path / "back_im.dat"), "1 0 0\n0\n");
    EXPECT_NE(last_settings(r.out).find("Amplitude/phase\n"), std::string::npos);
    EXPECT_NE(last_settings(r.out).find("display only positive frequencies\n"), std::string::npos);
}

}  // namespace
}  // namespace e2e
