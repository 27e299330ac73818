/*
 * Runs commands::filter_command through whole scripted dialogues and checks prompts, refusals and
 * the files it writes. The keys follow the order of the questions: a key for the first notice, the
 * file, the sampling frequency, the cutoff, the rolloff, a key to start, the names of the output
 * files, and the answer about a response file. Results are judged by a separate direct DFT or by
 * hand-worked gains. After most runs the tests also compare the frequency layout and coordinate
 * system in settings::options with the user's own, since the command must leave them as they were.
 */
#include "transform/filter.h"
#include "commands/filter_dialogue.h"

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

// Keeps a copy of the user's layout and coordinate settings, against which the live settings are
// compared after a command.
class FilterCommand : public testsupport::CommandTest {
protected:
    // The reply to a file name prompt: the full path and the newline that ends the line.
    std::string save(const std::string& name) const { return path(name).string() + "\n"; }
    void expect_user_options() const {
        EXPECT_EQ(testsupport::code_of(settings::options.freq_layout), user_layout);
        EXPECT_EQ(testsupport::code_of(settings::options.coord_system), user_coord);
    }
    // Sets the copy and the live settings together; changing only one would make
    // expect_user_options() fail.
    void use_options(int layout, int coord) {
        user_layout = static_cast<std::int16_t>(layout);
        user_coord = static_cast<std::int16_t>(coord);
        settings::options.freq_layout = testsupport::layout_of(user_layout);
        settings::options.coord_system = testsupport::coords_of(user_coord);
    }
    // These must equal the settings a test starts with, as the high-pass test compares them
    // without calling use_options().
    std::int16_t user_layout = 1;
    std::int16_t user_coord = 2;
};

// 5 Hz and 40 Hz sampled at 256 Hz for one second.
std::vector<double> two_sines() {
    // Both sines complete whole cycles in the 256 samples, so each falls exactly on one DFT bin.
    // An amplitude A gives a magnitude of A * 256 / 2 there: 128 in bin 5 and 64 in bin 40.
    std::vector<double> v(256);
    for (int i = 0; i < 256; ++i) {
        const double t = i / 256.0;
        v[i] = std::sin(transform_test::exact_two_pi * 5 * t) + 0.5 * std::sin(transform_test::exact_two_pi * 40 * t);
    }
    return v;
}

// Magnitude of bin k for a real signal: the imaginary input is all zero and the sum is not divided
// by the number of points.
double magnitude_at(const std::vector<double>& signal, int k) {
    const auto x = transform_test::direct_dft(signal, std::vector<double>(signal.size(), 0.0), -1);
    return static_cast<double>(std::abs(x[k]));
}

TEST_F(FilterCommand, LowPassKeepsTheSlowSineAndRemovesTheFastOne) {
    use_options(2, 1);
    write_data("two.dat", two_sines());
    // The two names after the start key take the real and the imaginary part of the result; n
    // declines the response file.
    testsupport::ConsoleScript script(" " + pick("two.dat") + "256\n15\n120\n" + " " +
                                      save("low.dat") + save("low_im.dat") + "n");
    commands::filter_command(settings::options, transform::FilterKind::low_pass);
    const std::string out = script.output();
    EXPECT_NE(out.find("First, get the time-domain data file for filtering.  Press any key...\n"),
              std::string::npos);
    EXPECT_NE(out.find("Now, enter the sampling frequency (reciprocal of the sampling rate)\n"
                       "(e.g., if you collected data every 1/100 of a second, enter 100.0)\n"),
              std::string::npos);
    EXPECT_NE(out.find("Enter the cutoff frequency for the filter, in Hz\n"), std::string::npos);
    EXPECT_NE(out.find("Enter the rolloff in dB/decade for the filter (POSITIVE number only)\n"),
              std::string::npos);
    EXPECT_NE(out.find("We will now do the filtering.  Press any key...\n"), std::string::npos);
    EXPECT_NE(out.find("Do you want a POLAR FORMAT frequency-domain file of the filter (y/N)?\n"),
              std::string::npos);
    expect_user_options();

    const auto low = read_data_file(path("low.dat"));
    ASSERT_EQ(low.count, 256);
    EXPECT_NEAR(magnitude_at(low.values, 5), 128.0, 0.01);
    // 120 dB per decade means the sixth power of the frequency ratio: (40 / 15)^6 is about 360, so
    // well under one percent of the 64 remains.
    EXPECT_LT(magnitude_at(low.values, 40), 0.01 * 64.0);
}

TEST_F(FilterCommand, HighPassRemovesTheSlowSine) {
    write_data("two.dat", two_sines());
    // Here an empty line stands in place of the second file name, and Enter alone takes the
    // default N of the last question.
    testsupport::ConsoleScript script(" " + pick("two.dat") + "256\n15\n120\n" + " " +
                                      save("high.dat") + "\n" + "\r");
    commands::filter_command(settings::options, transform::FilterKind::high_pass);
    const auto high = read_data_file(path("high.dat"));
    // Bin 5 lies a factor of 3 below the cutoff, and 3^6 = 729, so the slow sine drops far below
    // the one percent allowed.
    EXPECT_LT(magnitude_at(high.values, 5), 0.01 * 128.0);
    EXPECT_NEAR(magnitude_at(high.values, 40), 64.0, 0.01);
    expect_user_options();
}

// A cutoff at the Nyquist frequency is refused before any option changes;
// one just below it is taken.
TEST_F(FilterCommand, CutoffAtTheNyquistFrequencyIsRefused) {
    use_options(2, 1);
    write_data("d.dat", std::vector<double>(16, 1.0));
    {
        // Sampling at 100 Hz puts the Nyquist limit at 50 Hz, so a cutoff of exactly 50 is already
        // too high. The block closes this script before the next one opens.
        testsupport::ConsoleScript script(" " + pick("d.dat") + "100\n50\n" + " ");
        commands::filter_command(settings::options, transform::FilterKind::low_pass);
        const std::string out = script.output();
        EXPECT_NE(out.find("Cutoff frequency exceeds Nyquist limit of data set.  Press any key...\n"),
                  std::string::npos);
        EXPECT_EQ(out.find("Enter the rolloff"), std::string::npos);
    }
    expect_user_options();
    {
        // 49.99 is just under the limit, and the dialogue goes on to the rolloff and the
        // filtering.
        testsupport::ConsoleScript script(" " + pick("d.dat") + "100\n49.99\n20\n" + " " + "\n\n" + "\r");
        commands::filter_command(settings::options, transform::FilterKind::low_pass);
        EXPECT_EQ(script.output().find("Nyquist limit"), std::string::npos);
        EXPECT_NE(script.output().find("We will now do the filtering."), std::string::npos);
    }
    expect_user_options();
}

TEST_F(FilterCommand, OnePointFileIsRefusedWithOneMessage) {
    use_options(2, 1);
    write_data("one.dat", {3.0});
    // After the file come no numbers, just the key for the notice: the refusal must precede the
    // sampling frequency prompt.
    testsupport::ConsoleScript script(" " + pick("one.dat") + " ");
    commands::filter_command(settings::options, transform::FilterKind::low_pass);
    const std::string out = script.output();
    EXPECT_NE(out.find("A one-point data set has no frequency spacing and cannot be filtered.\n"
                       "Press any key...\n"),
              std::string::npos);
    EXPECT_EQ(out.find("sampling frequency"), std::string::npos);
    expect_user_options();
}

// A rolloff base that cannot measure a distance is refused before any prompt.
TEST_F(FilterCommand, UnusableRolloffBaseIsRefused) {
    // Counting a frequency ratio in powers of the base means dividing by log(base). That is zero
    // for 1, and there is no finite real logarithm for 0, a negative number, NaN or infinity.
    for (double base : {1.0, 0.0, -2.0, std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(base);
        use_options(2, 1);
        settings::options.rolloff_base = base;
        write_data("d.dat", std::vector<double>(16, 1.0));
        testsupport::ConsoleScript script(" " + pick("d.dat") + " ");
        commands::filter_command(settings::options, transform::FilterKind::low_pass);
        const std::string out = script.output();
        EXPECT_NE(out.find("must be a positive number other than 1.\nPress any key...\n"), std::string::npos);
        EXPECT_EQ(out.find("sampling frequency"), std::string::npos);
        expect_user_options();
    }
}

// Every prompt takes only a number above 0.0 and waits without repeating itself.
TEST_F(FilterCommand, NumberPromptsTakeOnlyPositiveNumbers) {
    write_data("d.dat", std::vector<double>(16, 1.0));
    // Six replies are bad: 0, -5 and Hz for the sampling frequency, 0 for the cutoff, -1 and fast
    // for the rolloff. Each is answered by one "Not a valid entry", and the question itself is
    // printed once.
    testsupport::ConsoleScript script(" " + pick("d.dat") + "0\n-5\nHz\n100\n" + "0\n10\n" +
                                      "-1\nfast\n20\n" + " " + "\n\n" + "\r");
    commands::filter_command(settings::options, transform::FilterKind::low_pass);
    const std::string out = script.output();
    EXPECT_EQ(count_of(out, "Not a valid entry\n"), 6u);
    EXPECT_EQ(count_of(out, "Now, enter the sampling frequency"), 1u);
    EXPECT_EQ(count_of(out, "Enter the cutoff frequency"), 1u);
    EXPECT_EQ(count_of(out, "Enter the rolloff in"), 1u);
}

TEST_F(FilterCommand, RolloffPromptSaysOctaveForAnyOtherBase) {
    // The wording is not worked out from the base: 3 is also called an octave, although an octave
    // is a factor of 2.
    for (double base : {2.0, 3.0}) {
        settings::options.rolloff_base = base;
        write_data("d.dat", std::vector<double>(16, 1.0));
        testsupport::ConsoleScript script(" " + pick("d.dat") + "100\n10\n6\n" + " " + "\n\n" + "\r");
        commands::filter_command(settings::options, transform::FilterKind::low_pass);
        EXPECT_NE(script.output().find("Enter the rolloff in dB/octave for the filter (POSITIVE number only)\n"),
                  std::string::npos)
            << "base " << base;
    }
}

// The response file follows the user's own layout: all N points centred,
// or the upper half from frequency 0; its phase is all zero.
TEST_F(FilterCommand, ResponseFileInTheUsersLayout) {
    for (int layout : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "freq_layout " << layout);
        use_options(layout, 1);
        write_data("d.dat", std::vector<double>(8, 1.0));
        // Separate names for each layout, so the second pass cannot read a file left by the first.
        const std::string amp = "amp" + std::to_string(layout) + ".dat";
        const std::string phase = "phase" + std::to_string(layout) + ".dat";
        // The y is a single key without Enter; the names for the amplitude and the phase file
        // follow it.
        testsupport::ConsoleScript script(" " + pick("d.dat") + "100\n12.5\n20\n" + " " + "\n\n" + "y" +
                                          save(amp) + save(phase));
        commands::filter_command(settings::options, transform::FilterKind::low_pass);
        const std::string out = script.output();
        EXPECT_NE(out.find("Enter the filespec for the Amplitude data file"), std::string::npos);
        EXPECT_NE(out.find("Enter the filespec for the Phase data file"), std::string::npos);
        expect_user_options();

        // The gain at the cutoff is the square root of one half, about -3 dB.
        const double s = std::sqrt(0.5);
        // Eight points at 100 Hz are 12.5 Hz apart, so the cutoff is the first bin beside zero. At
        // 20 dB per decade the gain falls as 1 / ratio: s at 12.5 Hz, s/2 at 25, s/3 at 37.5 and
        // s/4 at -50, where the list begins. The 1.0 at index 4 is frequency 0.
        const std::vector<double> whole{s / 4, s / 3, s / 2, s, 1.0, s, s / 2, s / 3};
        // Layout 2 keeps the last four values, from frequency 0 up to 37.5 Hz.
        const std::vector<double> want =
            layout == 1 ? whole : std::vector<double>(whole.begin() + 4, whole.end());
        const auto response = read_data_file(path(amp));
        // Stops the test on a wrong count, so that the loop below does not index past the values
        // read.
        ASSERT_EQ(response.count, static_cast<int>(want.size()));
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(response.values[i], want[i], 1e-6);
        EXPECT_EQ(read_data_file(path(phase)).values, std::vector<double>(want.size(), 0.0));
    }
}

TEST_F(FilterCommand, AbortAtTheFileChangesNothing) {
    use_options(2, 1);
    // Leaves the file list through "Quit" and confirms with y; no further input is there for the
    // command to read.
    testsupport::ConsoleScript script(" " + quit() + "y");
    commands::filter_command(settings::options, transform::FilterKind::low_pass);
    expect_user_options();
}

}  // namespace
