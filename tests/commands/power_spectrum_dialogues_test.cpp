/*
 * Runs the auto-power and cross-power commands on scripted keystrokes and compares the files they
 * save with spectra worked out by a direct DFT. Each test writes its input files, queues its keys
 * in a ConsoleScript, calls the command, then reads back the screen text and the saved values. The
 * script has to exist before the command runs and must hold its keys in the order of the prompts.
 * The commands work on the shared settings::options, so the tests also check coord_system
 * afterwards.
 */
#include "commands/power_spectrum_dialogues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/command_fixture.h"
#include "../transform/dft_oracle.h"
#include "support/console_script.h"

namespace {

using testsupport::count_of;
using testsupport::read_data_file;

class PowerSpectra : public testsupport::CommandTest {
protected:
    // Answers a filespec prompt: the full path, then the newline that ends the entry.
    std::string save(const std::string& name) const { return path(name).string() + "\n"; }
};

std::vector<double> sine(int n, double cycles, double phase = 0.0) {
    std::vector<double> v(n);
    // Evaluated left to right, so i / n is never an integer division: the floating product is
    // formed first and then divided by n.
    for (int i = 0; i < n; ++i) v[i] = std::sin(transform_test::exact_two_pi * cycles * i / n + phase);
    return v;
}

// |X[k]|^2 from the direct DFT, in the centred layout.
std::vector<double> oracle_power(const std::vector<double>& signal) {
    const int n = static_cast<int>(signal.size());
    const auto spectrum = transform_test::direct_dft(signal, std::vector<double>(n, 0.0), -1);
    std::vector<double> power(n);
    // Rotates by half the length so that frequency 0 lands in the middle: for n = 64, k = 0 goes
    // to index 32 and k = 32 wraps round to index 0.
    for (int k = 0; k < n; ++k) power[(k + n / 2) % n] = static_cast<double>(std::norm(spectrum[k]));
    return power;
}

void expect_power(const std::vector<double>& got, const std::vector<double>& want) {
    // A failed ASSERT leaves only this helper, not the calling test, but it does keep the loop
    // below from indexing past a short result.
    ASSERT_EQ(got.size(), want.size());
    double peak = 0.0;
    for (double w : want) peak = std::max(peak, std::abs(w));
    for (std::size_t k = 0; k < want.size(); ++k) {
        // The relative term alone would demand near-exact zeros in the empty bins of a sine, so a
        // floor tied to the peak is added. A peak of 1024 gives a floor of about 1e-9.
        EXPECT_NEAR(got[k], want[k], 1e-5 * std::abs(want[k]) + 1e-12 * peak) << "k = " << k;
    }
}

TEST_F(PowerSpectra, AutoPowerOfASineIsTheSquaredMagnitudeOfItsTransform) {
    const std::vector<double> signal = sine(64, 5.0, 0.4);
    write_data("sine.dat", signal);
    testsupport::ConsoleScript script(" " + pick("sine.dat") + save("power.dat"));
    commands::auto_power_command(settings::options);

    const std::string out = script.output();
    EXPECT_NE(out.find("This auto power routine asks only for the real data set.\n"), std::string::npos);
    EXPECT_NE(out.find("0 lag is perfect correlation (unshifted data correlates exactly to itself)\n\n"
                       "Now, select the data file.  Press any key to continue.\n"),
              std::string::npos);
    EXPECT_NE(out.find("Enter the filespec for the Power data file"), std::string::npos);
    // One save prompt only: a power spectrum has no second component to store.
    EXPECT_EQ(count_of(out, "Enter the filespec for the"), 1u);
    EXPECT_EQ(testsupport::code_of(settings::options.coord_system), 2);

    const auto power = read_data_file(path("power.dat"));
    EXPECT_EQ(power.count, 64);
    expect_power(power.values, oracle_power(signal));
}

TEST_F(PowerSpectra, PositiveLayoutHalvesThePowerFile) {
    // Layout 2 keeps the positive frequencies only, which is why 256 points give 128 values.
    settings::options.freq_layout = testsupport::layout_of(2);
    const std::vector<double> signal = sine(256, 9.0);
    write_data("sine.dat", signal);
    testsupport::ConsoleScript script(" " + pick("sine.dat") + save("power.dat"));
    commands::auto_power_command(settings::options);
    const auto power = read_data_file(path("power.dat"));
    ASSERT_EQ(power.count, 128);
    // Natural order: frequency 9 at index 9, where a sine of 9 cycles puts (N/2)^2.
    EXPECT_NEAR(power.values[9], 128.0 * 128.0, 1e-2);
}

TEST_F(PowerSpectra, CrossPowerOfAFileWithItselfIsItsAutoPower) {
    const std::vector<double> signal = sine(128, 3.0, 1.0);
    write_data("a.dat", signal);
    {
        testsupport::ConsoleScript script(" " + pick("a.dat") + save("auto.dat"));
        commands::auto_power_command(settings::options);
    }
    {
        // The second space answers the prompt for the second file. With 128 points no zero fill is
        // needed, so no further keys are queued.
        testsupport::ConsoleScript script(" " + pick("a.dat") + " " + pick("a.dat") + save("cross.dat"));
        commands::cross_power_command(settings::options);
        const std::string out = script.output();
        EXPECT_NE(out.find("This cross-power spectrum routine asks only for the two real data sets.\n"),
                  std::string::npos);
        EXPECT_NE(out.find("Now, select the second file for cross-analysis.  Press any key to continue.\n"),
                  std::string::npos);
        EXPECT_EQ(count_of(out, "Enter the filespec for the"), 1u);
    }
    // With Y = X the product X conj(Y) is |X|^2, so the two files must agree character for
    // character, number format included.
    EXPECT_EQ(testsupport::read_text(path("cross.dat")), testsupport::read_text(path("auto.dat")));
    EXPECT_EQ(testsupport::code_of(settings::options.coord_system), 2);
}

// Re(X conj(Y)) at every frequency.
TEST_F(PowerSpectra, CrossPowerOfTwoFilesAgainstTheDirectDft) {
    const std::vector<double> a = sine(100, 4.0, 0.2);
    const std::vector<double> b = sine(120, 4.0, 1.3);
    write_data("a.dat", a);
    write_data("b.dat", b);
    // Each file's zero-fill notice takes a key.
    testsupport::ConsoleScript script(" " + pick("a.dat") + " " + " " + pick("b.dat") + " " +
                                      save("cross.dat"));
    commands::cross_power_command(settings::options);

    std::vector<double> pa = a, pb = b;
    // Repeats the zero fill by hand: 100 and 120 points both go up to 128, the next power of two.
    pa.resize(128, 0.0);
    pb.resize(128, 0.0);
    const auto x = transform_test::direct_dft(pa, std::vector<double>(128, 0.0), -1);
    const auto y = transform_test::direct_dft(pb, std::vector<double>(128, 0.0), -1);
    std::vector<double> want(128);
    // Unlike an auto power, this real part can be negative, which is why expect_power takes
    // absolute values for its tolerance.
    for (int k = 0; k < 128; ++k) want[(k + 64) % 128] = static_cast<double>((x[k] * std::conj(y[k])).real());
    const auto cross = read_data_file(path("cross.dat"));
    EXPECT_EQ(cross.count, 128);
    expect_power(cross.values, want);
}

TEST_F(PowerSpectra, CrossPowerRefusesDifferentPaddedLengths) {
    // Starts from 1, not the 2 seen in the other tests, so a command that simply left 2 behind
    // would be caught.
    settings::options.coord_system = testsupport::coords_of(1);
    write_data("a.dat", sine(128, 1.0));
    write_data("b.dat", sine(256, 1.0));
    // The space after the second file answers the refusal; the save path would be used only if a
    // prompt wrongly followed.
    testsupport::ConsoleScript script(" " + pick("a.dat") + " " + pick("b.dat") + " " + save("cross.dat"));
    commands::cross_power_command(settings::options);
    const std::string out = script.output();
    EXPECT_NE(out.find("The two data files are not the same size. Press any key to exit routine \n"),
              std::string::npos);
    EXPECT_EQ(out.find("Enter the filespec"), std::string::npos);
    EXPECT_FALSE(exists("cross.dat"));
    EXPECT_EQ(testsupport::code_of(settings::options.coord_system), 1);
}

// coord_system comes back after an abort at either file.
TEST_F(PowerSpectra, AbortsLeaveTheCoordinateSystemAlone) {
    write_data("a.dat", sine(16, 1.0));
    {
        testsupport::ConsoleScript script(" " + quit() + "y");
        commands::auto_power_command(settings::options);
    }
    EXPECT_EQ(testsupport::code_of(settings::options.coord_system), 2);
    {
        testsupport::ConsoleScript script(" " + quit() + "y");
        commands::cross_power_command(settings::options);
    }
    EXPECT_EQ(testsupport::code_of(settings::options.coord_system), 2);
    {
        // "n" declines the abort and brings the file dialogue back, so a second quit is needed,
        // and the question appears twice.
        testsupport::ConsoleScript script(" " + pick("a.dat") + " " + quit() + "n" + quit() + "y");
        commands::cross_power_command(settings::options);
        EXPECT_EQ(count_of(script.output(), "Do you want to abort this function"), 2u);
    }
    EXPECT_EQ(testsupport::code_of(settings::options.coord_system), 2);
}

TEST_F(PowerSpectra, AllZeroDataGivesAllZeroPower) {
    write_data("zero.dat", std::vector<double>(32, 0.0));
    testsupport::ConsoleScript script(" " + pick("zero.dat") + save("power.dat"));
    commands::auto_power_command(settings::options);
    // Compared exactly, with no tolerance: a transform of zeros has nothing to round.
    EXPECT_EQ(read_data_file(path("power.dat")).values, std::vector<double>(32, 0.0));
}

}  // namespace
