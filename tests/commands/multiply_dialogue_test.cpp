#include "transform/multiply.h"
#include "commands/multiply_dialogue.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/command_fixture.h"
#include "platform/safe_file.h"
#include "support/console_script.h"

namespace {

using testsupport::count_of;
using testsupport::read_text;

class Multiply : public testsupport::CommandTest {
protected:
    std::string out_name(const std::string& name) const { return path(name).string() + "\n"; }
    // The whole command: two file dialogues, then the output name.
    std::string run(const std::string& first, const std::string& second, const std::string& keys_after) {
        testsupport::ConsoleScript script(pick(first) + pick(second) + keys_after);
        commands::multiply_command();
        return script.output();
    }
};

TEST_F(Multiply, ProductsWithTheHeaderInSixDecimals) {
    write_text("a.dat", "3 1 3\n1\n2\n3\n");
    write_text("b.dat", "3 -5 6\n4\n-5\n6\n");
    const std::string out = run("a.dat", "b.dat", out_name("p.dat"));
    EXPECT_NE(out.find("Enter filespec for output file\n"), std::string::npos);
    EXPECT_EQ(read_text(path("p.dat")), "3 -10.000000 18.000000\n4.000000\n-10.000000\n18.000000\n");
}

// No zero fill, and the input headers' minimum and maximum play no part.
TEST_F(Multiply, CountsThatAreNotPowersOfTwoAndWrongHeaderRanges) {
    std::string a = "100 -999 999\n", b = "100 0 0\n";
    for (int i = 0; i < 100; ++i) a += std::to_string(i) + "\n", b += "2\n";
    write_text("a.dat", a);
    write_text("b.dat", b);
    const std::string out = run("a.dat", "b.dat", out_name("p.dat"));
    EXPECT_EQ(out.find("zero-fill"), std::string::npos);
    const auto p = testsupport::read_data_file(path("p.dat"));
    EXPECT_EQ(p.count, 100);
    EXPECT_EQ(p.minimum, 0.0);
    EXPECT_EQ(p.maximum, 198.0);
    EXPECT_EQ(p.values.size(), 100u);
}

TEST_F(Multiply, DifferentSizesAreRefusedBeforeTheNameIsAsked) {
    write_text("a.dat", "128 0 0\n");
    write_text("b.dat", "100 0 0\n");
    const std::string out = run("a.dat", "b.dat", " " + out_name("p.dat"));
    EXPECT_NE(out.find("Different size input files.  Exiting routine.\nPress any key to continue...\n"),
              std::string::npos);
    EXPECT_EQ(out.find("Enter filespec"), std::string::npos);
    EXPECT_FALSE(exists("p.dat"));
}

// A file that runs short repeats its last value; one with no value at all gives 0.0.
TEST_F(Multiply, AShortFileReusesItsLastValue) {
    write_text("a.dat", "4 0 0\n1\n2\n3\n4\n");
    write_text("b.dat", "4 0 0\n10\n20\n30\n");
    write_text("empty.dat", "4 0 0\nnot a number\n");
    run("a.dat", "b.dat", out_name("p.dat"));
    EXPECT_EQ(read_text(path("p.dat")),
              "4 10.000000 120.000000\n10.000000\n40.000000\n90.000000\n120.000000\n");
    run("a.dat", "empty.dat", out_name("q.dat"));
    EXPECT_EQ(read_text(path("q.dat")), "4 0.000000 0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n");
}

TEST_F(Multiply, CountsOutsideOneTo8191AreRefused) {
    for (const char* header : {"0 0 0\n", "-3 0 0\n", "8192 0 0\n"}) {
        SCOPED_TRACE(header);
        write_text("a.dat", header);
        write_text("b.dat", header);
        const std::string out = run("a.dat", "b.dat", " ");
        EXPECT_NE(out.find("only 1 to 8191 can be multiplied.  Exiting routine.\n"
                           "Press any key to continue...\n"),
                  std::string::npos);
        EXPECT_EQ(out.find("Enter filespec"), std::string::npos);
    }
    write_text("a.dat", "8191 0 0\n1\n");
    write_text("b.dat", "8191 0 0\n2\n");
    run("a.dat", "b.dat", out_name("p.dat"));
    EXPECT_EQ(testsupport::read_data_file(path("p.dat")).count, 8191);
}

TEST_F(Multiply, UnreadableCountIsRefused) {
    write_text("a.dat", "lots of points\n");
    write_text("b.dat", "3 0 0\n1\n2\n3\n");
    const std::string out = run("a.dat", "b.dat", " ");
    EXPECT_NE(out.find("A data file does not begin with a number of points.  Exiting routine.\n"),
              std::string::npos);
}

// Anything but a regular file is refused at once, a FIFO with no writer
// too, with the reason.
TEST_F(Multiply, InputThatCannotBeOpened) {
    write_text("a.dat", "1 0 0\n2\n");
    ASSERT_EQ(mkfifo(path("fifo.dat").c_str(), 0600), 0);
    std::filesystem::create_directory(path("dir.dat"));
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case& c : {Case{"missing.dat", "No such file or directory"},
                          Case{"fifo.dat", "not a regular file"}, Case{"dir.dat", "Is a directory"}}) {
        for (bool first : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (first ? " first" : " second"));
            testsupport::ConsoleScript script(" ");
            const std::string bad = path(c.name).string();
            const std::string good = path("a.dat").string();
            commands::data_multiply(first ? bad : good, first ? good : bad);
            EXPECT_EQ(script.output(), "Error opening data file.  Exiting routine.\nReason: " + bad + ": " +
                                           c.reason + ".\nPress any key to continue...\n");
        }
    }
}

// An empty name or a bad path is the only way out at the name prompt.
TEST_F(Multiply, OutputThatCannotBeOpened) {
    write_text("a.dat", "1 0 0\n2\n");
    struct Case {
        std::string name;
        std::string reason;  // the line between the message and the key line
    };
    const std::string bad = path("no/such/dir/p.dat").string();
    for (const Case& c : {Case{"", ""}, Case{bad, "Reason: " + bad + ": No such file or directory.\n"}}) {
        const std::string out = run("a.dat", "a.dat", c.name + "\n" + " ");
        EXPECT_NE(out.find("Error opening output file.  Exiting routine.\n" + c.reason +
                           "Press any key to continue...\n"),
                  std::string::npos)
            << out;
    }
}

// A failed write is reported and leaves the old product file as it was.
TEST_F(Multiply, FailedWriteKeepsTheOldFileWhole) {
    write_text("a.dat", "2 0 0\n2\n3\n");
    write_text("p.dat", "old product\n");
    platform::inject_write_failure(platform::WriteStep::write, ENOSPC);
    const std::string out = run("a.dat", "a.dat", out_name("p.dat") + " ");
    platform::inject_write_failure(platform::WriteStep::none, 0);
    EXPECT_NE(out.find("Error writing output file.  Exiting routine.\nReason: " + path("p.dat").string() +
                       ": No space left on device.\nPress any key to continue...\n"),
              std::string::npos);
    EXPECT_EQ(read_text(path("p.dat")), "old product\n");
}

// The name in the message is shown, not sent: bytes that are not UTF-8
// appear as '?'; the file tried is the one typed.
TEST_F(Multiply, AFailedWriteShowsTheNameSafely) {
    write_text("a.dat", "2 0 0\n2\n3\n");
    platform::inject_write_failure(platform::WriteStep::write, ENOSPC);
    const std::string out = run("a.dat", "a.dat", out_name("p\xff\xfe.dat") + " ");
    platform::inject_write_failure(platform::WriteStep::none, 0);
    EXPECT_NE(out.find("Reason: " + path("p??.dat").string() + ": "), std::string::npos);
    EXPECT_EQ(out.find('\xff'), std::string::npos);
}

// An existing file is replaced without a question.
TEST_F(Multiply, ExistingOutputIsReplaced) {
    write_text("a.dat", "1 0 0\n3\n");
    write_text("p.dat", "old product\n");
    const std::string out = run("a.dat", "a.dat", out_name("p.dat"));
    EXPECT_EQ(out.find("WARNING"), std::string::npos);
    EXPECT_EQ(read_text(path("p.dat")), "1 9.000000 9.000000\n9.000000\n");
}

TEST_F(Multiply, QuitAtEitherFileAndYesReturnsWithoutOpeningAnything) {
    write_text("a.dat", "1 0 0\n3\n");
    for (bool at_first : {true, false}) {
        testsupport::ConsoleScript script(at_first ? quit() + "n" + quit() + "y"
                                                   : pick("a.dat") + quit() + "y");
        commands::multiply_command();
        const std::string out = script.output();
        EXPECT_EQ(count_of(out, "Do you want to abort this function and return to the main menu (y/N)?\n"),
                  at_first ? 2u : 1u);
        EXPECT_EQ(out.find("Enter filespec"), std::string::npos);
    }
}

}  // namespace
