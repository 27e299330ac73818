// korvane: the command line, start-up, then the main loop.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "console/input.h"
#include "console/menu.h"
#include "platform/exit_status.h"
#include "platform/program_path.h"
#include "platform/terminal.h"
#include "platform/utf8.h"
#include "shell/menus.h"
#include "settings/settings.h"
#include "shell/options.h"

namespace {

// The help goes out in pieces, because the command list and the initialization file section are
// worked out at run time. Write results are ignored here: stdout keeps its error flag, and the
// caller's exit_after_answer tests it once, after the last piece.
void print_help(const std::string& program_path) {
    std::printf(
        "Usage: korvane [--help | --version]\n"
        "       korvane COMMAND [FLAGS] FILE...\n"
        "\n"
        "korvane is a menu-driven Fourier-analysis workbench for a text terminal:\n"
        "forward and inverse FFTs, power spectra, correlations, low- and high-pass\n"
        "filters and products of sampled data files, with the results shown as HPGL\n"
        "plot files, charts in the terminal or printed listings. Without arguments\n"
        "it shows its menus, which a keystroke script on standard input can also\n"
        "drive (korvane < session.keys). With a command it runs that one job and\n"
        "exits; 'korvane COMMAND --help' lists the command's flags and defaults.\n"
        "\n"
        "Commands:\n");
    // fputs, not printf: a percent sign in the list is printed as it stands.
    std::fputs(cli::subcommand_list().c_str(), stdout);
    std::printf(
        "\n"
        "Environment:\n"
        "  KORVANE_ADAPTER   the video adapter charts assume: vga, ega, cga, hercules,\n"
        "                    mcga, mono (default vga on a terminal, else mono)\n"
        "  KORVANE_GRAPHICS  sixel draws charts as sixel graphics, braille as Braille dots\n"
        "  KORVANE_MOUSE     off never uses a mouse; on uses one even where TERM is unset,\n"
        "                    dumb or linux\n"
        "  KORVANE_PRINTER   where listings go: a file or device (appended to) or\n"
        "                    |command; default korvane.prn in the current directory\n"
        "  KORVANE_SNAPSHOT  a directory that also receives every chart as a PNG file\n"
        "  KORVANE_FONT      the TrueType font of plot's pictures (default DejaVu Sans)\n"
        "\n"
        "The initialization file is the first of these that can be read:\n");
    for (const std::string& place : shell::init_file_places(program_path)) {
        // A place without a slash is a bare name, which the system looks up in the current
        // directory, so it gets the note; a place such as /etc/name does not.
        const char* where = place.find('/') == std::string::npos ? " (in the current directory)" : "";
        std::printf("  %s%s\n", platform::printable_name(place).c_str(), where);
    }
    // Reads the file just as a start would look for it, so the help can name the place that was
    // really used. An empty place means that no file could be read.
    const shell::InitFileRead init = shell::read_init_file(program_path);
    if (!init.place.empty()) {
        std::printf("In force here: %s.\n", platform::printable_name(shell::absolute_place(init.place)).c_str());
    } else {
        std::printf(
            "None is there: the menus need one; a command uses the values of the\n"
            "shipped file (%s).\n",
            shell::shipped_init_text());
    }
    std::printf(
        "\n"
        "Keys: arrows and Enter, or an item's letter, choose in the menus; A Quit in\n"
        "the main menu ends korvane. Typed answers end with Enter; Left and Right\n"
        "move the cursor; Backspace, Ctrl+U and Ctrl+W erase a character, the line\n"
        "and a word. The screen needs 80 x 24.\n"
        "\n"
        "Mouse: set the sixth value of the initialization file to 1 (the shipped\n"
        "file reads 0.0 1 2 10.0 6 0; make its last 0 a 1). Moving the mouse moves\n"
        "the highlight; the right button chooses, answers Enter and ends a typed\n"
        "line; the left or middle button answers \"press any key\".\n"
        "\n"
        "See korvane(1) for the menus, the files and the initialization file.\n");
}

// Ends an answer on standard output: status 0, or 1 with the reason when
// the text could not be written (a full disk, a closed pipe).
[[noreturn]] void exit_after_answer() {
    // Output to a file or pipe is buffered, so a full disk may show only at this flush. ferror
    // also catches a write that failed earlier, while the text was still being printed.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "korvane: standard output: %s\n", std::strerror(errno));
        std::exit(platform::exit_failure);
    }
    std::exit(platform::exit_success);
}

// --help and --version answer and end the program, a command runs its job
// and ends it; any other argument is refused with status 2. Nothing here
// touches the terminal's modes.
void handle_arguments(int argc, char** argv, const std::string& program_path) {
    // The one path that returns to main, and so on to the menus; every path below ends in
    // std::exit.
    if (argc < 2) return;
    // A closed standard output is then a write's error, reported.
    std::signal(SIGPIPE, SIG_IGN);
    std::string_view first = argv[1];
    if (const cli::Subcommand* command = cli::find_subcommand(first)) {
        // argc is at least 2 here, so the span is never reversed: a command alone gives an empty
        // span, and "korvane COMMAND a b" (argc 4) gives a and b.
        std::exit(cli::run_subcommand(*command, std::span<char* const>(argv + 2, argv + argc), program_path));
    }
    // The exact count matters: "--help" with anything after it is not answered but falls through
    // to the refusal below.
    if (argc == 2 && first == "--help") {
        print_help(program_path);
        exit_after_answer();
    }
    if (argc == 2 && first == "--version") {
        std::printf("korvane %s\n", KORVANE_VERSION);
        exit_after_answer();
    }
    // If first is still one of the two options here, argc is at least 3, since argc 2 was answered
    // above, so argv[2] exists. "korvane --help x" therefore complains about x, "korvane x" about
    // x itself.
    std::string_view unknown = first == "--help" || first == "--version" ? std::string_view(argv[2]) : first;
    std::fprintf(stderr, "korvane: unknown argument '%s'\nTry 'korvane --help' for more information.\n",
                 platform::printable_name(unknown).c_str());
    std::exit(platform::exit_usage);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program_path = platform::program_path(argv[0]);
    // Must stay ahead of terminal_open: help, version and commands end inside this call, with the
    // terminal not yet opened.
    handle_arguments(argc, argv, program_path);
    platform::terminal_open(STDIN_FILENO, STDOUT_FILENO);
    platform::install_signal_handlers();
    platform::warn_if_small();
    try {
        shell::load_options(program_path);
        // Reads what load_options has just set, so it cannot move above that call. Any value other
        // than 1 leaves the input mode alone.
        if (settings::options.use_mouse == 1) console::set_input_mode(1);
        console::menu_set_selection(0);
        shell::main_loop();
    } catch (...) {
        // Catches whatever escapes load_options or the main loop; uncaught, it would end the
        // program through std::terminate.
        shell::end_on_uncaught_exception();
    }
}
