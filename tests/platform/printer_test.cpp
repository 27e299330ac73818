#include "platform/printer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/console_script.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_output_file;

class Printer : public ::testing::Test {
protected:
    void SetUp() override { platform::printer_close(); }
    void TearDown() override {
        platform::printer_close();
        ::unsetenv("KORVANE_PRINTER");
    }
    void target(const std::string& setting) { ::setenv("KORVANE_PRINTER", setting.c_str(), 1); }

    const testsupport::TempDir temp_{"korvane-printer"};
    const fs::path dir_ = temp_.path;
};

TEST_F(Printer, AppendsBytesUnchangedToAFile) {
    const fs::path file = dir_ / "listing.txt";
    std::ofstream(file, std::ios::binary) << "old\n";
    target(file.string());

    platform::printer_print("DATAFILE: %s\n\n", "a.dat");
    platform::printer_print("%d. %.*g  \r\x1b", 1, 6, -100.0);
    EXPECT_TRUE(platform::printer_flush()) << platform::printer_error();
    EXPECT_EQ(platform::printer_error(), "");
    // The file is not held between jobs: the next one appends again.
    platform::printer_print("next\n");
    EXPECT_TRUE(platform::printer_flush());

    EXPECT_EQ(read_output_file(file), "old\nDATAFILE: a.dat\n\n1. -100  \r\x1bnext\n");
}

TEST_F(Printer, DefaultsToKorvanePrnInTheCurrentDirectory) {
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    for (const char* setting : {"unset", ""}) {
        if (std::string(setting) == "unset") {
            ::unsetenv("KORVANE_PRINTER");
        } else {
            target(setting);
        }
        platform::printer_print("x");
        EXPECT_TRUE(platform::printer_flush());
    }
    fs::current_path(before);
    EXPECT_EQ(read_output_file(dir_ / "korvane.prn"), "xx");
}

TEST_F(Printer, ReportsAPrinterThatCannotBeOpenedAndRecovers) {
    const fs::path missing = dir_ / "no-such-dir" / "out.prn";
    target(missing.string());
    platform::printer_print("lost\n");
    platform::printer_print("lost too\n");
    EXPECT_FALSE(platform::printer_flush());
    EXPECT_NE(platform::printer_error().find(missing.string()), std::string::npos);
    EXPECT_NE(platform::printer_error().find("No such file or directory"), std::string::npos);

    // The next job tries again.
    fs::create_directories(missing.parent_path());
    platform::printer_print("kept\n");
    EXPECT_TRUE(platform::printer_flush());
    EXPECT_EQ(platform::printer_error(), "");
    EXPECT_EQ(read_output_file(missing), "kept\n");
}

TEST_F(Printer, PipesEachJobToTheCommand) {
    const fs::path file = dir_ / "spooled.txt";
    target("|cat >> '" + file.string() + "'");
    platform::printer_print("first job\n");
    ASSERT_TRUE(platform::printer_flush()) << platform::printer_error();
    // The command has been waited for: its output is complete.
    EXPECT_EQ(read_output_file(file), "first job\n");
    platform::printer_print("second job\n");
    ASSERT_TRUE(platform::printer_flush());
    EXPECT_EQ(read_output_file(file), "first job\nsecond job\n");
}

// The command's own exit status is the reason, also when it stopped
// reading first (which a write sees as a broken pipe).
TEST_F(Printer, ReportsAFailingCommandByItsStatus) {
    const std::string line(1000, 'x');
    struct Case {
        const char* command;
        int lines;
        const char* reason;
    };
    const Case cases[] = {
        {"|exit 3", 200, "the command exited with status 3"},
        {"|false", 1, "the command exited with status 1"},
        {"|read line; exit 4", 1, "the command exited with status 4"},
        {"|kill -9 $$", 200, "the command ended on signal 9"},
    };
    for (const Case& c : cases) {
        target(c.command);
        for (int i = 0; i < c.lines; ++i) platform::printer_print("%s\n", line.c_str());
        EXPECT_FALSE(platform::printer_flush()) << c.command;
        EXPECT_EQ(platform::printer_error(), c.reason) << c.command;
    }
}

// Nothing freezes: a command that never reads and never ends, with a short
// or a long listing, and a FIFO nobody reads, are reported within seconds.
TEST_F(Printer, AStuckPrinterIsReportedWithinSeconds) {
    const fs::path fifo = dir_ / "printer.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string line(1000, 'x');
    struct Case {
        std::string setting;
        int lines;
        bool fifo_held_open;  // by a reader that never reads
        std::string reason;
    };
    const Case cases[] = {
        {"|exec sleep 20 >/dev/null 2>&1", 1, false, "the command did not end within 5 seconds"},
        {"|exec sleep 20 >/dev/null 2>&1", 300, false, "the command stalled and was stopped"},
        {fifo.string(), 1, false, "cannot open " + fifo.string() + ": No such device or address"},
        {fifo.string(), 300, true, "the printer took nothing for 5 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const int reader = c.fifo_held_open ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        target(c.setting);
        for (int i = 0; i < c.lines; ++i) platform::printer_print("%s\n", line.c_str());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(platform::printer_flush());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
        EXPECT_EQ(platform::printer_error(), c.reason);
        if (reader >= 0) ::close(reader);
    }
}

// A command that hands its input to a process in a session of its own and
// exits: stopping the command's process group cannot stop that process, and
// the report says so instead of claiming the command was stopped.
TEST_F(Printer, AStallHeldByAProcessOutsideTheCommandIsReportedAsSuch) {
    const fs::path pid_file = dir_ / "holder.pid";
    target("|exec 3<&0; setsid sh -c 'echo $$ > \"" + pid_file.string() +
           "\"; exec sleep 30' <&3 3<&- >/dev/null 2>&1 & exit 0");
    const std::string line(1000, 'x');
    for (int i = 0; i < 300; ++i) platform::printer_print("%s\n", line.c_str());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform::printer_flush());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));
    EXPECT_EQ(platform::printer_error(), "the command stalled; a process it started still holds the listing");
    std::ifstream pid_text(pid_file);
    pid_t holder = 0;
    ASSERT_TRUE(pid_text >> holder) << "the holding process never started";
    EXPECT_EQ(::kill(holder, SIGKILL), 0) << "the holding process was no longer there";
}

// A command that cannot be started is named with its control bytes masked,
// so that the message cannot drive the terminal.
TEST_F(Printer, ACommandThatCannotStartIsNamedWithItsControlBytesMasked) {
    // One argument longer than the kernel takes (128 KB) cannot be passed to
    // the shell.
    const std::string command = "\x1b]0;title\x07\x1b[2J" + std::string(200000, 'x');
    target("|" + command);
    platform::printer_print("lost\n");
    EXPECT_FALSE(platform::printer_flush());
    const std::string reason = platform::printer_error();
    EXPECT_EQ(reason.find('\x1b'), std::string::npos);
    EXPECT_EQ(reason.find('\x07'), std::string::npos);
    EXPECT_TRUE(reason.starts_with("cannot start ?]0;title??[2Jxxx")) << reason.substr(0, 80);
    EXPECT_TRUE(reason.ends_with("x: Argument list too long")) << reason.substr(reason.size() - 80);
}

}  // namespace
