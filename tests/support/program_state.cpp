/*
 * Copies the program-wide settings, dialogue state and platform seams when a guard is built and
 * writes them back when it is destroyed. The standard settings for command tests replace only the
 * options, the file dialogue's state and the input mode.
 */
#include "support/program_state.h"

#include "console/input.h"
#include "console/menu.h"

namespace testsupport {

ProgramStateGuard::ProgramStateGuard()
    : options(settings::options),
      graphics(settings::graphics),
      input_mode(console::input_mode),
      menu_selection(console::menu_selection),
      file_dialog(commands::file_dialog),
      exit_seam(platform::exit_seam),
      wait_ticks_seam(platform::wait_ticks_seam),
      tone_seam(platform::tone_seam),
      mouse_driver_seam(platform::mouse_driver_seam) {}

ProgramStateGuard::~ProgramStateGuard() {
    // State added to the guard needs a line here as well as in the constructor, or a test's change
    // to it outlives the guard.
    settings::options = options;
    settings::graphics = graphics;
    console::input_mode = input_mode;
    console::menu_selection = menu_selection;
    commands::file_dialog = file_dialog;
    platform::exit_seam = exit_seam;
    platform::wait_ticks_seam = wait_ticks_seam;
    platform::tone_seam = tone_seam;
    platform::mouse_driver_seam = mouse_driver_seam;
}

void use_standard_settings() {
    settings::options = settings::Options{0.0, settings::FreqLayout::centred, settings::CoordSystem::polar, 10.0, 6, 0};
    commands::file_dialog = commands::FileDialogState{};
    console::input_mode = 0;
}

}  // namespace testsupport
