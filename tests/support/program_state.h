// The program-wide state tests change: the options and the graphics
// settings, the input mode and the shared menu highlight, the
// file dialogue's memory, and the platform's test seams. A guard saves it
// all and puts it back when it goes; every test runs inside one (the main
// of the test programs sees to it), so no test hands its changes on.
#pragma once

#include <cstdint>

#include "commands/file_dialog.h"
#include "platform/clock.h"
#include "platform/mouse_driver.h"
#include "platform/speaker.h"
#include "platform/terminal.h"
#include "settings/settings.h"

namespace testsupport {

struct ProgramStateGuard {
    ProgramStateGuard();
    ~ProgramStateGuard();
    ProgramStateGuard(const ProgramStateGuard&) = delete;
    ProgramStateGuard& operator=(const ProgramStateGuard&) = delete;

    settings::Options options;
    settings::GraphicsSettings graphics;
    std::int16_t input_mode;
    std::int16_t menu_selection;
    commands::FileDialogState file_dialog;
    platform::ExitSeam exit_seam;
    platform::WaitTicksSeam wait_ticks_seam;
    platform::ToneSeam tone_seam;
    platform::MouseDriverSeam mouse_driver_seam;
};

// What the command tests start from: the shipped initialization file's
// values (phase threshold 0, both frequency halves, amplitude and phase,
// rolloff per decade, 6 digits, no mouse), a file dialogue that remembers
// nothing, keyboard input only.
void use_standard_settings();

// The initialization file's codes of the typed options, for tables of cases.
inline int code_of(settings::FreqLayout layout) { return static_cast<int>(layout); }
inline int code_of(settings::CoordSystem coords) { return static_cast<int>(coords); }
inline settings::FreqLayout layout_of(int code) { return static_cast<settings::FreqLayout>(code); }
inline settings::CoordSystem coords_of(int code) { return static_cast<settings::CoordSystem>(code); }

}  // namespace testsupport
