// A transform the kernel cannot run, for want of memory for its tables:
// the menus carry on with the kernel's message, as they always have; the
// command line refuses the job and writes nothing.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../transform/failing_fft_table.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;

struct KernelFailure : testing::Test {
    void SetUp() override {
        std::ofstream(dir.path / "korvane.CNF") << "0.0 1 2 10.0 6 0\n";
        std::ofstream(dir.path / "in.dat") << "4 1 4\n1\n2\n3\n4\n";
    }
    int run(std::vector<std::string> words) {
        std::vector<char*> arguments;
        for (std::string& word : words) arguments.push_back(word.data());
        return cli::run_subcommand(*cli::find_subcommand(command), arguments, (dir.path / "korvane").string());
    }
    const testsupport::TempDir dir{"korvane-cli"};
    std::string command = "forward";
};

TEST_F(KernelFailure, TheCommandLineWritesNothingAndSaysWhy) {
    const std::string in = (dir.path / "in.dat").string();
    const std::string out = (dir.path / "out.dat").string();
    for (const char* name : {"forward", "inverse", "autopower", "correlate"}) {
        SCOPED_TRACE(name);
        command = name;
        testing::internal::CaptureStderr();
        int status = 0;
        {
            const transform_test::FailingFftTable failing(1);
            status = run({in, "-o", out});
        }
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1);
        EXPECT_EQ(errors, "korvane " + command + ": malloc() error in fft function\n");
        EXPECT_FALSE(fs::exists(out));
    }
    command = "forward";
    EXPECT_EQ(run({in, "-o", out}), 0);  // the heap back, the same job runs
    EXPECT_TRUE(fs::exists(out));
}

}  // namespace
