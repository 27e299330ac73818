// The command line's outputs under attack and bad luck: links planted in a
// shared directory, signals in the middle of a write, and a standard output
// that is full, closed or non-blocking. Whatever happens, an old output is
// either kept whole or replaced whole, and nothing half-written is left.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/korvane.h"
#include "support/plain_user.h"
#include "support/text_count.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* old_text = "1 7 7\n7\n";

// Every command that writes a file: its arguments before the output's
// flag, and that flag.
struct Writer {
    const char* name;
    std::vector<std::string> arguments;
    const char* output_flag = "-o";
};

const Writer writers[] = {
    {"forward", {"forward", "sine.dat"}},
    {"export", {"export", "sine.dat"}},
    {"hpgl", {"hpgl", "--line", "sine.dat"}},
    {"import", {"import", "column.csv"}},
    {"multiply", {"multiply", "sine.dat", "sine.dat"}},
    {"list", {"list", "--interval", "1", "sine.dat"}},
    {"lowpass", {"lowpass", "--rate", "100", "--cutoff", "10", "--rolloff", "2", "sine.dat"}},
    {"chart_png", {"chart", "--line", "sine.dat"}, "--png"},
};

std::vector<std::string> writing(const Writer& writer, const std::string& output) {
    std::vector<std::string> arguments = writer.arguments;
    arguments.push_back(writer.output_flag);
    arguments.push_back(output);
    return arguments;
}

TempDir writers_dir() {
    TempDir dir = make_work_dir(standard_cnf, examples({"sine.dat"}));
    write_file(dir, "column.csv", "1\n2\n3\n4\n");
    return dir;
}

// korvane started with `arguments` and left running; its standard streams
// are /dev/null, or standard output `out`, standard error `err` and
// standard input `in` where they are not -1.
pid_t start_command(const TempDir& dir, const std::vector<std::string>& arguments, const EnvAdditions& env,
                    int out = -1, int err = -1, int in = -1) {
    std::vector<std::string> argv{KORVANE_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildLaunch launch = make_child_launch(std::move(argv), env, dir.path.string());
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(in >= 0 ? in : null, STDIN_FILENO);
        ::dup2(out >= 0 ? out : null, STDOUT_FILENO);
        ::dup2(err >= 0 ? err : null, STDERR_FILENO);
        exec_child(launch);
    }
    return pid;
}

// Its exit status (128 + signal), or -1 after killing it when it is still
// running after `limit`.
int wait_for_exit(pid_t pid, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return decode_wait_status(status);
        std::this_thread::sleep_for(5ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

bool wait_for_file(const fs::path& path, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

// A data file of `count` points, enough text to fill a pipe several times.
void write_long_data_file(const TempDir& dir, const std::string& name, std::size_t count) {
    std::string text = std::to_string(count) + " -1 1\n";
    for (std::size_t i = 0; i < count; ++i) text += std::to_string(static_cast<double>(i % 200) / 100.0 - 1.0) + "\n";
    write_file(dir, name, text);
}

// ---------------------------------------------------------------------------
// A signal in the middle of a write.

struct SignalCase {
    Writer writer;
    int signal_number;
    bool unnamed;  // the file system makes unnamed files (O_TMPFILE)
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.writer.name << " " << strsignal(c.signal_number); }

// Every signal that ends the program; SIGPIPE is ignored instead, so that
// a closed pipe is an error a write reports.
const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, SIGXCPU, SIGXFSZ, SIGKILL};

std::vector<SignalCase> signal_cases() {
    std::vector<SignalCase> cases;
    for (const Writer& writer : writers) {
        for (int signal_number : ending_signals) {
            cases.push_back({writer, signal_number, true});
            // Without unnamed files the temporary file has a name, which
            // only a caught signal can remove.
            if (signal_number != SIGKILL) cases.push_back({writer, signal_number, false});
        }
    }
    return cases;
}

class SignalMidWrite : public testing::TestWithParam<SignalCase> {};

// The disk hangs in the write; the signal comes. The old output stays as it
// was and nothing else is left beside it.
TEST_P(SignalMidWrite, LeavesTheOldOutputAndNoTemporaryFile) {
    const SignalCase& c = GetParam();
    TempDir dir = writers_dir();
    fs::create_directory(dir.path / "out");
    write_file(dir, "out/old.out", old_text);
    EnvAdditions env = full_file_system(dir.path / "out", c.unnamed ? "stall" : "stall,notmpfile", 0);
    env.emplace_back("FAIL_WRITE_STALLED", (dir.path / "stalled").string());
    const pid_t pid = start_command(dir, writing(c.writer, "out/old.out"), env);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_for_file(dir.path / "stalled")) << "the write never began";
    if (!c.unnamed) {
        EXPECT_EQ(names_in(dir.path / "out").size(), 2u) << "the shim did not take unnamed files away";
    }
    ASSERT_EQ(::kill(pid, c.signal_number), 0);
    int expected = c.signal_number;
    if (c.signal_number == SIGPIPE) {
        // Ignored: still writing a moment later, and SIGTERM then ends it.
        int status = 0;
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "SIGPIPE ended the program";
        expected = SIGTERM;
        ASSERT_EQ(::kill(pid, expected), 0);
    }
    EXPECT_EQ(wait_for_exit(pid), 128 + expected);
    EXPECT_EQ(read_file(dir.path / "out/old.out"), old_text);
    EXPECT_EQ(names_in(dir.path / "out"), std::set<std::string>{"old.out"});
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, SignalMidWrite, testing::ValuesIn(signal_cases()),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                             std::string name = std::string(info.param.writer.name) + "_" +
                                                sigabbrev_np(info.param.signal_number);
                             return name + (info.param.unnamed ? "" : "_named");
                         });

// An output with another hard link is rewritten in place. A signal that
// comes while it is rewritten waits until the rewrite is whole; a kill
// there (the disk hangs in the rewrite) leaves the old contents beside it,
// under a hidden name, to be found.
TEST(SignalMidRewrite, LeavesTheOldContentsToBeFound) {
    TempDir dir = writers_dir();
    fs::create_directory(dir.path / "out");
    write_file(dir, "out/old.out", old_text);
    fs::create_hard_link(dir.path / "out/old.out", dir.path / "out/other.out");
    EnvAdditions env = full_file_system(dir.path / "out", "stall-linked", 0);
    env.emplace_back("FAIL_WRITE_STALLED", (dir.path / "stalled").string());
    const pid_t pid = start_command(dir, {"forward", "sine.dat", "-o", "out/old.out"}, env);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_for_file(dir.path / "stalled")) << "the rewrite never began";
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    std::this_thread::sleep_for(200ms);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0)
        << "SIGTERM cut the rewrite short: status " << decode_wait_status(status);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    EXPECT_EQ(wait_for_exit(pid), 128 + SIGKILL);
    std::vector<std::string> kept;
    for (const std::string& name : names_in(dir.path / "out")) {
        if (name != "old.out" && name != "other.out") kept.push_back(name);
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].starts_with(".old.out.") && kept[0].ends_with(".tmp")) << kept[0];
    EXPECT_EQ(read_file(dir.path / "out" / kept[0]), old_text);
}

// Parallel jobs writing one output with another hard link (rewritten in
// place) take turns: every job ends with status 0 and the output is one
// job's whole result, never a mix.
TEST(ParallelRewrites, EndAsOneJobsResult) {
    TempDir dir = writers_dir();
    constexpr int jobs = 8;
    std::vector<std::string> results;
    for (int j = 0; j < jobs; ++j) {
        // Inputs of different lengths, so that a mix also shows in the size.
        const std::string input = "in" + std::to_string(j) + ".dat";
        write_long_data_file(dir, input, 16384u << (j % 3));
        const ScriptResult alone = run_command(dir, {"forward", input});
        ASSERT_EQ(alone.status, 0) << alone.err;
        results.push_back(alone.out);
    }
    write_file(dir, "out.dat", old_text);
    fs::create_hard_link(dir.path / "out.dat", dir.path / "other.dat");
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::vector<pid_t> pids;
        for (int j = 0; j < jobs; ++j) {
            pids.push_back(start_command(dir, {"forward", "in" + std::to_string(j) + ".dat", "-o", "out.dat"}, {}));
        }
        for (pid_t pid : pids) EXPECT_EQ(wait_for_exit(pid, 30s), 0);
        const std::string written = read_file(dir.path / "other.dat");
        EXPECT_NE(std::find(results.begin(), results.end(), written), results.end()) << "a mix of the jobs' results";
        EXPECT_EQ(names_in(dir.path).count("out.dat"), 1u);
    }
}

// ---------------------------------------------------------------------------
// A directory link planted in a sticky world-writable directory.

class PlantedDirectoryLink : public testing::TestWithParam<Writer> {};

// Another user plants shared/mdir leading to the user's own directory; the
// user's output shared/mdir/mine.dat is refused, and the user's file there
// stays as it was. The user's own link in the same place is followed.
TEST_P(PlantedDirectoryLink, IsNotFollowedByAnyWriter) {
    if (!can_run_as_plain_user()) return;
    const Writer& writer = GetParam();
    const std::optional<PlainUser> victim = plain_user("korvane-saver");
    const std::optional<PlainUser> planter = plain_user("korvane-other");
    ASSERT_TRUE(victim && planter) << "could not create the plain users korvane-saver and korvane-other";
    for (const PlainUser* link_owner : {&*planter, &*victim}) {
        const bool followed = link_owner == &*victim;
        SCOPED_TRACE(followed ? "the user's own link" : "another user's link");
        TempDir dir = writers_dir();
        ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
        give(dir.path, *victim, 0755);
        fs::create_directory(dir.path / "shared");
        ASSERT_EQ(::chmod((dir.path / "shared").c_str(), 01777), 0);
        give(write_file(dir, "mine.dat", old_text), *victim, 0600);
        fs::create_symlink("..", dir.path / "shared/mdir");
        give(dir.path / "shared/mdir", *link_owner, 0);
        const ScriptResult r = run_command_as(*victim, dir, writing(writer, "shared/mdir/mine.dat"));
        if (followed) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(read_file(dir.path / "mine.dat"), old_text);
        } else {
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_EQ(testsupport::count_of(r.err, "shared/mdir/mine.dat: Permission denied\n"), 1u) << r.err;
            EXPECT_EQ(read_file(dir.path / "mine.dat"), old_text);
        }
        struct stat info {};
        ASSERT_EQ(::stat((dir.path / "mine.dat").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_EQ(info.st_uid, victim->uid);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, PlantedDirectoryLink, testing::ValuesIn(writers),
                         [](const testing::TestParamInfo<Writer>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Standard output full, closed, or non-blocking.

std::string read_all(int fd) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

class StandardOutput : public testing::TestWithParam<const char*> {};

// /dev/full and a pipe whose reader is gone: exit 1 and one line naming
// standard output; a non-blocking pipe read slowly: every byte, exit 0.
TEST_P(StandardOutput, FullClosedOrNonBlocking) {
    const std::string command = GetParam();
    TempDir dir = writers_dir();
    write_long_data_file(dir, "long.dat", 16384);
    const std::vector<std::string> arguments =
        command == "list" ? std::vector<std::string>{"list", "--interval", "1", "long.dat"}
                          : std::vector<std::string>{command, "long.dat"};
    const ScriptResult whole = run_command(dir, arguments);
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_GT(whole.out.size(), 100000u);  // more than a pipe holds
    const fs::path err_path = dir.path / "err.txt";
    const std::string full_line = "korvane " + command + ": standard output: No space left on device\n";
    const std::string closed_line = "korvane " + command + ": standard output: Broken pipe\n";
    {
        SCOPED_TRACE("/dev/full");
        const int full = ::open("/dev/full", O_WRONLY);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const pid_t pid = start_command(dir, arguments, {}, full, err);
        ::close(full);
        ::close(err);
        EXPECT_EQ(wait_for_exit(pid), 1);
        EXPECT_EQ(read_file(err_path), full_line);
    }
    {
        SCOPED_TRACE("a closed pipe");
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ::close(ends[0]);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const pid_t pid = start_command(dir, arguments, {}, ends[1], err);
        ::close(ends[1]);
        ::close(err);
        EXPECT_EQ(wait_for_exit(pid), 1);
        EXPECT_EQ(read_file(err_path), closed_line);
    }
    {
        SCOPED_TRACE("a non-blocking pipe read slowly");
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const pid_t pid = start_command(dir, arguments, {}, ends[1], err);
        ::close(ends[1]);
        ::close(err);
        std::this_thread::sleep_for(300ms);
        const std::string got = read_all(ends[0]);
        ::close(ends[0]);
        EXPECT_EQ(wait_for_exit(pid), 0) << read_file(err_path);
        EXPECT_EQ(got.size(), whole.out.size());
        EXPECT_TRUE(got == whole.out);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, StandardOutput, testing::Values("forward", "export", "list"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// ---------------------------------------------------------------------------
// Two outputs that are one file, an output that is an input, and --help
// where it is a name.

// A directory with old.dat and sine.dat, each also under a symbolic link
// and a hard link.
TempDir linked_dir() {
    TempDir dir = writers_dir();
    write_file(dir, "old.dat", old_text);
    fs::create_symlink("old.dat", dir.path / "old_link.dat");
    fs::create_hard_link(dir.path / "old.dat", dir.path / "old_hard.dat");
    fs::create_symlink("sine.dat", dir.path / "sine_link.dat");
    fs::create_hard_link(dir.path / "sine.dat", dir.path / "sine_hard.dat");
    return dir;
}

const std::vector<std::string> lowpass_flags{"lowpass", "--rate", "100", "--cutoff", "10", "--rolloff", "2"};

std::vector<std::string> lowpass(std::vector<std::string> more) {
    std::vector<std::string> arguments = lowpass_flags;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

std::string same_outputs(const std::string& command, const std::string& first, const std::string& second) {
    return "korvane " + command + ": the outputs '" + first + "' and '" + second +
           "' are the same file: give each output a file of its own\n";
}

std::string output_is_input(const std::string& command, const std::string& output, const std::string& input) {
    return "korvane " + command + ": the output '" + output + "' is the input '" + input +
           "': give another name, or --in-place to replace the input\n";
}

class OneFileTwice : public testing::TestWithParam<RefusedCommand> {};

// A usage error, exit 2, and nothing written, removed or changed.
TEST_P(OneFileTwice, IsRefusedBeforeAnythingIsWritten) { expect_refused(linked_dir(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Outputs, OneFileTwice,
    testing::Values(
        RefusedCommand{"two_names_of_an_old_file", {"forward", "sine.dat", "-o", "old.dat", "-o", "./old.dat"}, 2,
                       same_outputs("forward", "old.dat", "./old.dat")},
        RefusedCommand{"two_names_of_a_new_file", {"forward", "sine.dat", "-o", "new.dat", "-o", "./new.dat"}, 2,
                       same_outputs("forward", "new.dat", "./new.dat")},
        RefusedCommand{"a_file_and_its_link", {"forward", "sine.dat", "-o", "old.dat", "-o", "old_link.dat"}, 2,
                       same_outputs("forward", "old.dat", "old_link.dat")},
        RefusedCommand{"a_file_and_its_hard_link", {"forward", "sine.dat", "-o", "old_hard.dat", "-o", "old.dat"},
                       2, same_outputs("forward", "old_hard.dat", "old.dat")},
        RefusedCommand{"response_twice", lowpass({"sine.dat", "--response", "r.dat", "--response", "r.dat"}), 2,
                       same_outputs("lowpass", "r.dat", "r.dat")},
        RefusedCommand{"output_and_response", lowpass({"sine.dat", "-o", "old.dat", "--response", "old_link.dat"}),
                       2, same_outputs("lowpass", "old.dat", "old_link.dat")},
        RefusedCommand{"output_is_the_input", {"forward", "sine.dat", "-o", "sine.dat"}, 2,
                       output_is_input("forward", "sine.dat", "sine.dat")},
        RefusedCommand{"output_is_the_input_through_a_link", {"export", "sine.dat", "-o", "sine_link.dat"}, 2,
                       output_is_input("export", "sine_link.dat", "sine.dat")},
        RefusedCommand{"output_is_the_input_through_a_hard_link", {"hpgl", "--line", "sine_hard.dat", "-o",
                                                                   "sine.dat"},
                       2, output_is_input("hpgl", "sine.dat", "sine_hard.dat")},
        RefusedCommand{"output_is_the_second_input", {"multiply", "sine.dat", "old.dat", "-o", "old_hard.dat"}, 2,
                       output_is_input("multiply", "old_hard.dat", "old.dat")},
        RefusedCommand{"response_is_the_input", lowpass({"sine.dat", "--response", "./sine.dat"}), 2,
                       output_is_input("lowpass", "./sine.dat", "sine.dat")},
        RefusedCommand{"png_is_the_input", {"chart", "--line", "sine.dat", "--png", "sine_link.dat"}, 2,
                       output_is_input("chart", "sine_link.dat", "sine.dat")},
        RefusedCommand{"help_after_the_operands_end", {"import", "--", "--help"}, 1,
                       "korvane import: --help: cannot be opened: No such file or directory\n"}),
    case_name<RefusedCommand>);

// --in-place lets the output replace the input; standard input redirected
// from the output is refused as a named input is; --help as a flag's value
// is the name of a file.
TEST(OneFileTwice, InPlaceReplacesTheInputAndHelpAsAValueIsAName) {
    TempDir dir = linked_dir();
    const ScriptResult in_place = run_command(dir, {"forward", "sine.dat", "-o", "sine.dat", "--in-place"});
    EXPECT_EQ(in_place.status, 0) << in_place.err;
    EXPECT_EQ(read_file(dir.path / "sine.dat").substr(0, 4), "256 ");
    EXPECT_EQ(read_file(dir.path / "sine.dat"), read_file(dir.path / "sine_hard.dat")) << "written in place";

    // Standard input redirected from the output: the same refusal.
    const int in = ::open((dir.path / "old.dat").c_str(), O_RDONLY);
    const int err = ::open((dir.path / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = start_command(dir, {"forward", "-", "-o", "old_link.dat"}, {}, -1, err, in);
    ::close(in);
    ::close(err);
    EXPECT_EQ(wait_for_exit(pid), 2);
    EXPECT_EQ(read_file(dir.path / "err.txt"),
              "korvane forward: the output 'old_link.dat' is the file on standard input: give another name, or "
              "--in-place to replace the input\n");
    EXPECT_EQ(read_file(dir.path / "old.dat"), old_text);

    const ScriptResult named = run_command(dir, {"forward", "old.dat", "-o", "--help"});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, "");
    EXPECT_TRUE(read_file(dir.path / "--help").starts_with("1 "));
}

// ---------------------------------------------------------------------------
// Results and inputs that are not finite.

class NotFinite : public testing::TestWithParam<RefusedCommand> {};

// Refused with status 1 and nothing written: no inf or nan ever reaches a
// data file, a CSV or a listing.
TEST_P(NotFinite, IsRefusedAndNothingIsWritten) {
    TempDir dir = writers_dir();
    write_file(dir, "huge.dat", "4 1e308 1e308\n1e308\n1e308\n1e308\n1e308\n");
    write_file(dir, "nan.dat", "4 0 1\nnan\n1\ninf\n0\n");
    write_file(dir, "old.dat", old_text);
    expect_refused(dir, GetParam());
}

const std::string overflow = ": the result is not finite (it overflows the largest number): nothing written\n";

INSTANTIATE_TEST_SUITE_P(
    Writers, NotFinite,
    testing::Values(
        RefusedCommand{"forward_of_1e308", {"forward", "huge.dat", "-o", "old.dat"}, 1, "korvane forward" + overflow},
        RefusedCommand{"product_of_1e308", {"multiply", "huge.dat", "huge.dat", "-o", "old.dat"}, 1,
                       "korvane multiply" + overflow},
        RefusedCommand{"autopower_of_1e308", {"autopower", "huge.dat"}, 1, "korvane autopower" + overflow},
        RefusedCommand{"export_of_nan", {"export", "nan.dat", "-o", "old.dat"}, 1,
                       "korvane export: nan.dat holds a value that is not finite (inf or nan): nothing written\n"},
        RefusedCommand{"listing_of_nan", {"list", "--interval", "1", "nan.dat", "-o", "old.dat"}, 1,
                       "korvane list: nan.dat holds a value that is not finite (inf or nan): nothing written\n"},
        RefusedCommand{"export_axis_past_the_largest_number", {"export", "sine.dat", "--interval", "1e308"}, 1,
                       "korvane export: the axis of 256 points goes past the largest number at that spacing: "
                       "nothing written\n"},
        RefusedCommand{"listing_axis_past_the_largest_number",
                       {"list", "sine.dat", "--nyquist", "1e308", "--layout", "full"}, 1,
                       "korvane list: the axis of 256 points goes past the largest number at that spacing: "
                       "nothing written\n"}),
    case_name<RefusedCommand>);

}  // namespace
}  // namespace e2e
