// korvane: start-up, then the main loop.
#include <unistd.h>

#include "console/menu.h"
#include "platform/program_path.h"
#include "platform/terminal.h"
#include "shell/menus.h"
#include "shell/options.h"

int main(int, char** argv) {
    platform::terminal_open(STDIN_FILENO, STDOUT_FILENO);
    platform::install_signal_handlers();
    platform::warn_if_small();
    shell::load_options(platform::program_path(argv[0]));
    if (shell::options.use_mouse == 1) console::set_input_mode(1);
    console::menu_set_selection(0);
    shell::main_loop();
}
