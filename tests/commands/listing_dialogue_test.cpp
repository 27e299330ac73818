#include "output/printer_listing.h"
#include "commands/listing_dialogue.h"

#include <gtest/gtest.h>

#include "support/command_fixture.h"
#include "support/console_script.h"

namespace {

using testsupport::CommandTest;

using PrinterListing = CommandTest;

// Any key, the file, then the domain answer and the number lines.
std::string heading(const std::string& path, const char* format) {
    return "DATAFILE: " + path + "\n\nData in (" + format + ", magnitude) format\n";
}

// The axis runs by the domain, the frequency layout and the Nyquist
// frequency or sampling rate; the values have the options' precision.
TEST_F(PrinterListing, EveryPointWithItsAxisValue) {
    struct Case {
        const char* name;
        const char* file;
        const char* text;
        std::int16_t layout;
        std::int16_t precision;
        const char* answers;  // after the file: the domain, the rate
        const char* domain;   // in the heading
        const char* rows;
    };
    const char* const nyquist = "Enter the Nyquist frequency for the data set\n";
    const char* const rate = "Enter the sampling rate in seconds\n";
    const Case cases[] = {
        {"both halves", "four.dat", "4 1 4\n1\n2\n3\n4\n", 1, 6, "\r100\n", "frequency",
         "1. -100, 1  2. -50, 2  3. 0, 3  \n4. 50, 4  \n"},
        {"positive half", "four.dat", "4 1 4\n1\n2\n3\n4\n", 2, 6, "f100\n", "frequency",
         "1. 0, 1  2. 25, 2  3. 50, 3  \n4. 75, 4  \n"},
        {"one point at frequency 0", "one.dat", "1 5 5\n5\n", 1, 6, "\r100\n", "frequency",
         "1. 0, 5  \n"},
        // The zero-fill notice takes a key of its own; the zeros are listed.
        {"time, zero-filled", "five.dat", "5 1 5\n1\n2\n3\n4\n5\n", 1, 6, "kt0.5\n", "seconds",
         "1. 0, 1  2. 0.5, 2  3. 1, 3  \n4. 1.5, 4  5. 2, 5  6. 2.5, 0  \n7. 3, 0  8. 3.5, 0  \n"},
        {"precision 3", "two.dat", "2 0 1\n0.123456789\n1e-7\n", 1, 3, "T0.3333333\n", "seconds",
         "1. 0, 0.123  2. 0.333, 1e-07  \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::printer_close();
        std::filesystem::remove(printer_path());
        write_text(c.file, c.text);
        settings::options.freq_layout = testsupport::layout_of(c.layout);
        settings::options.precision = c.precision;
        testsupport::ConsoleScript script("k" + choose(c.file) + c.answers);
        commands::print_data_file(settings::options);
        EXPECT_EQ(printed(), heading(path_of(c.file), c.domain) + c.rows);
        const std::string out = script.output();
        EXPECT_NE(out.find("First, select the data file for printing.  Press any key to continue.\n"),
                  std::string::npos);
        EXPECT_NE(out.find("Is this a time domain or a frequency domain file (t/F)?\n"),
                  std::string::npos);
        EXPECT_NE(out.find(std::string(c.domain) == "seconds" ? rate : nyquist), std::string::npos);
    }
}

TEST_F(PrinterListing, UnusableNumbersAreReadAgainSilently) {
    write_text("four.dat", "4 1 4\n1\n2\n3\n4\n");
    const std::string bad_lines = "0\n-1\nabc\ninf\n-inf\nnan\n1e999\n";
    {
        // Without a good line the command is still waiting when input ends.
        testsupport::ConsoleScript script("k" + choose("four.dat") + "t" + bad_lines);
        EXPECT_THROW(commands::print_data_file(settings::options), testsupport::ProgramExit);
        const std::string out = script.output();
        const std::string prompt = "Enter the sampling rate in seconds\n";
        ASSERT_NE(out.find(prompt), std::string::npos);
        EXPECT_EQ(out.find(prompt), out.rfind(prompt));  // asked once
        EXPECT_EQ(out.find("Not a valid entry"), std::string::npos);
        EXPECT_EQ(printed(), "");
    }
    platform::printer_close();
    testsupport::ConsoleScript script("k" + choose("four.dat") + "t" + bad_lines + "2\n");
    commands::print_data_file(settings::options);
    EXPECT_EQ(printed(), heading(path_of("four.dat"), "seconds") +
                             "1. 0, 1  2. 2, 2  3. 4, 3  \n4. 6, 4  \n");
}

TEST_F(PrinterListing, AbortQuestionAfterQuit) {
    write_text("four.dat", "4 1 4\n1\n2\n3\n4\n");
    const std::string to_quit = dir_.string() + "\nfour.dat\n\x04\r";
    {
        testsupport::ConsoleScript script("k" + to_quit + "y");
        commands::print_data_file(settings::options);
        EXPECT_NE(script.output().find(
                      "Do you want to abort this function and return to the main menu (y/N)?\n"),
                  std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(printer_path()));
    }
    // Enter declines: the dialogue opens again, and the file is listed.
    testsupport::ConsoleScript script("k" + to_quit + "\r" + "\n\n\x02\r" + "t1\n");
    commands::print_data_file(settings::options);
    EXPECT_EQ(printed(), heading(path_of("four.dat"), "seconds") +
                             "1. 0, 1  2. 1, 2  3. 2, 3  \n4. 3, 4  \n");
}

// The heading names the file without sending its control bytes to the
// printer; every other byte, UTF-8 or not, passes as it is. The file listed
// is the one with those bytes in its name.
TEST_F(PrinterListing, TheHeadingShowsControlBytesAsQuestionMarks) {
    write_text("\x1b]0;PWNED\x07\x1b[2Jevil\x7f\xff\xc3\xa9.dat", "1 5 5\n5\n");
    testsupport::ConsoleScript script("k" + choose("*evil*") + "t1\n");
    commands::print_data_file(settings::options);
    EXPECT_EQ(printed(), heading(path_of("?]0;PWNED??[2Jevil?\xff\xc3\xa9.dat"), "seconds") + "1. 0, 5  \n");
}

TEST_F(PrinterListing, APrinterThatCannotBeOpenedIsReported) {
    write_text("four.dat", "4 1 4\n1\n2\n3\n4\n");
    const std::string missing = path_of("no-such-dir/printer.out");
    ::setenv("KORVANE_PRINTER", missing.c_str(), 1);
    testsupport::ConsoleScript script("k" + choose("four.dat") + "t1\n");
    // The report waits for a key: without one, input ends there.
    EXPECT_THROW(commands::print_data_file(settings::options), testsupport::ProgramExit);
    EXPECT_NE(script.output().find("The listing could not be printed.\nReason: cannot open " + missing +
                                   ": No such file or directory.\npress any key to continue\n"),
              std::string::npos);
}

}  // namespace
