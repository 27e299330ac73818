/*
 * Feeds the transform and correlation commands scripted menu choices and checks both the dialogue
 * text and the saved data. A script supplies one answer per prompt, in order: a key for each
 * notice, a file choice or quit, then the filespecs for saving. Results are compared with a direct
 * DFT or with spectra whose transform is known exactly. Correlation builds on TransformCommand and
 * sends the printer output to a file, so that the peak table can be read back.
 */
#include "commands/transform_dialogues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/command_fixture.h"
#include "../transform/dft_oracle.h"
#include "../transform/failing_fft_table.h"
#include "support/console_script.h"

namespace {

using testsupport::count_of;
using testsupport::read_data_file;

class TransformCommand : public testsupport::CommandTest {
protected:
    std::string save(const std::string& name) const { return path(name).string() + "\n"; }
};

std::vector<double> ramp(int n) {
    std::vector<double> v(n);
    // The slope breaks the symmetry of the sine, so the spectrum has both real and imaginary parts
    // to compare.
    for (int i = 0; i < n; ++i) v[i] = std::sin(0.3 * i) + 0.01 * i;
    return v;
}

// "Quit" at the second file: the transform of a real signal, both parts offered.
TEST_F(TransformCommand, ForwardWithoutASecondFileTransformsARealSignal) {
    // Layout 2 saves the positive half, 32 of 64 values; coordinates 1 save real and imaginary
    // parts.
    settings::options.freq_layout = testsupport::layout_of(2);
    settings::options.coord_system = testsupport::coords_of(1);
    const std::vector<double> signal = ramp(64);
    write_data("signal.dat", signal);
    testsupport::ConsoleScript script(" " + pick("signal.dat") + " " + quit() + save("re.dat") +
                                      save("im.dat"));
    commands::transform_command(settings::options, transform::Direction::forward);

    const std::string out = script.output();
    EXPECT_NE(out.find("First, get the Real component data file.  Press any key to continue.\n"),
              std::string::npos);
    EXPECT_NE(out.find("Now, load the Imaginary component data.  You will use the same kind\n"
                       "of menu as before.  Select the 'Quit' option (last menu item) if you are not\n"
                       "going to enter a second data component array.\n"
                       "Press any key to continue\n"),
              std::string::npos);
    // Quitting at the second file is a valid answer, not an abort, so the question must not
    // appear.
    EXPECT_EQ(count_of(out, "Do you want to abort"), 0u);

    // The missing second file counts as an imaginary part of zeros.
    const auto want = transform_test::direct_dft(signal, std::vector<double>(64, 0.0), -1);
    const auto re = read_data_file(path("re.dat"));
    const auto im = read_data_file(path("im.dat"));
    ASSERT_EQ(re.count, 32);
    ASSERT_EQ(im.count, 32);
    for (int k = 0; k < 32; ++k) {
        // The tolerance follows the magnitude of the whole bin: one part can be close to zero
        // while the other is large, and its rounding error then comes from the larger one.
        EXPECT_NEAR(re.values[k], static_cast<double>(want[k].real()), 1e-5 * std::abs(want[k]) + 1e-12);
        EXPECT_NEAR(im.values[k], static_cast<double>(want[k].imag()), 1e-5 * std::abs(want[k]) + 1e-12);
    }
}

// The command takes the options it is given, whatever the program-wide
// value holds: the menus pass theirs, as the command line passes a job's.
TEST_F(TransformCommand, TheOptionsPassedAreTheOnesUsed) {
    settings::options.freq_layout = testsupport::layout_of(1);  // both halves
    settings::Options passed = settings::options;
    // The two layouts differ on purpose: 64 points would give 64 values under the global setting
    // and 32 under the passed one, so the count tells which was used.
    passed.freq_layout = testsupport::layout_of(2);  // the positive half
    passed.coord_system = testsupport::coords_of(2);
    write_data("signal.dat", ramp(64));
    testsupport::ConsoleScript script(" " + pick("signal.dat") + " " + quit() + save("amp.dat") +
                                      save("phase.dat"));
    commands::transform_command(passed, transform::Direction::forward);
    EXPECT_NE(script.output().find("Enter the filespec for the Amplitude data file"), std::string::npos);
    EXPECT_EQ(read_data_file(path("amp.dat")).count, 32);
    // The caller's choice must not be written back to the global.
    EXPECT_EQ(testsupport::code_of(settings::options.freq_layout), 1);
}

// Lengths are compared after the zero fill: 100 and 120 points both make 128.
TEST_F(TransformCommand, FilesThatPadToTheSameLengthAreAccepted) {
    write_data("a.dat", ramp(100));
    write_data("b.dat", ramp(120));
    // After a.dat come two keys, one for its zero-fill notice and one for the second-file prompt.
    // The key after b.dat is for its own notice.
    testsupport::ConsoleScript script(" " + pick("a.dat") + " " + " " + pick("b.dat") + " " +
                                      save("re.dat") + save("im.dat"));
    commands::transform_command(settings::options, transform::Direction::forward);
    EXPECT_EQ(read_data_file(path("re.dat")).count, 128);
    EXPECT_EQ(read_data_file(path("im.dat")).count, 128);
}

TEST_F(TransformCommand, DifferentPaddedLengthsAreRefusedAndNothingIsWritten) {
    write_data("a.dat", ramp(100));
    // 100 points fill up to 128 but 200 fill up to 256, so the lengths still differ after padding.
    write_data("b.dat", ramp(200));
    // Keys after the refusal would go to save prompts if there were any.
    testsupport::ConsoleScript script(" " + pick("a.dat") + " " + " " + pick("b.dat") + " " + " " +
                                      save("re.dat"));
    commands::transform_command(settings::options, transform::Direction::forward);
    const std::string out = script.output();
    EXPECT_NE(out.find("The two data files are not the same size. Press any key to exit routine \n"),
              std::string::npos);
    EXPECT_EQ(out.find("Enter the filespec"), std::string::npos);
    EXPECT_FALSE(exists("re.dat"));
}

// 'N' shows the dialogue again; 'Y' leaves before anything is loaded.
TEST_F(TransformCommand, AbortQuestionAtTheFirstFile) {
    // Three quits with three answers: "n" and a bare Enter, which takes the default No, both bring
    // the dialogue back; "y" leaves.
    testsupport::ConsoleScript script(" " + quit() + "n" + quit() + "\r" + quit() + "y");
    commands::transform_command(settings::options, transform::Direction::forward);
    const std::string out = script.output();
    EXPECT_EQ(count_of(out, "Do you want to abort this function and return to the main menu (y/N)?\n"), 3u);
    // The processing message never appears, so no transform was started.
    EXPECT_EQ(out.find("Processing"), std::string::npos);
}

TEST_F(TransformCommand, InversePolarNamesAmplitudeAndPhaseAndSavesRealAndImaginary) {
    settings::options.coord_system = testsupport::coords_of(2);
    // Eight points are already a power of two, so the script needs no keys for zero-fill notices.
    // A constant spectrum also looks the same in centred and natural order.
    write_data("amp.dat", std::vector<double>(8, 1.0));
    write_data("phase.dat", std::vector<double>(8, 0.0));
    testsupport::ConsoleScript script(" " + pick("amp.dat") + " " + pick("phase.dat") +
                                      save("re.dat") + save("im.dat"));
    commands::transform_command(settings::options, transform::Direction::inverse);
    const std::string out = script.output();
    EXPECT_NE(out.find("First, get the Amplitude component data file."), std::string::npos);
    EXPECT_NE(out.find("Now, load the Phase component data."), std::string::npos);
    EXPECT_NE(out.find("Enter the filespec for the Real data file"), std::string::npos);
    EXPECT_NE(out.find("Enter the filespec for the Imaginary data file"), std::string::npos);
    // A flat spectrum of amplitude 1 and phase 0 is the unit impulse.
    const auto re = read_data_file(path("re.dat"));
    const auto im = read_data_file(path("im.dat"));
    ASSERT_EQ(re.count, 8);
    for (int i = 0; i < 8; ++i) {
        // The inverse sums eight ones and divides by 8, which gives 1 at i = 0; elsewhere the
        // eight roots of unity cancel to 0.
        EXPECT_NEAR(re.values[i], i == 0 ? 1.0 : 0.0, 1e-12) << "i = " << i;
        EXPECT_NEAR(im.values[i], 0.0, 1e-12) << "i = " << i;
    }
}

class Correlation : public TransformCommand {
protected:
    void SetUp() override {
        TransformCommand::SetUp();
        // Set after the base set-up and cleared before the base tear-down, so the variable never
        // outlives the fixture directory's use or reaches other tests.
        setenv("KORVANE_PRINTER", path("printer.txt").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("KORVANE_PRINTER");
        TransformCommand::TearDown();
    }
};

// The text expected at the top of the printout, up to the blank line before the first row. Tests
// append their own rows to it.
const char* peak_heading =
    "TABLE OF CORRELATION PEAKS (POSITIVE LAG ONLY) IN DESCENDING ORDER\n\n"
    "Format: lag count, lag in seconds, normalized correlation.\n"
    "LAG COUNT is the number of sampling intervals the spectrum was shifted.\n"
    "LAG in seconds is just LAG COUNT times the sampling interval.\n\n";

// A spectrum of ones correlates to one spike at lag 0; only one file is
// asked for, only the first component is saved, and the peak table follows.
TEST_F(Correlation, OneFileOneSaveThenThePeakTable) {
    settings::options.coord_system = testsupport::coords_of(1);
    write_data("power.dat", std::vector<double>(16, 1.0));
    // Two keys pass the introduction and the file prompt; "y" asks for the table. The intervals 0,
    // -5 and "lag" are each turned down before 0.01 is accepted.
    testsupport::ConsoleScript script("  " + pick("power.dat") + save("corr.dat") + "y" +
                                      "0\n-5\nlag\n0.01\n");
    commands::correlation_command(settings::options);
    // The caller's coordinate system must be 1 again, or still, once the command is done.
    EXPECT_EQ(testsupport::code_of(settings::options.coord_system), 1);

    const std::string out = script.output();
    EXPECT_NE(out.find("In order to perform a correlation, you must use data files that\n"
                       "were generated by the AUTO POWER or CROSS POWER option ONLY. In addition,\n"
                       "the spectra must have used the pos/neg frequencies format for the\n"
                       "correlation data to represent the same time units as the original spectrum.\n\n"
                       "Press any key to begin...\n"),
              std::string::npos);
    EXPECT_NE(out.find("First, get the Power component data file."), std::string::npos);
    EXPECT_EQ(out.find("Now, load the"), std::string::npos);
    EXPECT_EQ(count_of(out, "Enter the filespec for the"), 1u);
    EXPECT_NE(out.find("Would you like to get a hard-copy printout of positive lag peaks\n"
                       "by descending magnitude (y/N)?\n"),
              std::string::npos);
    // A rejected entry brings only the error line, not the question again: one prompt against
    // three errors.
    EXPECT_EQ(count_of(out, "Enter the sampling interval in seconds between datapoints\n"), 1u);
    EXPECT_EQ(count_of(out, "Not a valid entry\n"), 3u);

    const auto corr = read_data_file(path("corr.dat"));
    ASSERT_EQ(corr.count, 16);
    // Lag 0 sits in the middle of the centred output, at index 16 / 2 = 8, unlike the inverse
    // transform above, whose impulse is at index 0.
    EXPECT_NEAR(corr.values[8], 1.0, 1e-12);
    // The spike is the only peak, so there is one row: lag count 0, lag 0 * 0.01 = 0 seconds,
    // normalized correlation 1.
    EXPECT_EQ(testsupport::read_text(path("printer.txt")), std::string(peak_heading) + "0,0,1    \n");
}

TEST_F(Correlation, NoTableOnEnterAndTheOptionComesBackAfterAnAbort) {
    settings::options.coord_system = testsupport::coords_of(2);
    write_data("power.dat", std::vector<double>(16, 1.0));
    {
        // An empty line answers the save prompt, and Enter alone then takes the default No for the
        // printout.
        testsupport::ConsoleScript script("  " + pick("power.dat") + "\n" + "\r");
        commands::correlation_command(settings::options);
    }
    EXPECT_EQ(testsupport::code_of(settings::options.coord_system), 2);
    EXPECT_FALSE(exists("printer.txt"));
    {
        // Quits at the file dialogue, so this checks the option on the early way out as well as
        // after a full run.
        testsupport::ConsoleScript script("  " + quit() + "y");
        commands::correlation_command(settings::options);
    }
    EXPECT_EQ(testsupport::code_of(settings::options.coord_system), 2);
}

// Without memory for the kernel's tables the menu command carries on: the
// kernel's message after "Processing...", then the save prompts.
TEST_F(TransformCommand, AKernelWithoutItsTablesIsReportedAndTheCommandGoesOn) {
    settings::options.freq_layout = testsupport::layout_of(1);
    settings::options.coord_system = testsupport::coords_of(1);
    // Four points need no zero fill, which keeps the notice and its key out of the script.
    write_data("signal.dat", {1, 2, 3, 4});
    testsupport::ConsoleScript script(" " + pick("signal.dat") + " " + quit() + save("re.dat") + save("im.dat"));
    {
        // Has to be a named object: an unnamed temporary would be destroyed at the end of its own
        // statement, before the command runs. The block ends its effect before the checks.
        const transform_test::FailingFftTable failing(2);
        commands::transform_command(settings::options, transform::Direction::forward);
    }
    const std::string out = script.output();
    // The message follows the processing text with nothing in between, and appears once only.
    EXPECT_EQ(count_of(out, "Processing...malloc() error in fft function\n"), 1u);
    // Only the existence of the files is checked, since the point is that the command reached both
    // save prompts.
    EXPECT_TRUE(exists("re.dat"));
    EXPECT_TRUE(exists("im.dat"));
}

}  // namespace
