// The rows of the subcommands: every command korvane --help lists is found
// by its name, each row's flags are its own and distinct, and its help
// lists every one of them, as the completion reads them.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

std::vector<std::string> listed_commands() {
    std::vector<std::string> names;
    std::istringstream lines(cli::subcommand_list());
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        names.push_back(name);
    }
    return names;
}

TEST(SubcommandRows, EveryListedCommandIsARowWithDistinctFlagsInItsHelp) {
    const std::vector<std::string> names = listed_commands();
    ASSERT_GE(names.size(), 13u);
    std::set<std::string> seen;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(seen.insert(name).second) << "listed twice";
        const cli::Subcommand* command = cli::find_subcommand(name);
        ASSERT_NE(command, nullptr);
        EXPECT_NE(command->run, nullptr);
        const std::string help = cli::command_help(*command, settings::Options{}, "");
        std::set<std::string_view> flags;
        for (const cli::Flag& flag : command->flags) {
            EXPECT_TRUE(flags.insert(flag.name).second) << flag.name << " twice";
            EXPECT_NE(flag.name, "--output");  // every writer has -o without naming it
            EXPECT_NE(flag.name, "--help");
            EXPECT_NE(flag.apply, nullptr) << flag.name;
            EXPECT_FALSE(flag.help.empty()) << flag.name;
            EXPECT_NE(help.find("\n  " + std::string(flag.name)), std::string::npos) << flag.name;
        }
        EXPECT_EQ(help.find("-o, --output") != std::string::npos, command->max_outputs > 0);
    }
    EXPECT_EQ(cli::find_subcommand("no-such-command"), nullptr);
}

// A flag takes its row's value only: one command's flag is unknown to
// another, with the usage status.
TEST(SubcommandRows, AFlagOfAnotherCommandIsUnknown) {
    const cli::Subcommand* list = cli::find_subcommand("list");
    ASSERT_NE(list, nullptr);
    std::string in = "x.dat", flag = "--window", value = "hann";
    std::vector<char*> arguments{in.data(), flag.data(), value.data()};
    bool help = false;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cli::parse_job(*list, arguments, settings::Options{}, help).has_value());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "korvane list: unknown flag '--window'\n");
    const cli::Subcommand* forward = cli::find_subcommand("forward");
    ASSERT_NE(forward, nullptr);
    const std::optional<cli::Job> job = cli::parse_job(*forward, arguments, settings::Options{}, help);
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->preparation.window, transform::Window::hann);
    EXPECT_EQ(job->inputs, std::vector<std::string>{"x.dat"});
}

}  // namespace
