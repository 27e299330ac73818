#include "cli/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "cli/runs.h"
#include "platform/safe_file.h"
#include "platform/utf8.h"
#include "shell/options.h"

namespace cli {
namespace {

// One entry a subcommand: a new one is an entry here and its run function
// in cli/runs.cpp; a new flag is an entry in the flag table of
// cli/arguments.cpp and its name in the lists below.
const Subcommand table[] = {
    {"forward", "The forward transform of one or two component files.",
     "FILE [SECOND]", 1, 2, 2,
     {"--layout", "--coords", "--min-phase", "--window", "--detrend", "--window-correct"}, run_forward},
    {"inverse", "The inverse transform of one or two component files.",
     "FILE [SECOND]", 1, 2, 2, {"--layout", "--coords", "--min-phase"}, run_inverse},
    {"autopower", "The auto-power spectrum of real data.", "FILE", 1, 1, 1,
     {"--layout", "--window", "--detrend", "--window-correct"}, run_autopower},
    {"crosspower", "The cross-power spectrum of two real data sets.", "FILE SECOND", 2, 2, 1,
     {"--layout", "--window", "--detrend", "--window-correct"}, run_crosspower},
    {"correlate", "The correlation of a power spectrum, lag 0 in the middle.", "FILE", 1, 1, 1,
     {"--layout", "--peaks"}, run_correlate},
    {"lowpass", "Low-pass filtered time-domain real data.", "FILE", 1, 1, 2,
     {"--rate", "--nyquist", "--cutoff", "--rolloff", "--response", "--min-phase", "--layout"}, run_lowpass},
    {"highpass", "High-pass filtered time-domain real data.", "FILE", 1, 1, 2,
     {"--rate", "--nyquist", "--cutoff", "--rolloff", "--response", "--min-phase", "--layout"}, run_highpass},
    {"multiply", "The point-by-point product of two data files.", "FILE SECOND", 2, 2, 1, {}, run_multiply},
    {"hpgl", "An HPGL plot file: a bar chart or a line graph.", "FILE", 1, 1, 1,
     {"--bars", "--line"}, run_hpgl},
    {"chart", "The screen chart, on standard output (see KORVANE_GRAPHICS).", "FILE",
     1, 1, 0, {"--bars", "--line", "--png"}, run_chart},
    {"list", "The printer listing, on standard output unless -o.", "FILE", 1, 1, 1,
     {"--interval", "--nyquist", "--layout"}, run_list},
    {"import", "A data file from columns of text (CSV, TSV, sox) or a sound file.", "FILE",
     1, 1, 1, {"--column", "--channel", "--decimal-comma", "--check-spacing", "--from", "--count"}, run_import},
    {"export", "CSV, TSV or sox text from data files, with an axis.",
     "FILE [SECOND]", 1, 2, 1, {"--format", "--interval", "--nyquist", "--layout"}, run_export},
};

int print_help(const Subcommand& command, const settings::Options& options, const std::string& source) {
    const std::string text = command_help(command, options, source);
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "korvane: standard output: %s\n", std::strerror(errno));
    return 1;
}

int run_job(const Subcommand& command, const Job& job) {
    try {
        return command.run(job);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "korvane %s: Error allocating memory.\n", job.command.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvane %s: unexpected error (%s)\n", job.command.c_str(), error.what());
    }
    return 1;
}

}  // namespace

std::span<const Subcommand> subcommands() { return table; }

const Subcommand* find_subcommand(std::string_view name) {
    for (const Subcommand& command : table) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

std::string subcommand_list() {
    std::string text;
    for (const Subcommand& command : table) {
        std::string line = "  " + std::string(command.name);
        line.resize(14, ' ');
        text += line + std::string(command.summary) + "\n";
    }
    return text;
}

int run_subcommand(const Subcommand& command, std::span<char* const> arguments,
                   const std::string& program_path) {
    // Without a file in any place a command runs on the shipped file's
    // values, as an installed korvane would read them, and says nothing.
    const shell::InitFileRead init = shell::read_init_file(program_path);
    const settings::Options options = init.options.value_or(shell::shipped_options());
    bool help = false;
    const std::optional<Job> job = parse_job(command, arguments, options, help);
    if (help) return print_help(command, options, shell::absolute_place(init.place));
    if (!job) return 2;
    return run_job(command, *job);
}

}  // namespace cli
