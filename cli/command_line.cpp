#include "cli/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "cli/files.h"
#include "cli/subcommands.h"
#include "platform/safe_file.h"
#include "platform/utf8.h"
#include "shell/options.h"

namespace cli {
namespace {

// Every subcommand, in the order korvane --help lists them: the groups'
// rows one after the other.
const std::vector<const Subcommand*>& table() {
    static const std::vector<const Subcommand*> rows = [] {
        std::vector<const Subcommand*> all;
        for (std::span<const Subcommand> group : {spectral_subcommands(), spectra_subcommands(), filter_subcommands(),
                                                  product_subcommands(), picture_subcommands(), plot_subcommands(),
                                                  file_subcommands()}) {
            for (const Subcommand& command : group) all.push_back(&command);
        }
        return all;
    }();
    return rows;
}

int print_help(const Subcommand& command, const settings::Options& options, const std::string& source) {
    const std::string text = command_help(command, options, source);
    if (std::fflush(stdout) == 0 && platform::write_fully(STDOUT_FILENO, text)) return succeeded;
    std::fprintf(stderr, "korvane: standard output: %s\n", std::strerror(errno));
    return failed;
}

int run_job(const Subcommand& command, const Job& job) {
    try {
        return command.run(job);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "korvane %s: Error allocating memory.\n", job.command.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvane %s: unexpected error (%s)\n", job.command.c_str(), error.what());
    }
    return failed;
}

}  // namespace

const Subcommand* find_subcommand(std::string_view name) {
    for (const Subcommand* command : table()) {
        if (command->name == name) return command;
    }
    return nullptr;
}

std::string subcommand_list() {
    std::string text;
    for (const Subcommand* command : table()) {
        std::string line = "  " + std::string(command->name);
        line.resize(14, ' ');
        text += line + std::string(command->summary) + "\n";
    }
    return text;
}

int run_subcommand(const Subcommand& command, std::span<char* const> arguments,
                   const std::string& program_path) {
    // A signal in the middle of a write removes the unfinished file; a
    // closed standard output is an error to report.
    platform::prepare_command_line_signals();
    // Without a file in any place a command runs on the shipped file's
    // values, as an installed korvane would read them, and says nothing.
    const shell::InitFileRead init = shell::read_init_file(program_path);
    const settings::Options options = init.options.value_or(shell::shipped_options());
    bool help = false;
    const std::optional<Job> job = parse_job(command, arguments, options, help);
    if (help) return print_help(command, options, shell::absolute_place(init.place));
    if (!job) return misused;
    return run_job(command, *job);
}

}  // namespace cli
