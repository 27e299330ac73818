// The README's sessions run as written: every "$ " command in them, run by
// bash in a copy of the repository's korvane.cnf and examples/ with an
// empty home, exits 0 (or with the status the session echoes next) and
// prints what the README shows after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/korvane.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct SessionCommand {
    std::string text;                 // what follows "$ ", continuation lines joined
    std::vector<std::string> output;  // the lines shown after it
    bool output_described = false;    // "(...)": shown in words, not compared
};

struct Session {
    std::string heading;  // the section it stands in, for a failure message
    int line = 0;         // its first line in the README
    std::vector<SessionCommand> commands;
};

bool indented(const std::string& line) { return line.starts_with("    "); }

std::vector<Session> sessions_of(const std::vector<std::string>& lines) {
    std::vector<Session> sessions;
    std::string heading;
    bool in_block = false;
    bool in_session = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with("#")) heading = line;
        // A blank line inside a block (one in a command's output) belongs
        // to it when the block goes on after it.
        const bool blank_in_block =
            line.empty() && in_block && i + 1 < lines.size() && indented(lines[i + 1]);
        if (!indented(line) && !blank_in_block) {
            if (!line.empty()) in_block = false;
            continue;
        }
        const std::string body = blank_in_block ? std::string() : line.substr(4);
        if (!in_block) {
            in_block = true;
            in_session = body.starts_with("$ ");  // else an example, not a session
            if (in_session) sessions.push_back({heading, static_cast<int>(i + 1), {}});
        }
        if (!in_session) continue;
        Session& session = sessions.back();
        if (body.starts_with("$ ")) {
            SessionCommand command{body.substr(2), {}, false};
            while (command.text.ends_with("\\") && i + 1 < lines.size()) command.text += "\n" + lines[++i];
            session.commands.push_back(command);
        } else if (!session.commands.empty()) {
            SessionCommand& command = session.commands.back();
            if (body.starts_with("(") && body.ends_with(")")) command.output_described = true;
            command.output.push_back(body);
        }
    }
    return sessions;
}

// Only blocks that start with "$ " are sessions; an indented block that
// does not (a shell example with names of one's own) is left alone.
std::vector<Session> readme_sessions() {
    std::ifstream in(source_path("README.md"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return sessions_of(lines);
}

// Each command's output and status go to files of `results`; `$?` after a
// command is still its own status, so that the session's "echo $?" works.
std::string script_of(const Session& session, const fs::path& results) {
    std::string script = "export PATH='" + fs::path(KORVANE_BINARY).parent_path().string() + "':\"$PATH\"\n";
    for (std::size_t i = 0; i < session.commands.size(); ++i) {
        const std::string out = (results / ("out." + std::to_string(i))).string();
        const std::string status = (results / ("status." + std::to_string(i))).string();
        script += "{ " + session.commands[i].text + "\n} >'" + out + "' 2>&1 </dev/null; __s=$?; echo $__s >'" +
                  status + "'; (exit $__s)\n";
    }
    return script;
}

// Lines without their trailing blanks (which a README cannot show), each
// ended by a line feed.
std::string without_trailing_blanks(const std::vector<std::string>& lines) {
    std::string text;
    for (std::string line : lines) {
        while (line.ends_with(' ')) line.pop_back();
        text += line + "\n";
    }
    return text;
}

TEST(ReadmeSessions, EveryCommandRunsAsWritten) {
    const std::vector<Session> sessions = readme_sessions();
    ASSERT_GE(sessions.size(), 4u) << "the README's sessions were not found";
    // A checked-out repository as a newcomer has it: korvane.cnf at the top,
    // examples/ beside it, nothing in the home directory. The sessions run
    // in the README's order, each from the top, as a reader runs them.
    TempDir top = make_work_dir(read_file(source_path("korvane.cnf")));
    fs::copy(source_path("examples"), top.path / "examples", fs::copy_options::recursive);
    TempDir home;
    for (const Session& session : sessions) {
        SCOPED_TRACE("README.md:" + std::to_string(session.line) + " (" + session.heading + ")");
        TempDir results;
        ScriptOptions options;
        options.argv = {"/bin/bash", "-c", script_of(session, results.path)};
        options.working_directory = top.path.string();
        options.env = {{"HOME", home.path.string()}, {"XDG_CONFIG_HOME", home.path.string() + "/.config"}};
        options.timeout = std::chrono::milliseconds(60000);
        const ScriptResult r = run_script(options);
        ASSERT_FALSE(r.timed_out);
        for (std::size_t i = 0; i < session.commands.size(); ++i) {
            const SessionCommand& command = session.commands[i];
            SCOPED_TRACE("$ " + command.text);
            const fs::path status_file = results.path / ("status." + std::to_string(i));
            ASSERT_TRUE(fs::exists(status_file)) << "the session stopped before this command\n" << r.err;
            const bool status_shown = i + 1 < session.commands.size() && session.commands[i + 1].text == "echo $?";
            if (!status_shown) {
                EXPECT_EQ(read_file(status_file), "0\n");
            }
            if (!command.output_described) {
                const std::string out = read_file(results.path / ("out." + std::to_string(i)));
                EXPECT_EQ(without_trailing_blanks(lines_of(out)), without_trailing_blanks(command.output));
            }
        }
    }
}

// The reading of a session itself: continuation lines, shown output (a
// blank line in it), a described output, and an example block that is not
// a session.
TEST(ReadmeSessions, SessionsAreReadFromIndentedBlocksStartingWithADollar) {
    const std::vector<Session> sessions = sessions_of({
        "## A",
        "",
        "    $ one \\",
        "          two",
        "    out 1",
        "    $ three",
        "    (a picture)",
        "",
        "    shown after a blank line",
        "",
        "An example:",
        "",
        "    korvane forward mine.dat",
        "",
        "## B",
        "    $ four",
    });
    ASSERT_EQ(sessions.size(), 2u);
    ASSERT_EQ(sessions[0].commands.size(), 2u);
    EXPECT_EQ(sessions[0].commands[0].text, "one \\\n          two");
    EXPECT_EQ(sessions[0].commands[0].output, std::vector<std::string>{"out 1"});
    EXPECT_TRUE(sessions[0].commands[1].output_described);
    EXPECT_EQ(sessions[0].commands[1].output, (std::vector<std::string>{"(a picture)", "", "shown after a blank line"}));
    EXPECT_EQ(sessions[1].heading, "## B");
    EXPECT_EQ(sessions[1].commands[0].text, "four");
}

}  // namespace
}  // namespace e2e
