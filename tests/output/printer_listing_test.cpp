/*
 * Runs output::print_data_file from end to end: scripted console input goes in, and the text that
 * reaches the printer is compared whole with the expected listing. A test writes a small data
 * file, sets any options it needs, then builds the ConsoleScript before the command starts. The
 * script must hold its input in the order the command asks: a key, the file choice, the domain,
 * then the number for the axis. Two tests close the printer between runs so that the next listing
 * is compared on its own.
 */
#include "output/printer_listing.h"

#include <gtest/gtest.h>

#include "command_fixture.h"
#include "support/console_script.h"

namespace {

using outputtest::CommandTest;

using PrinterListing = CommandTest;

// Any key, the file, then the domain answer and the number lines.
std::string heading(const std::string& path, const char* format) {
    // The path goes in as given, so a caller whose file name holds control bytes must pass the
    // form expected on paper.
    return "DATAFILE: " + path + "\n\nData in (" + format + ", magnitude) format\n";
}

TEST_F(PrinterListing, FrequencyAxisByLayout) {
    write_data("four.dat", "4 1 4\n1\n2\n3\n4\n");
    struct {
        std::int16_t layout;
        // Enter takes the capital F default of the (t/F) question and f states it outright, so the
        // cases cover both ways to choose frequency.
        const char* domain_answer;
        const char* rows;
    } cases[] = {
        {1, "\r", "1. -100, 1  2. -50, 2  3. 0, 3  \n4. 50, 4  \n"},
        {2, "f", "1. 0, 1  2. 25, 2  3. 50, 3  \n4. 75, 4  \n"},
    };
    // With 4 points and a Nyquist frequency of 100, layout 1 runs from -100 in steps of 200 / 4 =
    // 50, and layout 2 from 0 in steps of 100 / 4 = 25.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // Both rounds print to the same path; closing and then deleting the file leaves the exact
        // comparison with one round's text.
        platform::printer_close();
        std::filesystem::remove(printer_path());
        settings::options.freq_layout = c.layout;
        testsupport::ConsoleScript script("k" + choose("four.dat") + c.domain_answer + "100\n");
        output::print_data_file();
        EXPECT_EQ(printed(), heading(path_of("four.dat"), "frequency") + c.rows);
        const std::string out = script.output();
        EXPECT_NE(out.find("First, select the data file for printing.  Press any key to continue.\n"),
                  std::string::npos);
        EXPECT_NE(out.find("Is this a time domain or a frequency domain file (t/F)?\n"),
                  std::string::npos);
        EXPECT_NE(out.find("Enter the Nyquist frequency for the data set\n"), std::string::npos);
    }
}

TEST_F(PrinterListing, TimeAxisListsTheZeroFilledPoints) {
    write_data("five.dat", "5 1 5\n1\n2\n3\n4\n5\n");
    // The zero-fill notice takes a key of its own.
    testsupport::ConsoleScript script("k" + choose("five.dat") + "k" + "t" + "0.5\n");
    output::print_data_file();
    // Five values are filled up to eight, the next power of two: points 6 to 8 hold 0 while the
    // time axis runs on in steps of 0.5.
    EXPECT_EQ(printed(), heading(path_of("five.dat"), "seconds") +
                             "1. 0, 1  2. 0.5, 2  3. 1, 3  \n"
                             "4. 1.5, 4  5. 2, 5  6. 2.5, 0  \n"
                             "7. 3, 0  8. 3.5, 0  \n");
    EXPECT_NE(script.output().find("Enter the sampling rate in seconds\n"), std::string::npos);
}

TEST_F(PrinterListing, PrecisionComesFromTheOptions) {
    write_data("two.dat", "2 0 1\n0.123456789\n1e-7\n");
    // Precision counts significant digits, not decimals: at 3, the value 1e-7 prints as 1e-07 and
    // not as 0.000. The axis follows it too, so 0.3333333 becomes 0.333.
    settings::options.precision = 3;
    testsupport::ConsoleScript script("k" + choose("two.dat") + "T" + "0.3333333\n");
    output::print_data_file();
    EXPECT_EQ(printed(), heading(path_of("two.dat"), "seconds") + "1. 0, 0.123  2. 0.333, 1e-07  \n");
}

TEST_F(PrinterListing, UnusableNumbersAreReadAgainSilently) {
    write_data("four.dat", "4 1 4\n1\n2\n3\n4\n");
    // An accepted rate is finite and above zero; 1e999 is listed because it overflows a double.
    const std::string bad_lines = "0\n-1\nabc\ninf\n-inf\nnan\n1e999\n";
    {
        // Without a good line the command is still waiting when input ends.
        testsupport::ConsoleScript script("k" + choose("four.dat") + "t" + bad_lines);
        EXPECT_THROW(output::print_data_file(), testsupport::ProgramExit);
        const std::string out = script.output();
        const std::string prompt = "Enter the sampling rate in seconds\n";
        ASSERT_NE(out.find(prompt), std::string::npos);
        EXPECT_EQ(out.find(prompt), out.rfind(prompt));  // asked once
        EXPECT_EQ(out.find("Not a valid entry"), std::string::npos);
        EXPECT_EQ(printed(), "");
    }
    platform::printer_close();
    testsupport::ConsoleScript script("k" + choose("four.dat") + "t" + bad_lines + "2\n");
    output::print_data_file();
    EXPECT_EQ(printed(), heading(path_of("four.dat"), "seconds") +
                             "1. 0, 1  2. 2, 2  3. 4, 3  \n4. 6, 4  \n");
}

TEST_F(PrinterListing, OnePointInTheCentredLayoutStandsAtFrequencyZero) {
    write_data("one.dat", "1 5 5\n5\n");
    // Four points in this layout start two steps below zero. Half of one point, in whole numbers,
    // is 0, so a single point is not shifted.
    settings::options.freq_layout = 1;
    testsupport::ConsoleScript script("k" + choose("one.dat") + "\r" + "100\n");
    output::print_data_file();
    EXPECT_EQ(printed(), heading(path_of("one.dat"), "frequency") + "1. 0, 5  \n");
}

TEST_F(PrinterListing, AbortQuestionAfterQuit) {
    write_data("four.dat", "4 1 4\n1\n2\n3\n4\n");
    const std::string to_quit = dir_.string() + "\nfour.dat\n\x04\r";
    {
        testsupport::ConsoleScript script("k" + to_quit + "y");
        output::print_data_file();
        EXPECT_NE(script.output().find(
                      "Do you want to abort this function and return to the main menu (y/N)?\n"),
                  std::string::npos);
        // The abort comes before the printer file is created, so not even an empty one may exist.
        EXPECT_FALSE(std::filesystem::exists(printer_path()));
    }
    // Enter declines: the dialogue opens again, and the file is listed.
    testsupport::ConsoleScript script("k" + to_quit + "\r" + "\n\n\x02\r" + "t1\n");
    // Empty lines now stand where the directory and the name were typed, and the same file is
    // still reached.
    output::print_data_file();
    EXPECT_EQ(printed(), heading(path_of("four.dat"), "seconds") +
                             "1. 0, 1  2. 1, 2  3. 2, 3  \n4. 3, 4  \n");
}

// The heading names the file without sending its control bytes to the
// printer; the file listed is the one with those bytes in its name.
TEST_F(PrinterListing, TheHeadingShowsControlBytesAsQuestionMarks) {
    write_data("\x1b]0;PWNED\x07\x1b[2Jevil\xff.dat", "1 5 5\n5\n");
    testsupport::ConsoleScript script("k" + choose("*evil*") + "t1\n");
    output::print_data_file();
    // Four bytes turn into question marks: both escapes, the bell and the stray 0xff. The
    // printable rest of each sequence, such as [2J, stays.
    EXPECT_EQ(printed(), heading(path_of("?]0;PWNED??[2Jevil?.dat"), "seconds") + "1. 0, 5  \n");
}

TEST_F(PrinterListing, APrinterThatCannotBeOpenedIsReported) {
    write_data("four.dat", "4 1 4\n1\n2\n3\n4\n");
    // The directory does not exist, so the open fails with the system text that ends the expected
    // message.
    const std::string missing = path_of("no-such-dir/printer.out");
    ::setenv("KORVANE_PRINTER", missing.c_str(), 1);
    testsupport::ConsoleScript script("k" + choose("four.dat") + "t1\n");
    // The report waits for a key: without one, input ends there.
    EXPECT_THROW(output::print_data_file(), testsupport::ProgramExit);
    EXPECT_NE(script.output().find("The listing could not be printed (cannot open " + missing +
                                   ": No such file or directory).\npress any key to continue\n"),
              std::string::npos);
}

}  // namespace
